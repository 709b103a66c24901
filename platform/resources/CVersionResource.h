// The version record of a module: fixed numbers, translations and named strings.
//
// Payload layout (little-endian), written by the resource compiler from a VERSIONINFO statement:
//   13 DWORDs  the fixed file information in the order of VersionFixedInfo below, starting with
//              the signature 0xFEEF04BD
//   WORD       translation count, then per translation a DWORD: language in the low word, code
//              page in the high word
//   WORD       string-block count; per block a text (WORD byte count, UTF-8) naming the block
//              ("040904b0": language and code page in hexadecimal), a WORD value count, and per
//              value two texts, name and value
// The uisupport version reader asks it for the first translation and for strings by name.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/resources/ResourceError.h"

#include <QByteArray>
#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr DWORD kVersionSignature = 0xFEEF04BD;

struct VersionFixedInfo
{
    DWORD dwSignature = kVersionSignature;
    DWORD dwStrucVersion = 0x00010000;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};

class CVersionResource
{
public:
    struct Translation
    {
        WORD language;
        WORD codePage;
    };

    static kx::Result<CVersionResource, ResourceFault> Parse(const QByteArray& data);
    QByteArray Serialize() const;

    VersionFixedInfo m_fixed;
    std::vector<Translation> m_translations;
    // Block name (lower case) to (value name to value).
    std::map<std::string, std::map<std::string, std::string>> m_blocks;

    // The value of a string in the block of that language and code page.
    std::optional<std::string> QueryString(WORD language, WORD codePage,
                                           const std::string& name) const;
    static std::string BlockName(WORD language, WORD codePage);
};
