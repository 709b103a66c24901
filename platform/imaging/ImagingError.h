// Errors of the fax-page layer, as values.
#pragma once

#include <string_view>

namespace kx {

enum class ImagingError
{
    CannotOpen,      // the file is missing or is no TIFF file
    NoSuchPage,      // a page number beyond the file's pages
    UnsupportedPage, // a page that is not a 1-bit image
    PageTooLarge,    // a page wider or longer than any fax page
    DamagedPage,     // the page's data could not be decoded
    BadPage,         // a page handed to the writer is not a fax page (1728, 2048 or 2432 wide)
    CannotWrite,     // the file could not be written or put in place
};

constexpr std::string_view toString(ImagingError error)
{
    switch (error) {
    case ImagingError::CannotOpen:
        return "the fax file could not be opened";
    case ImagingError::NoSuchPage:
        return "the fax file has no such page";
    case ImagingError::UnsupportedPage:
        return "the page is not a black-and-white fax page";
    case ImagingError::PageTooLarge:
        return "the page is larger than any fax page";
    case ImagingError::DamagedPage:
        return "the page is damaged";
    case ImagingError::BadPage:
        return "the page is not as wide as a fax page";
    case ImagingError::CannotWrite:
        return "the fax file could not be written";
    }
    return "unknown error";
}

} // namespace kx
