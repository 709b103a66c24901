// Errors of turning documents into fax pages, as values.
#pragma once

#include <string_view>

namespace kx {

enum class RenderError
{
    CannotRead,         // the document could not be read
    UnknownType,        // no way is known to turn this kind of document into pages
    GhostscriptMissing, // PDF or PostScript, and Ghostscript is not installed
    OfficeMissing,      // an office document, and LibreOffice is not installed
    ConverterFailed,    // the converter ran and failed
    TimedOut,           // the converter did not finish in time
    NoPages,            // the document gave no page
    BlankPages,         // no page of the document has a mark on it
    CannotWrite,        // the fax or text file could not be written
};

constexpr std::string_view toString(RenderError error)
{
    switch (error) {
    case RenderError::CannotRead:
        return "the document could not be read";
    case RenderError::UnknownType:
        return "documents of this kind cannot be turned into fax pages";
    case RenderError::GhostscriptMissing:
        return "PDF and PostScript documents need Ghostscript: install the package ghostscript";
    case RenderError::OfficeMissing:
        return "office documents need LibreOffice: install the package libreoffice";
    case RenderError::ConverterFailed:
        return "the document converter failed";
    case RenderError::TimedOut:
        return "the document converter did not finish in time";
    case RenderError::NoPages:
        return "the document has no pages";
    case RenderError::BlankPages:
        return "every page of the document is blank: there is nothing to fax";
    case RenderError::CannotWrite:
        return "the fax pages could not be written";
    }
    return "unknown error";
}

} // namespace kx
