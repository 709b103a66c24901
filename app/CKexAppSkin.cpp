// CKexApp: the setup command and the fax printer's entry points.
#include "app/CAppParts.h"
#include "app/CKexApp.h"
#include "app/CKexFaxDocumentHost.h"
#include "platform/faxutil/FaxUtil.h"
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

} // namespace

HWND CKexApp::GetPanelHwnd() const
{
    // The parts can be absent and so can their panel; both cases come back as a null handle, so
    // callers test one value.
    CWnd* panel = m_pParts ? m_pParts->GetPanel() : nullptr;
    return panel ? panel->GetSafeHwnd() : HWND{};
}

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
    // The hook is optional, and SetupDone runs with or without it.
    if (m_setupWizard)
        m_setupWizard();
    m_skins.SetupDone();
}

BOOL CKexApp::IsSetupPending() const
{
    const auto value = m_settings.GetRegistryLocalDWord(kPanelKey, kAutoRunValue);
    // A missing value counts as pending, as does 1; a stored 0 gives FALSE.
    return !value || *value != 0;
}

void CKexApp::PrepareOemFirstRun()
{
    const BOOL bOemDevice = m_settings.RegistrySubKeyExists(kx::Hive::Machine, kOemInfraredKey) ||
                            m_settings.RegistrySubKeyExists(kx::Hive::Machine, kOemKeyboardKey);
    // Having the device is not enough: once setup is no longer pending, m_nCmdShow keeps its
    // value.
    m_bOemFirstRun = bOemDevice && IsSetupPending();
    if (m_bOemFirstRun)
        m_nCmdShow = SW_SHOWNORMAL;
}

BOOL CKexApp::PostFirstRunSetup()
{
    if (!IsSetupPending())
        return FALSE;
    const HWND panel = GetPanelHwnd();
    // Leaving before the value is cleared keeps setup pending, so a later call with a panel can
    // still start it.
    if (!panel)
        return FALSE;
    m_skins.SetFirstRun();
    // Posted rather than sent, so this method goes on without waiting for the wizard.
    PostMessage(panel, WM_COMMAND, kSetupWizardCommand, 0);
    // Four zero bytes have the width of the DWORD that IsSetupPending reads, and 0 is its answer
    // for setup that is done.
    const std::array<BYTE, 4> zero{};
    m_settings.SetRegistryLocalBinary(kPanelKey, kAutoRunValue, zero);
    return TRUE;
}

BOOL CKexApp::IsFaxPrinterBusy() const
{
    return m_faxPrinter.IsBusy();
}

int CKexApp::FaxDocument(const char* pszFile, BOOL bWait, BOOL bPrepare)
{
    CKexFaxDocumentHost host(*this);
    return m_faxPrinter.FaxDocument(host, pszFile, bWait, bPrepare);
}
