#include "platform/kxhelp/KxHelpHives.h"

#include <cerrno>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace kx::kxhelp {

namespace {

std::map<std::string, std::unique_ptr<CRegistry>>& openHives()
{
    static std::map<std::string, std::unique_ptr<CRegistry>> s_open;
    return s_open;
}

} // namespace

CRegistry* hive(Hive which, const CRegistry::Seed& seed)
{
    auto& s_open = openHives();
    const std::string strPath = CRegistry::hiveFilePath(which);
    auto it = s_open.find(strPath);
    if (it != s_open.end())
        return it->second.get();
    auto opened = CRegistry::open(which, seed);
    if (!opened)
        return nullptr;
    return s_open.emplace(strPath, std::move(opened.value())).first->second.get();
}

CRegistry* existingHive(Hive which)
{
    const std::string strPath = CRegistry::hiveFilePath(which);
    struct stat info = {};
    if (!openHives().contains(strPath) && ::lstat(strPath.c_str(), &info) != 0 && errno == ENOENT)
        return nullptr;
    return hive(which);
}

std::string joinKey(std::string_view path, std::string_view subkey)
{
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
    CRegistry* pUser = hive(Hive::User);
    CRegistry* pMachine = hive(Hive::Machine);
    if (!pUser || !pMachine)
        return std::nullopt;
    auto user = pUser->changeStamp();
    auto machine = pMachine->changeStamp();
    if (!user || !machine)
        return std::nullopt;
    return HiveState{pUser, user.value(), pMachine, machine.value()};
}

} // namespace kx::kxhelp
