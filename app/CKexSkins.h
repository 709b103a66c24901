// CKexSkins: the panel's skins, an object of its own that CKexApp owns: the two skin modules
// (loaded at start-up, released at exit), the switch between the advanced and the basic skin
// with the fax printer's install that goes with it, and what the setup wizard runs for (the
// first switch to the advanced skin, the program's first start).
//
// The setup command reaches it as CAppSkins. CKexApp keeps LoadSkinModules, FreeSkinModules and
// SwitchSkin as the entry points the rest of the program names, and forwards them here.
#pragma once

#include "app/CAppSkins.h"
#include "platform/win/HWND.h"

#include <functional>
#include <memory>
#include <string>

class CKexFaxPrinter;
class CResourceModule;
class CSettings;

class CKexSkins : public CAppSkins
{
public:
    // The panel's command that runs the setup wizard.
    static constexpr UINT kSetupWizardCommand = 40228;

    // The skin modules are those the settings name; the panel's window, null before the panel
    // exists, is told of a switch.
    CKexSkins(const CSettings& settings, CKexFaxPrinter& faxPrinter,
              std::function<HWND()> panelWindow);
    CKexSkins(const CKexSkins&) = delete;
    CKexSkins& operator=(const CKexSkins&) = delete;

    // Loads both skin modules, or the one named as both; TRUE when both are loaded.
    BOOL LoadSkinModules(const char* pszModule = nullptr);
    BOOL FreeSkinModules();

    // The advanced skin installs the fax printer, or, the first time, asks the setup wizard
    // first (which calls the switch again); the basic skin removes it. The panel then gets the
    // skin's name (WM_USER with a global atom it deletes).
    void SwitchSkin(const std::string& strSkin, BOOL bAdvanced, int nInstallOption) override;
    BOOL IsAdvancedSkinWizard() const override { return m_bAdvancedSkinWizard; }
    void ClearAdvancedSkinWizard() override { m_bAdvancedSkinWizard = FALSE; }
    BOOL IsFirstRun() const override { return m_bFirstRun; }
    // The setup wizard is posted for the program's first start.
    void SetFirstRun() { m_bFirstRun = TRUE; }
    // The setup wizard has run: it runs for neither reason any more.
    void SetupDone();

private:
    const CSettings& m_settings;
    CKexFaxPrinter& m_faxPrinter;
    std::function<HWND()> m_panelWindow;
    std::shared_ptr<const CResourceModule> m_pAdvancedSkin;
    std::shared_ptr<const CResourceModule> m_pBasicSkin;
    BOOL m_bAdvancedSkinWizard = FALSE;
    BOOL m_bFirstRun = FALSE;
};
