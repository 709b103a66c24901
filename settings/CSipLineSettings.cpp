/*
 * Opens the account dialog for the line pages and turns its answer into a name: the stored
 * account's name after OK, an empty string after a removal, and nullopt when nothing was changed.
 */
#include "settings/CSipLineSettings.h"

#include "platform/line/sip/CSipLineKind.h"
#include "settings/CSipAccountDlg.h"

CSipLineSettings::CSipLineSettings(CSipLineKind& accounts, CResourceModuleStack& resources)
    : m_accounts(accounts), m_resources(resources)
{
}

bool CSipLineSettings::HasLine(const std::string& strLineName) const
{
    return m_accounts.FindAccount(strLineName).has_value();
}

std::optional<std::string> CSipLineSettings::Configure(CWnd* pOwner, const std::string& strLineName)
{
    std::optional<SipAccount> account;
    // An empty name asks for a new account; a name without an account opens no dialog.
    if (!strLineName.empty()) {
        account = m_accounts.FindAccount(strLineName);
        if (!account)
            return std::nullopt;
    }
    CSipAccountDlg dialog(m_accounts, std::move(account), m_resources, pOwner);
    const int answer = dialog.DoModal();
    if (answer == CSipAccountDlg::kRemoved)
        return std::string();
    if (answer != IDOK)
        return std::nullopt;
    return dialog.GetAccount().m_strLineName.toStdString();
}
