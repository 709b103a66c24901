// CPanelOptionsHost: the phone panel as the options sheet sees it.
//
// The panel's Options key runs the settings' options sheet with this host: the sheet asks it
// whether the telephone is busy, switches the skin through it, and tells it when the pages have
// stored their values, after which the panel and the program pick them up (the local number,
// the product line when its name changed, the logged lines, tooltips, the mailbox windows).
#pragma once

#include "platform/win/ui/DialogConstants.h"
#include "settings/COptionsHost.h"

#include <string>

class CPanelCommands;

class CPanelOptionsHost : public COptionsHost
{
public:
    explicit CPanelOptionsHost(CPanelCommands& commands);

    // Runs the sheet; the panel is repainted whatever the answer.
    INT_PTR RunOptions();

    CWnd* GetPanelWindow() override;
    void ClearError() override;
    BOOL IsAdvancedCpi() override;
    BOOL IsTelephoneBusy() override;
    BOOL IsCallInProgress() override;
    void CloseThreadWindows() override;
    void SwitchSkin(const std::string& skin, BOOL bAdvanced) override;
    BOOL IsPersistentDialAllowed() override;
    void PostDiskSpaceCheck() override;
    void SetAnswerRings(DWORD dwRings) override;
    void OptionsStored(BOOL bLineChanged) override;

private:
    CPanelCommands& m_commands;
    // The line's name when the sheet opened: a change reopens the product line.
    std::string m_strLineName;
};
