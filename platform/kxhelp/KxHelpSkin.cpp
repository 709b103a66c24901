// The current skin: installed skins are local keys under "\CPI", the user's choice a user value.
#include "platform/kxhelp/KxHelpHives.h"
#include "platform/kxhelp/kxhelp.h"

#include <QString>

namespace {

using kx::kxhelp::hive;
using kx::kxhelp::joinKey;

std::string skinsKey()
{
    return joinKey(kxhelpGetProductKey(), "CPI");
}

// The installed skin's name as it was registered, or nothing when no such skin is installed.
std::optional<std::string> installedSkin(kx::CRegistry& machine, std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    auto skins = machine.subKeys(skinsKey());
    if (!skins)
        return std::nullopt;
    const QString strWanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const std::string& strSkin : skins.value()) {
        if (QString::fromStdString(strSkin).compare(strWanted, Qt::CaseInsensitive) == 0)
            return strSkin;
    }
    return std::nullopt;
}

std::optional<std::string> installedSkin(std::string_view name)
{
    kx::CRegistry* pHive = hive(kx::Hive::Machine);
    if (!pHive)
        return std::nullopt;
    return installedSkin(*pHive, name);
}

// The phone's default skins under the names the panel and start-up know: the advanced phone,
// which answers calls, and the basic phone, which does not.
struct DefaultSkin
{
    const char* pszName;
    const char* pszModule;
    DWORD dwAnswers;
};
constexpr DefaultSkin kDefaultSkins[] = {{"Sleekset Advanced", "sleekset.kxr", 1},
                                         {"Sleekset Basic", "sleekset-basic.kxr", 0}};
// Earlier versions installed the advanced phone's module under both names.
constexpr const char* kFormerBasicModule = "sleekset.kxr";

// Each default skin with the displays' fonts: the number large, the names bold, the rest plain.
// A skin already installed under its name is kept as it is, except that a basic phone still
// naming the advanced phone's module is given its own.
bool installDefaultSkins(kx::CRegistry& machine)
{
    bool bDone = true;
    for (const auto& [name, module, answers] : kDefaultSkins) {
        if (const auto installed = installedSkin(machine, name)) {
            const std::string strSkin = joinKey(skinsKey(), *installed);
            const auto file = machine.getString(strSkin, "Filename");
            if (answers == 0 && file && file.value() == kFormerBasicModule &&
                !machine.setString(strSkin, "Filename", module))
                bDone = false;
            continue;
        }
        const std::string strSkin = joinKey(skinsKey(), name);
        if (!machine.setString(strSkin, "Filename", module) ||
            !machine.setDWord(strSkin, "AnswersCalls", answers))
            bDone = false;
        for (const auto& [font, value] :
             {std::pair<const char*, const char*>{"4001", "DejaVu Sans,11"},
              {"4002", "DejaVu Sans,19,bold"},
              {"4003", "DejaVu Sans,13,bold"},
              {"4036", "DejaVu Sans,12,bold"},
              {"4050", "DejaVu Sans,11"},
              {"4092", "DejaVu Sans,11,bold"},
              {"4093", "DejaVu Sans,12,bold"}}) {
            if (!machine.setString(joinKey(strSkin, "Fonts"), font, value))
                bDone = false;
        }
    }
    return bDone;
}

// The skin the user chose when it is installed, else the first installed one.
std::optional<std::string> readCurrentCpiName()
{
    if (auto strChosen = kxhelpGetRegistryUserString("\\CPI", "Current")) {
        if (auto strSkin = installedSkin(*strChosen))
            return strSkin;
    }
    kx::CRegistry* pHive = hive(kx::Hive::Machine);
    if (!pHive)
        return std::nullopt;
    auto skins = pHive->subKeys(skinsKey());
    if (!skins || skins.value().empty())
        return std::nullopt;
    return skins.value().front();
}

} // namespace

std::optional<std::string> kxhelpGetCurrentCpiName()
{
    // The panel asks for the name for each of its controls: it is read once while the hives stay
    // as they are.
    static kx::kxhelp::HiveCache<std::optional<std::string>> s_current;
    return s_current.get(readCurrentCpiName);
}

BOOL kxhelpSetCurrentCpiName(std::string_view name)
{
    const auto strSkin = installedSkin(name);
    return strSkin && kxhelpSetRegistryUserString("\\CPI", "Current", *strSkin);
}

std::optional<std::string> kxhelpGetCurrentCpiInfo(int nKind)
{
    const auto strSkin = kxhelpGetCurrentCpiName();
    if (!strSkin)
        return std::nullopt;
    const std::string strSubkey = joinKey("CPI", *strSkin);
    switch (nKind) {
    case CPIINFO_MODULE:
        return kxhelpGetRegistryLocalString(strSubkey, "Filename");
    case CPIINFO_SPLASH:
        return kxhelpGetRegistryLocalString(strSubkey, "SplashBitmap");
    case CPIINFO_ANSWERS_CALLS:
        if (auto dwAnswers = kxhelpGetRegistryLocalDWord(strSubkey, "AnswersCalls"))
            return std::string(*dwAnswers != 0 ? "1" : "0");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

kx::NewSqliteFile kxhelpNewMachineHive()
{
    return kx::CRegistry::newHiveFile(kx::CRegistry::hiveFilePath(kx::Hive::Machine),
                                      installDefaultSkins);
}

BOOL kxhelpInstallDefaultSkins()
{
    // On a first start every entry is new: they are written in one transaction (one disk flush,
    // not one per entry), and a failure leaves none of them behind. When this call opens the
    // hive, that is the transaction which makes a new hive's tables.
    std::optional<bool> seeded;
    kx::CRegistry* pHive = hive(kx::Hive::Machine, [&](kx::CRegistry& machine) {
        seeded = installDefaultSkins(machine);
        return *seeded;
    });
    if (!pHive)
        return FALSE;
    if (seeded)
        return *seeded;
    kx::CRegistry::Batch batch(*pHive);
    const bool bDone = installDefaultSkins(*pHive);
    return batch.commit() && bDone;
}
