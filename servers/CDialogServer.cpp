#include "servers/CDialogServer.h"

#include "platform/win/WinMessages.h"
#include "servers/CDialogServerHost.h"
#include "servers/CServerMessage.h"
#include "uisupport/ErrorLog.h"

#include <algorithm>

namespace {

// The registered messages, the same numbers in every process of the user.
constexpr CServerMessage kSendFaxOpen{"SendFaxOpen"};
constexpr CServerMessage kSendFaxClose{"SendFaxClose"};
// Broadcast by the panel and the setup wizard; the server itself does not take it.
constexpr CServerMessage kEnableToolTips{"kexoraEnableToolTips"};
constexpr CServerMessage kRegisterApp{"kexoraRegisterApp"};
constexpr CServerMessage kRequestLine{"kexoraRequestLine"};
constexpr CServerMessage kIsOffHook{"kexoraIsOffHook"};
constexpr CServerMessage kTerminate{"kexoraTerminate"};
constexpr CServerMessage kFloatControlPanel{"kexoraFloatControlPanel"};
constexpr CServerMessage kNotification{"kexoraNotification"};

// The program's own windows ask for the panel's mailbox and fax-queue lists with these; they are
// not registered, so no other process can send them (their records lie in the sender's memory).
constexpr UINT kRetrieveMailboxes = WM_USER + 203;
constexpr UINT kRetrieveFaxDocuments = WM_USER + 204;
// The server's own reminders: to announce the end of a fax-send request once it has answered it,
// and to end the program once the work under way has returned.
constexpr UINT kAnnounceFaxClose = WM_USER + 1;
constexpr UINT kDestroyPanel = WM_USER + 2;
// "SendFaxClose": the request was cancelled, as the third step of the printer's protocol.
constexpr WPARAM kFaxCloseCancelled = 2;
constexpr LPARAM kFaxCloseStep = 3;

} // namespace

CDialogServer::CDialogServer(CDialogServerHost& host, std::chrono::milliseconds clientTimeout)
    : m_host(host), m_clientTimeout(clientTimeout)
{
    RegisterMessages();
}

kx::Result<void, kx::WinError> CDialogServer::Create()
{
    return CreateHidden(kWindowName);
}

void CDialogServer::RegisterMessages()
{
    CServerMessage::Register({kSendFaxOpen, kSendFaxClose, kEnableToolTips, kRegisterApp,
                              kRequestLine, kIsOffHook, kTerminate, kFloatControlPanel,
                              kNotification});
}

BOOL CDialogServer::ActivatePreviousInstance()
{
    const HWND hServer = FindWindow(kWindowName);
    if (!hServer)
        return FALSE;
    // It runs, whether or not it answers in time.
    (void)SendMessageTimeout(hServer, kFloatControlPanel.Id(), 0, 0, kDefaultSendTimeout);
    return TRUE;
}

BOOL CDialogServer::NotifyClients(int code)
{
    const UINT notification = kNotification.Id();
    if (code == kNotifyStart) {
        (void)SendMessageTimeout(HWND_BROADCAST, notification, static_cast<WPARAM>(code), 0,
                                 m_clientTimeout);
        return TRUE;
    }
    // Every client is asked at once, also after a veto, with one time-out for all: a client that
    // does not answer holds up the others, and the call, no longer than that. A client may
    // register or unregister while the others answer: the walk goes over the table as it was.
    const std::vector<HWND> clients = m_hClients;
    const auto answers =
        SendMessageToEach(clients, notification, static_cast<WPARAM>(code), 0, m_clientTimeout);
    BOOL bResult = TRUE;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (!answers[i]) {
            // A client that hangs or has gone would hold up every later event: it is told no more.
            if (answers[i].error() != kx::WinError::WindowNotFound)
                AppendErrorLog(std::string("A program registered for Kexora's events did not "
                                           "answer (") +
                               kx::toString(answers[i].error()) +
                               "); it is no longer told of them.");
            RemoveClient(clients[i]);
        } else if (answers[i].value() != 0) {
            bResult = FALSE;
        }
    }
    return bResult;
}

BOOL CDialogServer::AddClient(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    // A window registered already is in the table afterwards, also when the table is full.
    if (std::find(m_hClients.begin(), m_hClients.end(), hWnd) != m_hClients.end())
        return TRUE;
    if (m_hClients.size() >= kMaxClients)
        return FALSE;
    m_hClients.push_back(hWnd);
    return TRUE;
}

BOOL CDialogServer::RemoveClient(HWND hWnd)
{
    const auto it = std::find(m_hClients.begin(), m_hClients.end(), hWnd);
    if (it == m_hClients.end())
        return FALSE;
    m_hClients.erase(it);
    return TRUE;
}

LRESULT CDialogServer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 0)
        return CWnd::WindowProc(message, wParam, lParam);
    if (message == kRegisterApp.Id())
        return OnRegisterApp(wParam, lParam);
    if (message == kIsOffHook.Id())
        return m_host.IsOffHook();
    if (message == kRequestLine.Id())
        return 0;
    if (message == kTerminate.Id())
        return OnTerminate();
    if (message == kFloatControlPanel.Id()) {
        m_host.FloatPanel();
        return 0;
    }
    if (message == kSendFaxOpen.Id())
        return OnSendFaxOpen();
    switch (message) {
    case kRetrieveMailboxes:
    case kRetrieveFaxDocuments:
        // The panel reads the request record at lParam and answers by value.
        if (const HWND hPanel = m_host.GetPanelWindow())
            return ::SendMessage(hPanel, message, wParam, lParam);
        return 0;
    case kDestroyPanel:
        m_host.DestroyPanel();
        return 0;
    case kAnnounceFaxClose:
        ::PostMessage(HWND_BROADCAST, kSendFaxClose.Id(), kFaxCloseCancelled, kFaxCloseStep);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

LRESULT CDialogServer::OnRegisterApp(WPARAM wParam, LPARAM lParam)
{
    const auto name = GlobalTakeAtom(static_cast<LPARAM>(wParam));
    if (!name || name->empty())
        return FALSE;
    const HWND hClient = FindWindow(*name);
    if (!hClient)
        return FALSE;
    return lParam != 0 ? AddClient(hClient) : RemoveClient(hClient);
}

LRESULT CDialogServer::OnSendFaxOpen()
{
    // The server keeps no print jobs (they reach the system through the fax printer's own window),
    // so the request is released at once and told afterwards that nothing was sent.
    PostMessage(kAnnounceFaxClose);
    return TRUE;
}

LRESULT CDialogServer::OnTerminate()
{
    if (!m_host.GetPanelWindow())
        return FALSE;
    // The request may come from a client's handler of a notification, that is from inside the
    // call handler's own work: the panel and the call handler go once that work has returned.
    PostMessage(kDestroyPanel);
    return TRUE;
}
