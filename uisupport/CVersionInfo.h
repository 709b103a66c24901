// CVersionInfo: reads the version record of one module file (the resource module, a skin).
//
// The constructor reads the record once; the object owns it and answers the product version's
// parts, the pre-release flag and named strings of the record's first translation. A module
// without a version record, or a file that is no readable module, is not an error: the numbers
// are 0, the flag FALSE and every string empty. The About box and the splash window use it.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/resources/CVersionResource.h"

#include <optional>
#include <string>
#include <string_view>

class CVersionInfo
{
public:
    explicit CVersionInfo(std::string strPath);

    const std::string& GetPath() const { return m_strPath; }
    bool HasVersion() const { return m_version.has_value(); }

    WORD GetProductMajor() const;
    WORD GetProductMinor() const;
    // The third part of the product version.
    WORD GetProductBuild() const;
    BOOL IsPreRelease() const;
    // The value of the named string ("ProductName") of the first translation; empty when there is
    // no record or no such value. The reference lives as long as this object.
    const std::string& GetString(std::string_view name) const;

    WORD GetLanguage() const { return m_wLanguage; }

private:
    std::string m_strPath;
    std::optional<CVersionResource> m_version;
    WORD m_wLanguage = 0;
    WORD m_wCodePage = 0;
};
