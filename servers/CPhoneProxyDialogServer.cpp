#include "servers/CPhoneProxyDialogServer.h"

#include "app/CAppShell.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "servers/COemServerHost.h"
#include "servers/MessageDescription.h"
#include "servers/PhoneProxyReports.h"
#include "servers/SpeedDialList.h"
#include "store/CFax.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/ResourceLanguage.h"

#include <QString>

namespace {

// FLSP_PhoneControl codes; 0 to 7, 9 and 10 are the infrared device's keys.
enum ProxyPhoneCode
{
    FLSP_POST_PHONE_VOLUME_DOWN = 10,
    FLSP_POST_PHONE_ANSWER = 11,
    FLSP_POST_PHONE_SCREEN = 12,
    FLSP_POST_PHONE_RECEIVE_FAX = 13,
};
constexpr WPARAM kPhoneDialByName = 8;

// FLSP_TAMControl codes; play (0), stop (3), delete (4) and delete all (5) are the infrared
// device's.
enum ProxyTamCode
{
    FLSP_POST_TAM_PLAY = 0,
    FLSP_POST_TAM_GOTO_MSG = 1,
    FLSP_POST_TAM_STOP = 3,
    FLSP_POST_TAM_DELETE = 4,
    FLSP_POST_TAM_DELETE_ALL = 5,
    FLSP_POST_TAM_SHOW_FAX = 6,
};

// FLSPhoneCallString's codes.
constexpr std::int32_t kDialledNumber = 0x400;
constexpr std::int32_t kCallerIdentification = 0x404;
// FLSPhoneMessageDescription's kinds.
constexpr std::uint16_t kKindSound = 0;
constexpr std::uint16_t kKindFax = 1;
constexpr int kVolumeStep = 4;
constexpr int kRefreshSeconds = 5;
// The open command of a component and of a message.
constexpr UINT kOpenCommand = 45204;

std::uint64_t HandleValue(HWND hWnd)
{
    return static_cast<std::uint64_t>(HwndToParam(hWnd));
}

} // namespace

CPhoneProxyDialogServer::CPhoneProxyDialogServer(const COemServerApp& app, COemServerHost& host)
    : CInfraredDialogServer(app, host)
{
    m_nDisplayMode = 2;
    Reset();
    RegisterMessages();
}

void CPhoneProxyDialogServer::RegisterMessages()
{
    CServerMessage::Register(
        {kPhoneControl, kTamControl, kSetSubmode, kGetListOfNames, kDialNameOnList});
    // The OEM family's messages this window takes as well.
    CInfraredDialogServer::RegisterMessages();
}

void CPhoneProxyDialogServer::Reset()
{
    CInfraredDialogServer::Reset();
    m_nAnswerRingLimit = kNoProxyRingLimit;
    m_iDeletedMsgNum = 0;
}

