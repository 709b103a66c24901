// Closing the panel, which ends the program: the refusals, the questions before a fax, a pager
// call or a call is cut, the print-job refusal, the close question, the pass that closes the
// program's pop-ups first (posting WM_CLOSE to itself again until none is left), the session's
// end and the power broadcasts.
//
// The questions come in this order: the fax, the pager call or the call that runs, then the
// print-job refusal, then the close question. Nothing is stopped until every refusal and question
// has let the close go on, and video support ends only in the pass that closes the window, so a
// refused close leaves everything running.
#include "app/CAppLine.h"
#include "app/CAppShell.h"
#include "calls/CCallState.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCallDisplay.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/MessageBeep.h"
#include "platform/win/ui/PopupWindows.h"
#include "platform/win/ui/WindowCommands.h"
#include "resources/module/PanelWindowIds.h"
#include "resources/module/ResourceIds.h"
#include "uisupport/MessageBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

namespace {

constexpr UINT kPowerKey = 5071;
constexpr UINT kCloseKey = 5061;
// The program's path for the run-once entry is at most 260 characters.
constexpr std::size_t kMaxProgramPath = 260;

// Asked at most once per process: once answered Yes, later closes skip it.
bool g_bCloseQuestionPending = true;
// The pop-up that survived its cancel in the previous attempt.
HWND g_hRememberedPopup;

bool isFaxState(int nState)
{
    return nState == CH_STATE_RECEIVE_FAX || nState == CH_STATE_SEND_FAX;
}

bool isCallInProgress(int nState)
{
    return nState != CH_STATE_WAITING_FOR_CALL && nState != CH_STATE_NONE;
}

bool isAncestorOf(HWND ancestor, HWND window)
{
    for (CWnd* wnd = CWnd::FromHandle(window); wnd; wnd = CWnd::FromHandle(wnd->GetParent())) {
        if (wnd->GetParent() == ancestor)
            return true;
    }
    return false;
}

bool isVisibleWindow(HWND hWnd)
{
    auto* window = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(hWnd));
    return window && window->IsWindowVisible();
}

// The message just posted to a pop-up has been handled when this returns.
void dispatchWaitingMessages()
{
    (void)kx::WaitForQueuedWork();
}

} // namespace

BOOL CControlPanel::IsCloseKeyDisabled() const
{
    for (UINT nID : {kPowerKey, kCloseKey}) {
        if (const CChildWnd* key = GetControl(nID); key && !key->IsWindowEnabled())
            return TRUE;
    }
    return FALSE;
}

