// CKexSetupHost: the phone panel and the call handler as the setup wizard sees them
// (CSetupWizardHost). Start-up makes it with the parts and installs the setup command over it.
#pragma once

#include "settings/CSetupWizardHost.h"

class CAppParts;
class CCallHandler;
class CControlPanel;

class CKexSetupHost : public CSetupWizardHost
{
public:
    explicit CKexSetupHost(CAppParts& parts);

    CWnd* GetPanelWindow() override;
    long GetShownMailboxId() override;
    void ShowNextMailbox() override;
    BOOL IsCallInProgress() override;
    void SettingsApplied(BOOL bLineChanged) override;
    BOOL HasVideoPhone() override;
    std::optional<VideoUser> GetVideoUser() override;
    void SetVideoUser(const VideoUser& user) override;

private:
    CControlPanel* Panel() const;
    CCallHandler* CallHandler() const;

    CAppParts& m_parts;
};
