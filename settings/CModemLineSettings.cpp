/*
 * Opens the modem dialog for a line given by name. HasLine and Configure share findModem, which
 * loads the modem list afresh on each call, so neither relies on an earlier answer.
 */
#include "settings/CModemLineSettings.h"

#include "platform/line/modem/CModemLineKind.h"
#include "settings/CModemLineDlg.h"

namespace {

std::optional<ModemSettings> findModem(const CModemLineKind& modems, const std::string& name)
{
    // Names match without regard to case, and the first match wins; it is moved out of the loaded
    // list, which is not used again.
    for (ModemSettings& modem : modems.Load())
        if (modem.m_strLineName.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return std::move(modem);
    return std::nullopt;
}

} // namespace

CModemLineSettings::CModemLineSettings(CModemLineKind& modems, CResourceModuleStack& resources)
    : m_modems(modems), m_resources(resources)
{
}

bool CModemLineSettings::HasLine(const std::string& strLineName) const
{
    return findModem(m_modems, strLineName).has_value();
}

std::optional<std::string> CModemLineSettings::Configure(CWnd* pOwner,
                                                         const std::string& strLineName)
{
    std::optional<ModemSettings> modem = findModem(m_modems, strLineName);
    // An unknown line and a cancelled dialog give the caller the same answer, nullopt. After OK
    // the name comes back as the caller spelled it, the dialog having saved the settings itself.
    if (!modem)
        return std::nullopt;
    CModemLineDlg dialog(m_modems, std::move(*modem), m_resources, pOwner);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return strLineName;
}
