/*
 * Names, lists and reads the numbered subkeys that hold the interface's settings in the machine
 * hive. The ids that itemIds gathers are what itemKey turns back into key paths for the readers.
 * Failures to open or read end as an empty list, an empty string or the caller's default, so
 * callers cannot tell them from missing values.
 */
#include "platform/tapi/TapiRegistry.h"

#include "platform/kxhelp/KxHelpHives.h"
#include "platform/registry/CRegistry.h"

#include <charconv>

namespace kx::tapi {

CRegistry* machineHive()
{
    return kx::kxhelp::hive(kx::Hive::Machine);
}

std::string itemKey(const char* pszParent, const char* pszPrefix, DWORD dwId)
{
    return std::string(pszParent) + '\\' + pszPrefix + std::to_string(dwId);
}

namespace {

// With the prefix "Location", "Location12" gives 12, while "Location", "Location12a" and a number
// too large for a DWORD are refused. dwId may be changed even on false.
bool parseItemId(std::string_view name, std::string_view prefix, DWORD& dwId)
{
    if (name.size() <= prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = name[i], b = prefix[i];
        // Setting bit 0x20 folds the case of ASCII letters, so "LOCATION7" matches too.
        if ((a | 0x20) != (b | 0x20))
            return false;
    }
    const std::string_view digits = name.substr(prefix.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), dwId);
    // from_chars stops at the first non-digit without an error, so the end is checked as well.
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

std::vector<DWORD> itemIds(const char* pszParent, std::string_view prefix)
{
    std::vector<DWORD> ids;
    CRegistry* pHive = machineHive();
    if (!pHive)
        return ids;
    auto names = pHive->subKeys(pszParent);
    if (!names)
        return ids;
    for (const std::string& name : names.value()) {
        DWORD dwId = 0;
        if (parseItemId(name, prefix, dwId))
            ids.push_back(dwId);
    }
    return ids;
}

std::string readString(CRegistry& hive, const std::string& key, const char* pszName)
{
    auto value = hive.getString(key, pszName);
    return value ? value.value() : std::string();
}

DWORD readDWord(CRegistry& hive, const std::string& key, const char* pszName, DWORD dwDefault)
{
    auto value = hive.getDWord(key, pszName);
    return value ? value.value() : dwDefault;
}

} // namespace kx::tapi
