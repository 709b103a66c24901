/*
 * Reads a module's version record once, in the constructor, and answers later calls from the
 * parsed result. If opening, finding or parsing fails, m_version stays empty and the getters
 * return 0, FALSE or an empty string.
 */
#include "uisupport/CVersionInfo.h"

#include "platform/resources/CResourceModule.h"

namespace {
constexpr WORD kVersionRecordId = 1;
constexpr DWORD kPreReleaseFlag = 0x2;
} // namespace

CVersionInfo::CVersionInfo(std::string strPath) : m_strPath(std::move(strPath))
{
    auto module = CResourceModule::Open(m_strPath);
    if (!module)
        return;
    auto data = module.value()->Find(RT_VERSION, kVersionRecordId);
    if (!data)
        return;
    auto version = CVersionResource::Parse(data.value());
    if (!version)
        return;
    m_version = std::move(version).value();
    // The first translation decides which string block GetString searches.
    if (!m_version->m_translations.empty()) {
        m_wLanguage = m_version->m_translations.front().language;
        m_wCodePage = m_version->m_translations.front().codePage;
    }
}

WORD CVersionInfo::GetProductMajor() const
{
    // Each DWORD packs two numbers: 0x00020005 gives major 2 from the high word and minor 5 from
    // the low word.
    return m_version ? static_cast<WORD>(m_version->m_fixed.dwProductVersionMS >> 16) : 0;
}

WORD CVersionInfo::GetProductMinor() const
{
    return m_version ? static_cast<WORD>(m_version->m_fixed.dwProductVersionMS & 0xFFFF) : 0;
}

WORD CVersionInfo::GetProductBuild() const
{
    return m_version ? static_cast<WORD>(m_version->m_fixed.dwProductVersionLS >> 16) : 0;
}

BOOL CVersionInfo::IsPreRelease() const
{
    return m_version && (m_version->m_fixed.dwFileFlags & kPreReleaseFlag) ? TRUE : FALSE;
}

const std::string& CVersionInfo::GetString(std::string_view name) const
{
    // Static because the method returns a reference, which must outlive the call. A reference to a
    // found value lasts only as long as this object.
    static const std::string empty;
    if (!m_version)
        return empty;
    const auto block =
        m_version->m_blocks.find(CVersionResource::BlockName(m_wLanguage, m_wCodePage));
    if (block == m_version->m_blocks.end())
        return empty;
    const auto value = block->second.find(std::string(name));
    return value == block->second.end() ? empty : value->second;
}
