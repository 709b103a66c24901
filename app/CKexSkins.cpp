/*
 * Holds the two loaded skin modules and carries out a skin switch, two jobs that share only the
 * settings: a switch leaves the modules as they are. A switch either hands over to the setup
 * wizard and stops, or changes the fax driver and then posts the skin's name to the panel.
 */
#include "app/CKexSkins.h"

#include "app/CKexFaxPrinter.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "uisupport/ErrorLog.h"

namespace {

// Null stands for both an unset name and a failed open; only the failure is logged.
std::shared_ptr<const CResourceModule> openModule(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto module = CResourceModule::Open(CResourceModuleLocator::Resolve(name));
    if (!module) {
        AppendErrorLog("skin module " + name + ": " + module.error().toString());
        return nullptr;
    }
    return std::move(module).value();
}

} // namespace

CKexSkins::CKexSkins(const CSettings& settings, CKexFaxPrinter& faxPrinter,
                     std::function<HWND()> panelWindow)
    : m_settings(settings), m_faxPrinter(faxPrinter), m_panelWindow(std::move(panelWindow))
{
}

BOOL CKexSkins::LoadSkinModules(const char* pszModule)
{
    FreeSkinModules();
    if (pszModule) {
        m_pAdvancedSkin = openModule(pszModule);
        m_pBasicSkin = m_pAdvancedSkin;
    } else {
        m_pAdvancedSkin = openModule(
            m_settings.GetRegistryLocalString("\\CPI\\Sleekset Advanced", "Filename").value_or(""));
        m_pBasicSkin = openModule(
            m_settings.GetRegistryLocalString("\\CPI\\Sleekset Basic", "Filename").value_or(""));
    }
    // If just one module loads, the result is FALSE but that module stays held until the next load
    // or free.
    return m_pAdvancedSkin && m_pBasicSkin ? TRUE : FALSE;
}

BOOL CKexSkins::FreeSkinModules()
{
    m_pAdvancedSkin.reset();
    m_pBasicSkin.reset();
    return TRUE;
}

void CKexSkins::SwitchSkin(const std::string& strSkin, BOOL bAdvanced, int nInstallOption)
{
    m_bAdvancedSkinWizard = FALSE;
    const HWND panel = m_panelWindow();
    if (bAdvanced) {
        // A missing value counts as 1. The setting, not the flag, holds the switch back, so it
        // must be 0 before the repeated call can get past here.
        if (m_settings.GetConfigInt("FirstTimeAdvancedCPI", 1) != 0) {
            // The wizard asks the rest first and calls the switch again.
            m_bAdvancedSkinWizard = TRUE;
            if (panel)
                PostMessage(panel, WM_COMMAND, kSetupWizardCommand, 0);
            return;
        }
        m_faxPrinter.InstallFaxDriver(nInstallOption);
    } else {
        m_faxPrinter.UninstallFaxDriver();
    }
    if (!panel)
        return;
    // The message is handled after this call returns, so it carries an atom rather than a pointer
    // into strSkin.
    if (const ATOM atom = GlobalAddAtom(strSkin); atom != 0)
        PostMessage(panel, WM_USER, 0, static_cast<LPARAM>(atom));
}

void CKexSkins::SetupDone()
{
    m_bAdvancedSkinWizard = FALSE;
    m_bFirstRun = FALSE;
}
