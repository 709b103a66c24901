// Errors of the rich-text reader and writer, as values.
#pragma once

#include <string_view>

namespace kx {

enum class RtfError
{
    NotRtf,      // the data does not start with an RTF header
    CannotRead,  // the file could not be opened or read
    CannotWrite, // the file could not be written or committed
};

constexpr std::string_view toString(RtfError error)
{
    switch (error) {
    case RtfError::NotRtf:
        return "the file is not rich text";
    case RtfError::CannotRead:
        return "the file could not be read";
    case RtfError::CannotWrite:
        return "the file could not be written";
    }
    return "unknown error";
}

} // namespace kx
