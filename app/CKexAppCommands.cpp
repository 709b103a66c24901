// CKexApp: the application's own commands (About, tutorial, help) and the services other parts
// call: the terminal program, the main-window stack, the OEM probe and the OEM error sound.
#include "app/CAppPanel.h"
#include "app/CAppParts.h"
#include "app/CExtendedAboutDlg.h"
#include "app/CKexApp.h"
#include "app/CSkinnedAboutWnd.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "uisupport/CHelpWindow.h"
#include "uisupport/FileUtils.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr const char* kPanelKey = "\\ControlPanel";
constexpr const char* kPhoneProxyKey = "SOFTWARE\\Orvana\\FARLINE SERVER";
constexpr const char* kOemMiscKey = "SOFTWARE\\Orvana\\OPX\\Misc";
// The desktop's own way to open its terminal, then the distribution's default terminal.
constexpr const char* kDesktopTerminal = "xdg-terminal-exec";
constexpr const char* kDefaultTerminal = "x-terminal-emulator";
// The skin's splash picture and text fields.
constexpr UINT kSplashPicture = 1;
constexpr WORD kSplashTextTemplate = 1;
constexpr int kCpiModule = 2;
constexpr int kCpiSplashPicture = 4;

} // namespace

// The value AboutBox picks the dialog: "Extended" in any letter case opens CExtendedAboutDlg, and
// a missing or different value opens the skinned window with the splash picture of the current
// CPI.
void CKexApp::OnAppAbout()
{
    CWnd* pOwner = nullptr;
    if (m_pParts) {
        auto* panel = dynamic_cast<CWidgetWnd*>(m_pParts->GetPanel());
        // The panel owns the dialog only while its window is the active one; otherwise pOwner
        // stays null and the dialog opens without an owner.
        if (panel && panel->GetWidget() && panel->GetWidget()->isActiveWindow())
            pOwner = panel;
        m_pParts->SavePanelState();
    }
    std::string strBox = m_settings.GetRegistryLocalString("", "AboutBox").value_or(std::string());
    // No more than the first 32 characters take part in the comparison, which is for the whole
    // text: "EXTENDED" matches, "Extended2" does not.
    strBox.resize(std::min<std::size_t>(strBox.size(), 32));
    if (QString::fromStdString(strBox).compare(QLatin1String("Extended"), Qt::CaseInsensitive) ==
        0) {
        CExtendedAboutDlg dialog(m_settings, GetResources(), pOwner);
        dialog.DoModal();
        return;
    }
    const std::string strModule = m_settings.GetCurrentCpiInfo(kCpiModule).value_or(std::string());
    CSkinnedAboutWnd about(m_settings, GetResources(), strModule.c_str(), kSplashPicture, pOwner);
    about.SetTextTemplate(kSplashTextTemplate);
    const auto strPicture = m_settings.GetCurrentCpiInfo(kCpiSplashPicture);
    // strPicture must outlive this call, as the dialog gets a pointer into it; a CPI without a
    // picture entry passes null.
    about.DoModal(strPicture ? strPicture->c_str() : nullptr);
}

void CKexApp::OnTutorial()
{
    const auto strPath = m_settings.GetRegistryLocalString(kPanelKey, "TutorialPath");
    const auto strProgram = m_settings.GetRegistryLocalString(kPanelKey, "TutorialEXE");
    // Both values are needed; with either one absent the command does nothing and shows no
    // message.
    if (!strPath || !strProgram)
        return;
    // The program runs as it is named, without a shell, in the tutorial's directory.
    QProcess::startDetached(QString::fromStdString(*strProgram), {},
                            QString::fromStdString(*strPath));
}

void CKexApp::OnHelpIndex()
{
    CHelpWindow::ShowIndex(GetResources(), GetHelpFilePath());
}

// A configured DefaultTerminal wins and is not searched for. Without it the two known names are
// looked up in order on the executable path. strPath is written even when the answer is FALSE, so
// a caller has to test the result before running it.
BOOL CKexApp::GetTerminalProgram(std::string& strPath) const
{
    strPath = m_settings.GetRegistryLocalString("", "DefaultTerminal").value_or(std::string());
    if (strPath.empty()) {
        for (const char* pszName : {kDesktopTerminal, kDefaultTerminal}) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(pszName));
            if (!found.isEmpty()) {
                strPath = found.toStdString();
                break;
            }
        }
        if (strPath.empty())
            strPath = kDefaultTerminal;
    }
    return FileExists(strPath);
}

void CKexApp::PushMainWnd(CWnd* pWnd)
{
    // The stack holds window handles, not CWnd pointers, and the handle is read at the time of the
    // call. PopMainWnd therefore needs the same window while it still has the handle that was
    // pushed.
    m_mainWndStack.Push(pWnd ? pWnd->GetSafeHwnd() : HWND{});
}

void CKexApp::PopMainWnd(CWnd* pWnd)
{
    m_mainWndStack.Pop(pWnd ? pWnd->GetSafeHwnd() : HWND{});
}

void CKexApp::OnMakeCallRequest(DWORD dwMode)
{
    // Tested before lineGetRequest, so that no request is fetched when there is nobody to place
    // the call.
    if (dwMode != LINEREQUESTMODE_MAKECALL || !m_pTapiApp || !m_pParts)
        return;
    LINEREQMAKECALL request;
    if (m_pTapiApp->lineGetRequest(LINEREQUESTMODE_MAKECALL, request) != LINEERR_OK)
        return;
    std::string strDial = request.strDestAddress;
    std::string strDisplay = request.strDestAddress;
    // Only an address in the canonical form, with a leading '+', goes through the dialling rules,
    // once for dialling and once for display. A plain "5550100" is dialled and shown exactly as it
    // was requested.
    if (!request.strDestAddress.empty() && request.strDestAddress.front() == '+') {
        TranslateDialableAddress(request.strDestAddress.c_str(), strDial, nullptr);
        TranslateDisplayableAddress(request.strDestAddress.c_str(), strDisplay, FALSE, nullptr);
    }
    // The line is claimed only once the call was accepted; a refused request leaves the ownership
    // as it was.
    if (m_pParts->PlaceRequestedCall(strDial, request.strCalledParty, strDisplay))
        SetLineOwnerKexora(TRUE);
}

BOOL CKexApp::IsPhoneProxyServerInstalled() const
{
    // Only the presence of the key is tested; no value is read and no server is contacted.
    return m_settings.RegistrySubKeyExists(kx::Hive::Machine, kPhoneProxyKey);
}

void CKexApp::PlayErrorSound()
{
    // The sound needs a call handler, a panel and an OEM server; the null tests come first because
    // the later calls go through those pointers.
    if (!m_pParts || !m_pParts->GetCallHandler() || !m_pParts->GetPanel() || !m_pPanelServices ||
        !m_pPanelServices->HasOemServer())
        return;
    const auto file = m_settings.GetRegistryString(kx::Hive::Machine, kOemMiscKey, "ErrorSound");
    if (!file)
        return;
    m_pPanelServices->PlayErrorSound(*file);
}