LRESULT CControlPanel::OnClose()
{
    if (IsCloseKeyDisabled())
        return 0;
    if (m_pVideo && m_pVideo->GetMarbekVideoState() == CVideoPhoneSupport::MARBEKVIDEO_LAUNCHING)
        return 0;
    const int nState = GetCallStateId();
    // The questions about what runs, in their order; only the answers are taken here, so that a
    // later refusal or No leaves the fax, the pager call or the call running.
    const bool bStopFax = isFaxState(nState);
    const bool bStopPager = nState == CH_STATE_SEND_PAGER;
    const bool bHangUpInternet = m_pVideo && m_pVideo->HasH323Call();
    const bool bHangUp = isCallInProgress(nState);
    if (bStopFax && MessageBoxId(this, IDS_CLOSE_STOP_FAX, 0, MB_YESNO | MB_ICONWARNING) == IDNO)
        return 0;
    if (bStopPager &&
        MessageBoxId(this, IDS_CLOSE_STOP_PAGER, 0, MB_YESNO | MB_ICONWARNING) == IDNO)
        return 0;
    if (bHangUpInternet &&
        MessageBoxId(this, IDS_CLOSE_HANG_UP, 0, MB_YESNO | MB_ICONWARNING) == IDNO)
        return 0;
    if (bHangUp && !bStopFax && !bStopPager &&
        MessageBoxId(this, IDS_CLOSE_HANG_UP, 0, MB_YESNO | MB_ICONWARNING) == IDNO)
        return 0;
    if (m_app.shell.IsFaxPrinterBusy()) {
        MessageBoxId(this, IDS_CLOSE_PRINT_JOB, 0, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (g_bCloseQuestionPending && IsWindowVisible()) {
        const std::optional<std::string> answers =
            m_app.settings.GetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS);
        int nMode = m_app.settings.GetConfigInt("OperationMode", 2);
        const bool bAnswering = answers && *answers != "0" && nMode != 3;
        if (MessageBoxId(this, bAnswering ? IDS_CLOSE_ANSWERING_ON : IDS_CLOSE_ANSWERING_OFF, 0,
                         MB_YESNO | MB_ICONWARNING) == IDNO)
            return 0;
    }
    if (g_bCloseQuestionPending && m_pCallDisplay)
        m_pCallDisplay->OnCloseQuestionPassed();
    g_bCloseQuestionPending = false;

    if (m_pCalls) {
        if (bStopFax)
            m_pCalls->StopFaxing(TRUE);
        else if (bStopPager)
            m_pCalls->StopPaging();
        if (bStopFax || bStopPager || bHangUp)
            m_pCalls->GoHangup();
    }
    if (bHangUpInternet)
        m_pVideo->HangupH323Call();
    // The call log's window closes first; the close then runs again, without the question.
    if (CCallLog* log = m_app.line.GetCallLog(); log && log->GetWindow()) {
        ::PostMessage(log->GetWindow()->GetSafeHwnd(), WM_CLOSE, 0, 0);
        PostMessage(WM_CLOSE);
        return 0;
    }
    if (m_pCallDisplay)
        m_pCallDisplay->OnFinalClose();
    ClosePopups();
    return 0;
}

void CControlPanel::ClosePopups()
{
    struct
    {
        BOOL bSecondSurvivor = FALSE;
        HWND hCancelSurvivor;
        HWND hCloseFailure;
        int nClosed = 0;
    } pass;
    for (CWidgetWnd* popup : kx::VisiblePopups(this)) {
        const HWND hWnd = popup->GetSafeHwnd();
        if (!::IsWindow(hWnd) || !isVisibleWindow(hWnd))
            continue; // closed while another one was
        if (pass.hCancelSurvivor && isAncestorOf(hWnd, pass.hCancelSurvivor))
            continue;
        QWidget* cancel = CDialogControls::FindControl(popup->GetWidget(), IDCANCEL);
        if (cancel && cancel->isEnabled()) {
            ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            dispatchWaitingMessages();
            if (::IsWindow(hWnd) && isVisibleWindow(hWnd)) {
                if (pass.hCancelSurvivor)
                    pass.bSecondSurvivor = TRUE;
                else
                    pass.hCancelSurvivor = hWnd;
            }
            ++pass.nClosed;
        } else {
            ::PostMessage(hWnd, WM_CLOSE, 0, 0);
            dispatchWaitingMessages();
            if (::IsWindow(hWnd) && isVisibleWindow(hWnd))
                pass.hCloseFailure = hWnd;
            else
                ++pass.nClosed;
        }
        if (pass.hCloseFailure || pass.bSecondSurvivor)
            break;
    }

    const auto activate = [](HWND hWnd) {
        MessageBeep(MB_ICONEXCLAMATION);
        if (auto* window = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(hWnd)))
            kx::ActivatePopup(*window);
    };
    if (pass.hCloseFailure) {
        g_hRememberedPopup = {};
        activate(pass.hCloseFailure);
        return;
    }
    if (pass.hCancelSurvivor && !pass.bSecondSurvivor &&
        pass.hCancelSurvivor == g_hRememberedPopup) {
        // It survived two attempts: the user is shown it.
        g_hRememberedPopup = {};
        activate(pass.hCancelSurvivor);
        return;
    }
    if (pass.hCancelSurvivor) {
        g_hRememberedPopup = pass.hCancelSurvivor;
        PostMessage(WM_CLOSE);
        return;
    }
    if (pass.nClosed > 0) {
        PostMessage(WM_CLOSE);
        return;
    }
    // The last pass: nothing is left open.
    if (m_pVideo) {
        m_pVideo->EndVideoCall();
        m_pVideo->EndVideoSupport();
    }
    ShowTrayIcon(FALSE);
    SaveState();
    CWidgetWnd::WindowProc(WM_CLOSE, 0, 0);
}