LRESULT CPhoneProxyDialogServer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        PhoneWindowMessage(message, wParam, lParam);
        return result;
    }
    // Only this server's requests: the infrared device's own messages reach the default.
    if (message >= 0xC000) {
        if (message == StopAudioPlayMsg())
            return OnStopAudioPlay(wParam, lParam);
        if (message == kPhoneControl.Id())
            return OnHaldenPhoneMsg(wParam, lParam);
        if (message == kTamControl.Id())
            return OnHaldenTamMsg(wParam, lParam);
        if (message == PhoneOffMsg())
            return OnHaldenPhoneOffMsg(wParam, lParam);
        if (message == TamOffMsg())
            return OnHaldenTamOffMsg(wParam, lParam);
        if (message == TamDeleteAllMsg())
            return OnHaldenTamDeleteAllMsg(wParam, lParam);
        if (message == kSetSubmode.Id())
            return OnClientMode(wParam, lParam);
        if (message == kGetListOfNames.Id())
            return OnKXQX_Get_ListOfNames(wParam, lParam);
        if (message == kDialNameOnList.Id())
            return OnKXQX_Dial_NameOnList(wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// --- The proxy library ------------------------------------------------------------------------

void CPhoneProxyDialogServer::LoadInfraredLibrary(int)
{
    if (auto bound = m_proxy.Bind(); !bound) {
        m_submode = -1;
        // The requests still work the panel; the log says once that nothing is reported.
        if (!m_bUnavailableLogged) {
            m_bUnavailableLogged = TRUE;
            AppendErrorLog(std::string("The OEM device is unavailable: ") +
                           kx::oem::toString(bound.error()));
        }
        return;
    }
    if (m_submode < 0) {
        // The start submode: the command line's, else the layout the panel was restored in.
        const int start = m_app.shell.GetStartMode();
        m_submode = start >= 0 ? start : start == -11 ? 1 : 0;
    }
    m_proxy.FLSPhoneRegisterApp(HandleValue(GetSafeHwnd()), m_submode,
                                HandleValue(m_host.GetPanelWindow()));
    // The next SetCurrentSubmode reports whatever it is given.
    m_submode = -1;
}

void CPhoneProxyDialogServer::UnloadInfraredLibrary()
{
    m_proxy.FLSPhoneUnregisterApp();
    Reset();
    m_submode = -1;
    m_proxy.Release();
}

void CPhoneProxyDialogServer::NotifyToPM(int nEvent)
{
    if (!PassesRingOnce(nEvent) || !m_proxy.IsLoaded())
        return;
    ProxyReportValues values;
    values.nNewMessages = m_iNewMessages;
    values.nTotalMessages = m_iTotalMessages;
    values.nDeletedMessage = m_iDeletedMsgNum;
    values.nSpeakerVolume = m_host.GetSpeakerVolume();
    values.bDoNotDisturb = m_host.IsDoNotDisturb();
    if (const std::optional<ProxyStatus> status = ProxyStatusFor(nEvent, values))
        m_proxy.FLSPhoneStatus(status->nPhone, status->wKind, status->wValue);
}

void CPhoneProxyDialogServer::DisplayIRInformation()
{
    switch (m_nIrStatus) {
    case IR_STATUS_IDLE:
        Reset();
        DisplayTotalVoiceMessage();
        break;
    case IR_STATUS_OFFHOOK:
        NotifyToPM(PHONE_OFF_HOOK);
        break;
    case IR_STATUS_DIAL:
        m_proxy.FLSPhoneCallString(m_strDialNumber.c_str(), kDialledNumber);
        break;
    case IR_STATUS_CID:
        // Nothing while the caller is not known yet.
        if (!m_strCID.empty() &&
            QString::fromStdString(m_strCID).compare("RINGING", Qt::CaseInsensitive) != 0)
            m_proxy.FLSPhoneCallString(m_strCID.c_str(), kCallerIdentification);
        break;
    case IR_STATUS_ONHOLD:
        NotifyToPM(PHONE_ON_HOLD);
        break;
    case IR_STATUS_PLAY:
    case IR_STATUS_NEXT:
    case IR_STATUS_PREV:
    case IR_STATUS_DELETE:
        m_bStatusHeld = FALSE;
        m_nDisplayCountdown = kRefreshSeconds;
        break;
    case IR_STATUS_RECORD:
        NotifyToPM(RECORDING_MESSAGE);
        break;
    default:
        // IR_STATUS_ONMUTE and the rest: nothing goes to the proxy.
        break;
    }
}

void CPhoneProxyDialogServer::AdjustSpeakerVolume(BOOL bUp)
{
    m_host.SetSpeakerVolume(m_host.GetSpeakerVolume() + (bUp ? kVolumeStep : -kVolumeStep));
    NotifyToPM(PHONE_STATUS_VOLUME);
}

void CPhoneProxyDialogServer::PhoneWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_proxy.FLSPhoneWindowMessage(message, wParam, lParam);
}

// --- Submodes ---------------------------------------------------------------------------------

LRESULT CPhoneProxyDialogServer::OnClientMode(WPARAM wParam, LPARAM)
{
    if (!m_proxy.IsLoaded()) {
        LoadInfraredLibrary(0);
        if (!m_proxy.IsLoaded())
            return 0;
    }
    m_bClientMode = TRUE;
    if (wParam == 1) {
        if (!m_host.IsAdvancedSkin()) {
            m_submode = 0;
            return 0;
        }
        m_submode = 1;
        m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
        return 1;
    }
    // Any other submode is the phone's; the hook stays as it is.
    m_submode = 0;
    m_host.SwitchLayout(COemServerHost::kPhoneLayout);
    return 0;
}

void CPhoneProxyDialogServer::SetCurrentSubmode(int nSubmode, BOOL bActivate)
{
    if (nSubmode < 0)
        return;
    if (m_submode == 0 && IsPlaying())
        StopAll();
    // A change the proxy ordered itself is not reported back to it.
    if ((bActivate || nSubmode != m_submode) && !m_bClientMode)
        m_proxy.FLSPhoneNotifyClientMode(nSubmode);
    m_submode = nSubmode;
    m_bClientMode = FALSE;
}

// --- Requests ---------------------------------------------------------------------------------

LRESULT CPhoneProxyDialogServer::OnHaldenPhoneMsg(WPARAM wParam, LPARAM lParam)
{
    m_bFromDevice = TRUE;
    switch (wParam) {
    case kPhoneDialByName:
        break;
    case FLSP_POST_PHONE_ANSWER:
        SetAnswerRingLimit(0);
        break;
    case FLSP_POST_PHONE_SCREEN:
        m_host.SetScreenCalls(TRUE);
        SetAnswerRingLimit(0);
        break;
    case FLSP_POST_PHONE_RECEIVE_FAX:
        ReceivingFax();
        break;
    default:
        // Digits, star, pound, redial, flash, pick up, hang up, hold and the volume keys work
        // as the infrared device's; 14 and above are no keys.
        if (wParam <= FLSP_POST_PHONE_VOLUME_DOWN)
            CInfraredDialogServer::OnHaldenPhoneMsg(wParam, lParam);
        break;
    }
    return 0;
}

LRESULT CPhoneProxyDialogServer::OnHaldenTamMsg(WPARAM wParam, LPARAM lParam)
{
    if (!m_host.IsAdvancedSkin())
        return 0;
    m_bFromDevice = TRUE;
    switch (wParam) {
    case FLSP_POST_TAM_PLAY:
    case FLSP_POST_TAM_STOP:
    case FLSP_POST_TAM_DELETE:
    case FLSP_POST_TAM_DELETE_ALL:
        return CInfraredDialogServer::OnHaldenTamMsg(wParam, lParam);
    case FLSP_POST_TAM_GOTO_MSG:
        GoToMsg(static_cast<int>(lParam));
        break;
    case FLSP_POST_TAM_SHOW_FAX:
        ShowSelectedFax();
        break;
    default:
        // 2 and 7 and above: no request of the proxy.
        break;
    }
    return 0;
}

LRESULT CPhoneProxyDialogServer::OnKXQX_Get_ListOfNames(WPARAM wParam, LPARAM)
{
    const std::string path = TakeAtomText(wParam);
    // The speed-dial menu's order: the phone book's sort preference.
    const auto bytes = m_app.settings.GetRegistryUserBinary("\\Kxadr", "SortPreference");
    const bool byFirstName = bytes && bytes->size() == 4 && (*bytes)[0] == 1;
    return WriteSpeedDialList(path, CAddressBook::Process(),
                              byFirstName ? CAddressBook::SortPreference::FirstName
                                          : CAddressBook::SortPreference::LastName);
}

LRESULT CPhoneProxyDialogServer::OnKXQX_Dial_NameOnList(WPARAM wParam, LPARAM)
{
    return DialByName(TakeAtomText(wParam));
}

// --- The answering machine --------------------------------------------------------------------

void CPhoneProxyDialogServer::OnSinglePlayEnded()
{
    NotifyToPM(FINISH_PLAYING);
}

void CPhoneProxyDialogServer::OnRunEnded(BOOL bByItself)
{
    if (bByItself)
        NotifyToPM(FINISH_PLAYING);
}

void CPhoneProxyDialogServer::OnMessageDeleted(int nRow)
{
    m_iDeletedMsgNum = nRow + 1;
    NotifyToPM(TAM_STATUS_DELETE_MESSAGE_NUM);
}

void CPhoneProxyDialogServer::OnAllMessagesDeleted()
{
    m_iDeletedMsgNum = 0;
    NotifyToPM(TAM_STATUS_DELETE_MESSAGE_NUM);
}

CMailboxDoc* CPhoneProxyDialogServer::SystemMailboxWithMessages()
{
    StopAll();
    m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
    if (!m_host.GetCurrentMailbox())
        return nullptr;
    // A system mailbox that asks for its password is never shown from here.
    if (!IsSystemMailbox(m_host.GetCurrentMailbox()) && !SwitchToSystemMailbox())
        return nullptr;
    CMailboxDoc* mailbox = m_host.GetCurrentMailbox();
    if (!CountMessages(mailbox))
        return nullptr;
    if (IsLocked(*mailbox)) {
        m_bPlayingAll = FALSE;
        return nullptr;
    }
    return mailbox;
}

void CPhoneProxyDialogServer::GoToMsg(int nMessage)
{
    // The panel's list reports the selections made here (and a refill of the list) as the
    // user's: those reports are this request's own.
    if (m_bSelectingRow)
        return;
    m_bSelectingRow = TRUE;
    SelectAndDescribe(nMessage);
    m_bSelectingRow = FALSE;
}

void CPhoneProxyDialogServer::SelectAndDescribe(int nMessage)
{
    CMailboxDoc* mailbox = SystemMailboxWithMessages();
    if (!mailbox)
        return;
    if (nMessage < 1 || nMessage > m_host.GetRowCount())
        return;
    const int row = nMessage - 1;
    m_nPlayedCount = 0;
    CMessage* message = m_host.GetRowMessage(row);
    const CMsgComponent* first = message ? message->GetFirstComponent() : nullptr;
    if (!first)
        return;
    const std::uint16_t kind = dynamic_cast<const CFax*>(first) ? kKindFax : kKindSound;
    m_host.SelectRow(row);
    const std::string text = GetMessageDescription(*message);
    m_proxy.FLSPhoneMessageDescription(nMessage, kind, text.c_str());
}

void CPhoneProxyDialogServer::ReportSelectedMessage(int nMessage)
{
    GoToMsg(nMessage);
}

std::string CPhoneProxyDialogServer::GetMessageDescription(const CMessage& message)
{
    return DescribeMessage(message, CurrentResourceLanguage(m_app.resources), m_app.settings);
}

void CPhoneProxyDialogServer::ShowSelectedFax()
{
    CMailboxDoc* mailbox = SystemMailboxWithMessages();
    if (!mailbox)
        return;
    const int selected = m_host.GetSelectedRow();
    if (selected < 0 || selected >= m_host.GetRowCount())
        return;
    m_nPlayedCount = selected + 1;
    const CMessage* shown = m_host.GetRowMessage(selected);
    const CMsgComponent* first = shown ? shown->GetFirstComponent() : nullptr;
    if (!first || !dynamic_cast<const CFax*>(first))
        return;
    // The row's objects again from the mailbox, by their ids.
    CMessage* message = mailbox->FindMessage(shown->GetHeader()->dwMessageId);
    CMsgComponent* fax = mailbox->FindComponent(first->GetIds().dwComponentId);
    if (!message || !fax)
        return;
    int result = 0;
    if (fax->OnCommand(kOpenCommand, &result))
        return;
    (void)message->OnCommand(GetObject(), kOpenCommand, &result);
}

void CPhoneProxyDialogServer::ReceivingFax()
{
    // Mailbox 0 is opened before the shown one is let go: when it cannot be shown (it does not
    // open, or it asks for its password), the fax goes into the mailbox shown now.
    if (!IsSystemMailbox(m_host.GetCurrentMailbox()))
        (void)SwitchToSystemMailbox();
    Recount();
    GetTotalVoiceMessage(m_host.GetCurrentMailbox());
    m_nPlayedCount = m_host.GetSelectedRow() + 1;
    NotifyToPM(RECEIVING_FAX);
    m_host.ReceiveFax();
}
