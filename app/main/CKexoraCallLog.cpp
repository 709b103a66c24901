/*
 * Shows the call log in a window made on demand and dials entries picked from it. A hidden window
 * counts as none for settings changes and as the dial dialog's parent, but its object is kept for
 * the next showing. Dialling runs from the panel's busy check through a modal dialog to the
 * panel's dialer, and then records the entry as the number being dialled.
 */
#include "app/main/CKexoraCallLog.h"

#include "app/main/AppInterfaces.h"
#include "app/main/CKexAppParts.h"
#include "app/main/CKexCallHost.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialer.h"
#include "platform/calllog/ui/CCallLogWnd.h"
#include "platform/win/ui/PopupWindows.h"
#include "resources/module/PanelCommandIds.h"
#include "uisupport/MessageBox.h"
#include "windows/CDialDlg.h"

CKexoraCallLog::CKexoraCallLog(const std::string& strDefaultDir, CKexAppParts& parts)
    : CCallLog(strDefaultDir), m_parts(parts)
{
}

CKexoraCallLog::~CKexoraCallLog() = default;

BOOL CKexoraCallLog::ShowWindow(CWnd* pParent)
{
    if (!m_pWindow) {
        auto window = std::make_unique<CCallLogWnd>(*this, pParent);
        if (!window->Create(pParent))
            return FALSE;
        // Stored only after Create succeeded, so a failed attempt leaves the member null and the
        // next showing starts afresh.
        m_pWindow = std::move(window);
    } else {
        // WinIniChanged passes over a hidden window, so it must catch up here before it is shown
        // again.
        m_pWindow->Refresh();
    }
    m_pWindow->ShowWindow(SW_SHOWNORMAL);
    kx::ActivatePopup(*m_pWindow);
    return TRUE;
}

CWnd* CKexoraCallLog::GetWindow() const
{
    return m_pWindow && m_pWindow->IsWindow() && m_pWindow->IsWindowVisible() ? m_pWindow.get()
                                                                              : nullptr;
}

void CKexoraCallLog::WinIniChanged(const std::string& /*strSection*/)
{
    if (GetWindow())
        m_pWindow->Refresh();
}

void CKexoraCallLog::DestroyWindow()
{
    // The next ShowWindow builds a new window over whatever parent it is then given.
    m_pWindow.reset();
}

BOOL CKexoraCallLog::Dial(const CLOGINFO* pInfo)
{
    CPanelCommands* commands = m_parts.GetPanelCommands();
    if (!pInfo || !commands)
        return FALSE;
    CControlPanel& panel = commands->Panel();
    // Runs before the busy check, so a persistent dial ends even when this request is then
    // refused.
    panel.EndPersistentDial();
    if (commands->IsFaxing() || commands->IsPaging()) {
        MessageBoxId(&panel, commands->IsFaxing() ? IDS_PANEL_BUSY_FAXING : IDS_PANEL_BUSY_PAGING,
                     0, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (CDialDlg::s_pDialParent)
        return TRUE; // the user is choosing a number there already
    CWnd* pParent = GetWindow() ? GetWindow() : &panel;
    CDialDlg dialog(WindowsAppOf(*CKexApp::Current()), pParent);
    dialog.SetNumber(pInfo->szNumber);
    const INT_PTR result = dialog.DoModal();
    // Cleared after OK and Cancel alike. Left set, it would make the test above end every later
    // Dial before its dialog opened.
    CDialDlg::s_pDialParent = nullptr;
    if (result != IDOK)
        return TRUE;
    kx::ActivatePopup(panel);
    commands->Dialer().ContactAddress(dialog.m_address, FALSE, FALSE);
    if (CKexCallHost* host = m_parts.GetCallHost())
        host->SetDialedNumber(pInfo->szNumber, pInfo->szName);
    return TRUE;
}
