// CKexApp: the setup command, the skin switch, the current skin module and the fax printer's
// entry points.
#include "app/CAppParts.h"
#include "app/CFaxDocumentHost.h"
#include "app/CKexApp.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelWindowIds.h"

#include <array>

namespace {

constexpr const char* kPanelKey = "\\ControlPanel";
constexpr const char* kAutoRunValue = "AutoRunSetupWizard";
// The OEM devices whose first run starts in phone mode.
constexpr const char* kOemInfraredKey = "SOFTWARE\\Orvana\\OPX";
constexpr const char* kOemKeyboardKey =
    "SOFTWARE\\Marbek Corporation\\Marbek Kexora\\QX_Keyboard_Module";

HWND PanelWindow(CAppParts* parts)
{
    CWnd* panel = parts ? parts->GetPanel() : nullptr;
    return panel ? panel->GetSafeHwnd() : HWND{};
}

} // namespace

BOOL CKexApp::OnCommand(UINT nID)
{
    switch (nID) {
    case kSetupWizardCommand:
        OnSetupWizard();
        return TRUE;
    case ID_APP_ABOUT:
        OnAppAbout();
        return TRUE;
    case ID_PANEL_TUTORIAL:
        OnTutorial();
        return TRUE;
    default:
        return FALSE;
    }
}

void CKexApp::OnSetupWizard()
{
    if (m_setupWizard)
        m_setupWizard();
    m_bAdvancedSkinWizard = FALSE;
    m_bFirstRun = FALSE;
}

BOOL CKexApp::IsSetupPending() const
{
    const auto value = kxhelpGetRegistryLocalDWord(kPanelKey, kAutoRunValue);
    return !value || *value != 0;
}

void CKexApp::PrepareOemFirstRun()
{
    const BOOL bOemDevice = kxhelpRegistrySubKeyExists(HKEY_LOCAL_MACHINE, kOemInfraredKey) ||
                            kxhelpRegistrySubKeyExists(HKEY_LOCAL_MACHINE, kOemKeyboardKey);
    m_bOemFirstRun = bOemDevice && IsSetupPending();
    if (m_bOemFirstRun)
        m_nCmdShow = SW_SHOWNORMAL;
}

BOOL CKexApp::PostFirstRunSetup()
{
    if (!IsSetupPending())
        return FALSE;
    const HWND panel = PanelWindow(m_pParts);
    if (!panel)
        return FALSE;
    m_bFirstRun = TRUE;
    PostMessage(panel, WM_COMMAND, kSetupWizardCommand, 0);
    const std::array<BYTE, 4> zero{};
    kxhelpSetRegistryLocalBinary(kPanelKey, kAutoRunValue, zero);
    return TRUE;
}

void CKexApp::SwitchSkin(const std::string& strSkin, BOOL bAdvanced, int nInstallOption)
{
    m_bAdvancedSkinWizard = FALSE;
    const HWND panel = PanelWindow(m_pParts);
    if (bAdvanced) {
        int nFirstTime = 1;
        kxhelpGetConfigInt(kxhelpGetCurrentConfigurationName(), "FirstTimeAdvancedCPI", 1,
                           nFirstTime);
        if (nFirstTime != 0) {
            // The wizard asks the rest first and calls the switch again.
            m_bAdvancedSkinWizard = TRUE;
            if (panel)
                PostMessage(panel, WM_COMMAND, kSetupWizardCommand, 0);
            return;
        }
        InstallFaxDriver(nInstallOption);
    } else {
        UninstallFaxDriver();
    }
    if (!panel)
        return;
    if (const ATOM atom = GlobalAddAtom(strSkin); atom != 0)
        PostMessage(panel, WM_USER, 0, static_cast<LPARAM>(atom));
}

const std::string& CKexApp::GetCurrentCpiName()
{
    if (auto name = kxhelpGetCurrentCpiInfo(CPIINFO_MODULE))
        m_strCurrentCpiName = *name;
    return m_strCurrentCpiName;
}

BOOL CKexApp::IsFaxPrinterBusy() const
{
    return m_faxPrinter.IsBusy();
}

int CKexApp::FaxDocument(const char* pszFile, BOOL bWait, BOOL bPrepare)
{
    CFaxDocumentHost host(*this);
    return m_faxPrinter.FaxDocument(host, pszFile, bWait, bPrepare);
}
