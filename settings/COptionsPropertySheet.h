// COptionsPropertySheet: the phone panel's Options sheet.
//
// Run is the panel's Options command: it builds the sheet on layout template 116 with its pages
// in their order (telephony, answering, local settings with the advanced skin only, dialling, on
// hold, caller ID unless switched off for the installation), runs it and, after OK, stores every
// page, shown or not, then lets the panel pick the values up (COptionsHost::OptionsStored); Cancel
// stores nothing. A video-phone page would end the row only with a video stack loaded; no such
// stack exists for this system (the panel's loader finds none), so the sheet has none. Every page
// reads and writes the current configuration, and OK keeps the one that was current when the
// sheet was built as the current one.
//
// The sheet's own controls: the advanced-skin check box, acted on at OK (a switch is refused
// while the telephone is busy, with every page still stored), the error-log button and Help,
// which opens the help of the page shown last.
#pragma once

#include "platform/win/ui/CTemplatePropertySheet.h"
#include "settings/CSettingsApp.h"

#include <string>

class COptionsHost;
class CSettings;

class COptionsPropertySheet : public CTemplatePropertySheet
{
public:
    COptionsPropertySheet(CWnd* pParent, COptionsHost& host, const CSettingsApp& app);

    static INT_PTR Run(COptionsHost& host, const CSettingsApp& app);

    COptionsHost& GetHost() const { return m_host; }
    // Whether the advanced skin is the current one.
    static bool IsAdvancedSkinCurrent(const CSettings& settings);

    std::string m_strConfiguration;
    std::string m_strSkin;
    UINT m_nHelpContext = 0;

protected:
    int OnCreate() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnOK();
    void OnHelp();
    void OnErrorLog();

    COptionsHost& m_host;
    CSettingsApp m_app;
};
