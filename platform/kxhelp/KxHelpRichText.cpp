/*
 * Converts files between RTF and plain text, creates empty RTF files and tests for them, by
 * handing Qt paths to CRtfFile and reducing each result to TRUE or FALSE, which drops the reason
 * for a failure.
 */
#include "platform/kxhelp/kxhelpRichText.h"

#include "platform/base/FilePath.h"
#include "platform/rtf/CRtfFile.h"

BOOL kxhelpConvertRTFtoASCII(std::string_view source, std::string_view target)
{
    return kx::CRtfFile::ConvertToText(kx::ToQtPath(source), kx::ToQtPath(target)).ok() ? TRUE
                                                                                        : FALSE;
}

BOOL kxhelpConvertASCIItoRTF(std::string_view source, std::string_view target)
{
    return kx::CRtfFile::ConvertFromText(kx::ToQtPath(source), kx::ToQtPath(target)).ok() ? TRUE
                                                                                          : FALSE;
}

BOOL kxhelpCreateEmptyRtfFile(std::string_view path)
{
    return kx::CRtfFile::CreateEmpty(kx::ToQtPath(path)).ok() ? TRUE : FALSE;
}

BOOL kxhelpIsRtfFileEmpty(std::string_view path)
{
    const auto empty = kx::CRtfFile::IsEmpty(kx::ToQtPath(path));
    // A file that could not be examined also gives FALSE.
    return empty.ok() && empty.value() ? TRUE : FALSE;
}
