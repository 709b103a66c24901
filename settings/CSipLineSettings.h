// CSipLineSettings: the SIP accounts' settings as the line pages open them: Configure on a SIP
// line, and the button for a new account, show the account's dialog (CSipAccountDlg) over the
// accounts of the SIP line kind. Start-up makes one over its CSipLineKind and the program's
// resource modules (the dialog's texts) and installs both.
#pragma once

#include "platform/line/CLineSettings.h"

class CSipLineKind;
class CResourceModuleStack;

class CSipLineSettings : public CLineSettings
{
public:
    CSipLineSettings(CSipLineKind& accounts, CResourceModuleStack& resources);

    bool HasLine(const std::string& strLineName) const override;
    bool MakesNewLines() const override { return true; }
    std::optional<std::string> Configure(CWnd* pOwner, const std::string& strLineName) override;

private:
    CSipLineKind& m_accounts;
    CResourceModuleStack& m_resources;
};