void CControlPanel::HangUpCall()
{
    if (m_pCalls && isCallInProgress(GetCallStateId()))
        m_pCalls->GoHangup();
}

BOOL CControlPanel::OnQueryEndSession()
{
    const int nState = GetCallStateId();
    if (isFaxState(nState))
        return MessageBoxId(this, IDS_CLOSE_STOP_FAX, 0, MB_YESNO | MB_ICONWARNING) == IDYES;
    if (isCallInProgress(nState))
        return MessageBoxId(this, IDS_CLOSE_HANG_UP, 0, MB_YESNO | MB_ICONWARNING) == IDYES;
    return TRUE;
}

void CControlPanel::OnEndSession(BOOL bEnding)
{
    if (!bEnding)
        return;
    const int nState = GetCallStateId();
    if (m_pCalls) {
        if (isFaxState(nState))
            m_pCalls->StopFaxing(TRUE);
        else if (nState == CH_STATE_SEND_PAGER)
            m_pCalls->StopPaging();
    }
    HangUpCall();
    if (m_pVideo) {
        m_pVideo->EndVideoCall();
        m_pVideo->EndVideoSupport();
    }
    SaveState();
    const auto allow = m_app.settings.GetRegistryLocalBinary("", "AllowRunOnce");
    const bool bAllowed =
        !allow || std::any_of(allow->begin(), allow->end(), [](BYTE b) { return b != 0; });
    if (bAllowed) {
        std::string program = QCoreApplication::applicationFilePath().toStdString();
        if (program.size() <= kMaxProgramPath) {
            const std::string name = m_app.resources.Current()
                                         .LoadString(IDS_APP_TITLE)
                                         .value_or(CAppShell::kProductName);
            m_app.settings.SetupRunOnce(name, program, "-NOSPLASH");
        }
    }
}

LRESULT CControlPanel::OnPowerBroadcast(WPARAM event, LPARAM data)
{
    const int nState = GetCallStateId();
    switch (event) {
    case PBT_APMQUERYSUSPEND: {
        const bool bIdle = nState == CH_STATE_WAITING_FOR_CALL || nState == CH_STATE_NONE;
        return bIdle && !IsRecentRing() ? TRUE : BROADCAST_QUERY_DENY;
    }
    case PBT_APMSUSPEND:
        HangUpCall();
        m_bSuspended = TRUE;
        m_bRingDuringSuspend = FALSE;
        return TRUE;
    case PBT_APMRESUMESUSPEND:
        if (m_bSuspended || data == 0) {
            // The call that woke the machine is kept.
            if (!m_bRingDuringSuspend)
                HangUpCall();
            m_bSuspended = FALSE;
            m_bRingDuringSuspend = FALSE;
        } else {
            m_bRingDuringSuspend = FALSE;
        }
        return TRUE;
    case PBT_APMBATTERYLOW:
        return FALSE;
    default:
        return event <= PBT_APMPOWERSTATUSCHANGE ? TRUE : FALSE;
    }
}

void CControlPanel::NoteRingDuringSuspend()
{
    m_bRingDuringSuspend = m_bSuspended;
}

void CControlPanel::ConnectSessionEvents()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QObject::connect(app, &QGuiApplication::commitDataRequest, m_pWindowEvents.get(),
                     [this](QSessionManager& manager) {
                         if (SendMessage(WM_QUERYENDSESSION) == 0) {
                             manager.cancel();
                             SendMessage(WM_ENDSESSION, FALSE);
                             return;
                         }
                         SendMessage(WM_ENDSESSION, TRUE);
                     });
}
