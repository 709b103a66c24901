/*
 * Keeps the opened hives in a static table by configuration directory and lends out plain pointers
 * to them. Callers must not delete these; entries are never removed, so a pointer stays good while
 * other directories are added.
 */
#include "platform/kxhelp/KxHelpHives.h"

#include "platform/registry/KxPaths.h"

#include <cerrno>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace kx::kxhelp {

namespace {

// The hives of one configuration directory, opened when first asked for.
struct DirectoryHives
{
    std::unique_ptr<CRegistry> pUser;
    std::unique_ptr<CRegistry> pMachine;
};

DirectoryHives& hivesOf(const std::string& strDirectory)
{
    static std::map<std::string, DirectoryHives, std::less<>> s_open;
    return s_open[strDirectory];
}

CRegistry* hiveIn(DirectoryHives& hives, Hive which, const CRegistry::Seed& seed)
{
    std::unique_ptr<CRegistry>& pHive = which == Hive::User ? hives.pUser : hives.pMachine;
    // The seed matters only to the call that opens the hive. A failed open leaves the slot empty,
    // so the next call tries again.
    if (!pHive) {
        auto opened = CRegistry::open(which, seed);
        if (!opened)
            return nullptr;
        pHive = std::move(opened.value());
    }
    return pHive.get();
}

} // namespace

CRegistry* hive(Hive which, const CRegistry::Seed& seed)
{
    return hiveIn(hivesOf(configDirectory()), which, seed);
}

CRegistry* existingHive(Hive which)
{
    DirectoryHives& hives = hivesOf(configDirectory());
    const bool bOpen = (which == Hive::User ? hives.pUser : hives.pMachine) != nullptr;
    struct stat info = {};
    // Only a file that is certainly absent answers null here; after any other lstat error the open
    // itself decides.
    if (!bOpen && ::lstat(CRegistry::hiveFilePath(which).c_str(), &info) != 0 && errno == ENOENT)
        return nullptr;
    return hiveIn(hives, which, {});
}

std::string joinKey(std::string_view path, std::string_view subkey)
{
    // "A" with "\B" or "B" gives "A\B"; an empty part on either side adds no separator.
    while (!subkey.empty() && subkey.front() == '\\')
        subkey.remove_prefix(1);
    std::string strKey(path);
    if (!subkey.empty()) {
        if (!strKey.empty())
            strKey += '\\';
        strKey += subkey;
    }
    return strKey;
}

bool isPlainName(std::string_view name)
{
    return name.find('\\') == std::string_view::npos;
}

std::optional<HiveState> hiveState()
{
    DirectoryHives& hives = hivesOf(configDirectory());
    CRegistry* pUser = hiveIn(hives, Hive::User, {});
    CRegistry* pMachine = hiveIn(hives, Hive::Machine, {});
    if (!pUser || !pMachine)
        return std::nullopt;
    auto user = pUser->changeStamp();
    auto machine = pMachine->changeStamp();
    if (!user || !machine)
        return std::nullopt;
    // The pointers belong to the state, so hives of another directory differ even when their
    // stamps happen to be equal.
    return HiveState{pUser, user.value(), pMachine, machine.value()};
}

} // namespace kx::kxhelp
