// Internet video calls: Internet mode, the stack's H.323 side, placing, taking, changing and
// ending calls, and the stack's Internet notifications.
#include "calls/CCallState.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/video/VPUserValidators.h"
#include "platform/win/ui/MessageBeep.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CMsgAddress.h"
#include "uisupport/MessageBox.h"

#include <cstring>

namespace {

// Values of CMsgAddress::m_dwKind. JUX2MakeH323Call translates them to the stack's address types
// and back again for the redial entry.
constexpr DWORD kKindNetwork = 0x110000;
constexpr DWORD kKindTelephone = 0x120000;
constexpr DWORD kKindEmail = 0x140000;
// The call dialog's second accepting result: IDOK places an audio call, this one a video call.
constexpr int kIdVideoCall = 3;

// The four parts of "country (area) number - extension"; nothing when " (" or ") " is missing.
std::optional<std::array<std::string, 4>> splitPhone(const std::string& text)
{
    // The space is part of the pattern, so "(425) 5550100" without a country in front is rejected.
    const auto open = text.find(" (");
    if (open == std::string::npos)
        return std::nullopt;
    const auto close = text.find(") ", open + 2);
    if (close == std::string::npos)
        return std::nullopt;
    // "1 (425) 5550100 - 12" gives "1", "425", "5550100" and "12"; without " - " the last part
    // stays empty.
    std::array<std::string, 4> parts{
        text.substr(0, open), text.substr(open + 2, close - open - 2), {}, {}};
    const std::string rest = text.substr(close + 2);
    const auto dash = rest.find(" - ");
    // When no dash is found, the npos length takes the whole rest as the number.
    parts[2] = rest.substr(0, dash);
    if (dash != std::string::npos)
        parts[3] = rest.substr(dash + 3);
    return parts;
}

} // namespace

// The started state is shared with telephone video, so the H.323 call handle is what tells the two
// apart.
BOOL CVideoPhoneSupport::IsInternetCallActive() const
{
    return m_hH323Call != 0 && m_KXCVideoState == MARBEKVIDEO_STARTED ? TRUE : FALSE;
}

// The Internet key switches Internet mode on or off, on platform 2 only. Going online is refused
// while the line is faxing, paging, ringing or otherwise in use.
void CVideoPhoneSupport::OnInternet()
{
    if (m_bVideoFailed) {
        Warn(IDS_VIDEO_NOT_AVAILABLE, IDS_VIDEO_NO_STACK);
        return;
    }
    if (m_nVideoPlatform != 2)
        return;
    if (m_bInternetMode) {
        EnableVideoButtons(FALSE);
        // An Internet call in progress keeps the connection; it has to be hung up first.
        if (m_hH323Call == 0)
            DisconnectFromInternet();
        EnableVideoButtons(TRUE);
        return;
    }
    const int nState = m_panel.GetCallStateId();
    UINT nRefusal = 0;
    if (nState == CH_STATE_RECEIVE_FAX || nState == CH_STATE_SEND_FAX)
        nRefusal = IDS_PANEL_BUSY_FAXING;
    else if (nState == CH_STATE_SEND_PAGER)
        nRefusal = IDS_PANEL_BUSY_PAGING;
    else if (m_panel.IsRecentRing())
        nRefusal = IDS_PANEL_DIAL_DURING_RING;
    if (nRefusal != 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBoxId(m_panel.GetPanelWnd(), nRefusal, 0, MB_ICONWARNING);
        return;
    }
    if (nState != CH_STATE_WAITING_FOR_CALL && nState != CH_STATE_NONE) {
        MessageBoxId(m_panel.GetPanelWnd(), IDS_VIDEO_LINE_BUSY, 0, MB_ICONWARNING);
        return;
    }
    // With hands-free already shown, the key does nothing and gives no message.
    if (!m_panel.IsHandsFreeShown()) {
        EnableVideoButtons(FALSE);
        ConnectToInternet();
        EnableVideoButtons(TRUE);
    }
}

// Enters Internet mode, or confirms it when the stack is already open, since InitH323 then returns
// 0 at once. Each failure path clears the mode and the status text again, and all but a cancelled
// user directory also warn.
BOOL CVideoPhoneSupport::ConnectToInternet()
{
    if (m_nVideoPlatform != 2) {
        m_bInternetMode = FALSE;
        m_panel.SetStatusText(0);
        return FALSE;
    }
    // Must come before InitH323, which refuses with -6 as long as a telephone stack handle is set.
    UnregisterVideoLine();
    m_bInternetMode = TRUE;
    m_panel.SetStatusText(IDS_VIDEO_CONNECTING);
    UINT nDetail = 0;
    switch (InitH323()) {
    case 0:
        // When incoming calls are wanted the connection stands whatever its status. Otherwise the
        // status must be 0, or the stack is closed again.
        if (m_bH323ReceiveCalls || GetH323Status() == 0) {
            m_panel.SetStatusText(IDS_VIDEO_INTERNET_IDLE);
            m_panel.ShowInternetMode(TRUE);
            return TRUE;
        }
        DeInitH323();
        nDetail = IDS_VIDEO_FAIL_NO_CALLS;
        break;
    // The user left the directory dialog without OK, so there is nothing to warn about.
    case -7:
        m_bInternetMode = FALSE;
        m_panel.SetStatusText(0);
        return FALSE;
    case -9:
        nDetail = IDS_VIDEO_FAIL_UNREACHABLE;
        break;
    case -6:
        nDetail = IDS_VIDEO_FAIL_LINE_IN_USE;
        break;
    case -4:
        nDetail = IDS_VIDEO_FAIL_REGISTRATION;
        break;
    case -1:
        nDetail = IDS_VIDEO_REGISTRATION_REFUSED;
        break;
    default:
        nDetail = IDS_VIDEO_FAIL_STACK;
        break;
    }
    Warn(IDS_VIDEO_NO_INTERNET, nDetail);
    m_bInternetMode = FALSE;
    m_panel.SetStatusText(0);
    return FALSE;
}

// Opens the H.323 stack and returns 0 or a negative code that ConnectToInternet turns into a
// message. It is safe to repeat: with a stack or call already present it returns 0 without asking
// the user again.
int CVideoPhoneSupport::InitH323()
{
    if (m_nVideoPlatform != 2)
        return -1;
    // A stack marked unavailable is closed first, so that the test below does not take its old
    // handle for a working connection.
    if (m_bH323Unavailable && m_hH323 != 0)
        DeInitH323();
    if (m_hH323 != 0 || m_hH323Call != 0)
        return 0;
    if (m_hH324 != 0 || m_panel.IsHandsFreeShown())
        return -6;
    BOOL bReceive = TRUE;
    if (m_panel.RunUserDirectory(bReceive) != IDOK)
        return -7;
    m_bH323ReceiveCalls = bReceive;
    if (!ChangeStackUserInfo())
        return -4;
    // The panel is disabled for the length of the stack call, so no second request can start from
    // it.
    m_panel.EnablePanel(FALSE);
    DWORD hStack = 0;
    const int nResult = m_jux2.InitializeH323CommEx(hStack, m_bH323ReceiveCalls);
    m_panel.EnablePanel(TRUE);
    if (nResult == 0) {
        m_hH323 = hStack;
        // Launched means ready without a call, so HasVideoCall stays FALSE until a call is placed
        // or answered.
        SetState(MARBEKVIDEO_LAUNCHED);
        m_bH323Unavailable = FALSE;
        return 0;
    }
    m_hH323 = 0;
    if (nResult == -10 || nResult == -11) {
        // Remembers that the network could not be reached, so the caller gets -9.
        m_bH323Unavailable = TRUE;
        return -9;
    }
    // The stack's -5 becomes this method's -4, the registration failure; all other errors become
    // -5, which ConnectToInternet reports as a general stack failure.
    return nResult == -5 ? -4 : -5;
}

// Closes the H.323 stack, ending its call first because the call belongs to the stack.
void CVideoPhoneSupport::DeInitH323()
{
    if (!IsJUX2Ready() || m_hH323 == 0)
        return;
    if (m_hH323Call != 0)
        HangupH323Call();
    m_panel.EnablePanel(FALSE);
    m_panel.SetStatusText(IDS_VIDEO_DISCONNECTING);
    m_jux2.DeinitializeComm(m_hH323);
    m_panel.EnablePanel(TRUE);
    // Cleared here as well, since HangupH323Call keeps the handle when EndCall fails and the stack
    // is now gone.
    m_hH323Call = 0;
    m_hH323 = 0;
}

// Leaves Internet mode completely: stack, flags and panel display. With no stack open, DeInitH323
// returns early and only the flags and the panel change.
void CVideoPhoneSupport::DisconnectFromInternet()
{
    DeInitH323();
    m_bH323Unavailable = TRUE;
    m_bInternetMode = FALSE;
    m_panel.ShowInternetMode(FALSE);
    m_panel.SetStatusText(0);
    m_panel.ResetCallTimer();
}

// Places an Internet call, to the given address or, without a usable one, to what the user enters
// in the call dialog. TRUE means the stack took the call; whether it connects comes later through
// OnH323Connected or OnH323Ended.
BOOL CVideoPhoneSupport::JUX2MakeH323Call(const CMsgAddress* pAddress)
{
    if (m_bVideoFailed || !IsJUX2Ready() || m_hH323Call != 0 || m_hH324Call != 0 || HasVideoCall())
        return FALSE;
    if (!ConnectToInternet())
        return FALSE;
    // ConnectToInternet skips the status test when incoming calls are enabled, so a connection
    // that cannot place calls is caught here.
    if (GetH323Status() == -9) {
        MessageBoxId(m_panel.GetPanelWnd(), IDS_VIDEO_FAIL_NO_CALLS, 0, MB_ICONWARNING);
        DisconnectFromInternet();
        return FALSE;
    }
    // Set before any prompt, so HasVideoCall already blocks another call. OnH323Ended also relies
    // on this state to explain why an outgoing call failed.
    SetState(MARBEKVIDEO_ORIGINATING);
    m_panel.ShowHandsFree(TRUE);

    std::string strName, strAddress;
    std::array<std::string, 4> parts;
    int nType = 0;
    int nMedia = kxvideo::kMediaAudio;
    bool bDial = false;
    if (pAddress && !pAddress->m_strAddress.empty()) {
        strName = pAddress->m_strName;
        if (pAddress->m_dwKind == kKindNetwork) {
            nType = kxvideo::kAddressNetwork;
        } else if (pAddress->m_dwKind == kKindTelephone) {
            // A phone text that does not split leaves the type at 0, and the user gets the dialog
            // instead.
            if (auto split = splitPhone(pAddress->m_strAddress)) {
                parts = *split;
                nType = kxvideo::kAddressTelephone;
            }
        } else if (pAddress->m_dwKind == kKindEmail) {
            nType = kxvideo::kAddressEmail;
        }
        if (nType != 0)
            strAddress = pAddress->m_strAddress;
    }
    if (nType != 0) {
        int nDirect = m_settings.GetConfigInt("EnableVPDirectDial", 0);
        // With the setting at 0 a known address is dialled as audio without a prompt.
        if (nDirect != 0) {
            switch (m_panel.RunVideoDialPrompt()) {
            case IDC_VIDEO_DIAL_VIDEO:
                nMedia = kxvideo::kMediaAudioVideo;
                break;
            case IDC_VIDEO_DIAL_VOICE:
                break;
            // Leaving the prompt undoes the hands-free display and the originating state set
            // above, as nothing has been dialled yet.
            default:
                m_panel.ShowHandsFree(FALSE);
                SetState(MARBEKVIDEO_LAUNCHED);
                return FALSE;
            }
        }
        bDial = true;
    } else {
        // The dialog works on a copy, so cancelling it leaves the remembered texts as they were.
        CVideoPanel::CallTexts texts = m_lastCall;
        const int nResult = m_panel.RunVideoCallDialog(texts);
        if (nResult == IDOK || nResult == kIdVideoCall) {
            nMedia = nResult == kIdVideoCall ? kxvideo::kMediaAudioVideo : kxvideo::kMediaAudio;
            m_lastCall = texts;
            // The first usable entry wins: a phone number, which needs both texts 0 and 2, then
            // the e-mail text, then the network address. With all of them empty nothing is
            // dialled.
            if (!texts[0].empty() && !texts[2].empty()) {
                nType = kxvideo::kAddressTelephone;
                parts = {texts[0], texts[1], texts[2], texts[3]};
            } else if (!texts[4].empty()) {
                nType = kxvideo::kAddressEmail;
                strAddress = texts[4];
            } else if (!texts[5].empty()) {
                nType = kxvideo::kAddressNetwork;
                strAddress = texts[5];
            }
            bDial = nType != 0;
        }
    }
    if (bDial) {
        m_panel.EnablePanel(FALSE);
        m_panel.SetStatusText(nType == kxvideo::kAddressNetwork ? IDS_VIDEO_CALLING_ADDRESS
                                                                : IDS_VIDEO_CALLING_NUMBER);
        ShowVideoPhone(TRUE);
        // Records whether the call starts with video. OnH323Ended uses this to decide if the end
        // of the video ends the call or leaves it running as audio.
        SetDirectVideo(nMedia == kxvideo::kMediaAudioVideo ? TRUE : FALSE);
        DWORD hCall = 0;
        const int nResult = m_jux2.MakeCallEx(m_hH323, strAddress, parts[0], parts[1], parts[2],
                                              parts[3], nType, nMedia, hCall, 3);
        m_panel.EnablePanel(TRUE);
        if (nResult == 0 && hCall != 0) {
            m_hH323Call = hCall;
            CMsgAddress redial;
            redial.m_strName = strName;
            // A phone address is rebuilt from its four parts, as numbers typed in the dialog have
            // no single address text.
            if (nType == kxvideo::kAddressTelephone)
                redial.SetPhoneAddress(parts[0], parts[1], parts[2], parts[3]);
            else
                redial.m_strAddress = strAddress;
            redial.m_dwKind = nType == kxvideo::kAddressNetwork     ? kKindNetwork
                              : nType == kxvideo::kAddressTelephone ? kKindTelephone
                                                                    : kKindEmail;
            redial.m_dwType = CMsgAddress::kTypeEmailEntry;
            m_panel.SetRedialAddress(redial);
            return TRUE;
        }
        if (nResult == -7) {
            Warn(IDS_VIDEO_CALL_FAILED, IDS_VIDEO_FAIL_REFUSED);
        } else if (nResult == -10 || nResult == -11) {
            Warn(IDS_VIDEO_CALL_FAILED, IDS_VIDEO_FAIL_UNREACHABLE, IDS_VIDEO_CHECK_CONNECTION);
            // With the network unreachable, Internet mode is left as well, not just this call.
            DisconnectFromInternet();
        } else {
            Warn(IDS_VIDEO_CALL_FAILED, IDS_VIDEO_FAIL_NO_ANSWER);
        }
    }
    // Reached after a cancelled dialog and after a failed call alike; it returns the state and the
    // displays to where they were before dialling.
    SetState(MARBEKVIDEO_LAUNCHED);
    m_hH323Call = 0;
    ShowVideoPhone(FALSE);
    m_panel.ShowHandsFree(FALSE);
    m_panel.SetStatusText(IDS_VIDEO_INTERNET_IDLE);
    return FALSE;
}

// Ends the Internet call but keeps the connection, so Internet mode stays on for the next call.
void CVideoPhoneSupport::HangupH323Call()
{
    if (m_nVideoPlatform != 2 || m_hH323 == 0 || m_hH323Call == 0)
        return;
    m_panel.SetMute(FALSE);
    ShowVideoMode(FALSE);
    m_panel.SetStatusText(IDS_VIDEO_HANGING_UP);
    // Handle and state change only when the stack confirms the end. On failure the call still
    // counts as present.
    if (m_jux2.EndCall(m_hH323Call) == 0) {
        m_hH323Call = 0;
        SetState(MARBEKVIDEO_LAUNCHED);
        ShowVideoPhone(FALSE);
        m_panel.SetStatusText(IDS_VIDEO_INTERNET_IDLE);
        m_panel.ShowHandsFree(FALSE);
    }
}

// Asks the other side to change a running call between audio and video. m_nH323MediaType is not
// touched here; it follows in OnH323Connected when the stack reports the new media.
void CVideoPhoneSupport::ChangeH323MediaType(int nMediaType)
{
    if (!IsJUX2Ready() || m_hH323Call == 0 || nMediaType == m_nH323MediaType)
        return;
    UINT nNotice = IDS_VIDEO_NOTICE_VIDEO;
    // Going to audio hides the video keys at once, while going to video leaves them until
    // OnH323Connected shows them.
    if (nMediaType == kxvideo::kMediaAudio) {
        ShowVideoMode(FALSE);
        nNotice = IDS_VIDEO_NOTICE_AUDIO;
    }
    if (m_jux2.ChangeCall(m_hH323Call, nMediaType) == 0 && !m_panel.IsForegroundNoticeShown())
        m_panel.RunForegroundNotice(LoadText(nNotice));
}

// Handles an incoming call, its withdrawal and a media change in a running call, which all arrive
// as the same notice. The call handle decides: equal to m_hH323Call means the running call.
void CVideoPhoneSupport::OnH323Offer(BOOL bOffered, int nMediaType, DWORD call,
                                     const std::string& callerId)
{
    std::string caller(TrimBlanks(callerId));
    if (caller.empty())
        caller = LoadText(IDS_VIDEO_NO_CALLER_ID);
    if (!bOffered) {
        // A withdrawal closes the question only if it concerns the call being asked about.
        if (m_panel.IsForegroundQuestionShown() && call == m_hH323Call)
            m_panel.CancelForegroundQuestion();
        return;
    }
    // Comes before the test for the running call, so do-not-disturb also declines media changes.
    if (m_panel.IsDoNotDisturb()) {
        m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
        return;
    }
    if (call == m_hH323Call && m_hH323Call != 0) {
        // The remote side asks to change the running call's media.
        if (nMediaType == kxvideo::kMediaAudioVideo) {
            MessageBeep(MB_ICONQUESTION);
            if (m_panel.RunForegroundQuestion(LoadText(IDS_VIDEO_REMOTE_WANTS_VIDEO)) == IDYES) {
                // The video window is opened before accepting.
                ShowVideoPhone(TRUE);
                if (m_jux2.AnswerCall(call, kxvideo::kAnswerAccept) == 0 &&
                    !m_panel.IsForegroundNoticeShown())
                    m_panel.RunForegroundNotice(LoadText(IDS_VIDEO_NOTICE_VIDEO));
            } else {
                m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
            }
        } else {
            // A change down to audio is accepted without asking the user.
            if (m_jux2.AnswerCall(call, kxvideo::kAnswerAccept) == 0 &&
                !m_panel.IsForegroundNoticeShown())
                m_panel.RunForegroundNotice(LoadText(IDS_VIDEO_NOTICE_AUDIO));
            ShowVideoPhone(FALSE);
        }
        return;
    }
    // The user is told who called before the call is declined, so the caller waits until the
    // message is closed.
    if (m_panel.IsHandsFreeShown() || m_hH323Call != 0) {
        MessageBoxText(m_panel.GetPanelWnd(), caller + "\n\n" + LoadText(IDS_VIDEO_BUSY_OFFER), 0,
                       MB_ICONWARNING);
        m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
        return;
    }
    // Covers video on the telephone line, which has no H.323 handle and would pass the test above.
    if (HasVideoCall()) {
        m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
        return;
    }
    // Stored before the question, because a withdrawal arriving while it is open is matched
    // against this handle.
    m_hH323Call = call;
    m_panel.Ring();
    const std::string question =
        LoadText(nMediaType == kxvideo::kMediaAudioVideo ? IDS_VIDEO_OFFER_VIDEO
                                                         : IDS_VIDEO_OFFER_AUDIO) +
        "\n\n" + caller;
    const int nAnswer = m_panel.RunForegroundQuestion(question);
    m_panel.StopRing();
    bool bAnswered = false;
    if (nAnswer == IDYES) {
        m_panel.SetStatusText(IDS_VIDEO_ANSWERING);
        m_panel.ShowHandsFree(TRUE);
        m_bAnswerPending = TRUE;
        ShowVideoPhone(TRUE);
        if (m_jux2.AnswerCall(call, kxvideo::kAnswerAccept) == 0) {
            // Set only after the stack accepted, so a failed answer does not change how the call's
            // end is treated.
            SetDirectVideo(nMediaType == kxvideo::kMediaAudioVideo ? TRUE : FALSE);
            m_bKXCIgnoreRings = TRUE;
            SetState(MARBEKVIDEO_ANSWERING);
            bAnswered = true;
        } else {
            ShowVideoPhone(FALSE);
            m_panel.SetStatusText(IDS_VIDEO_CONNECTING);
            MessageBoxId(m_panel.GetPanelWnd(), IDS_VIDEO_CALL_FAILED, 0, MB_ICONWARNING);
        }
    } else if (nAnswer == IDNO) {
        m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
    }
    // Every way out without an accepted call releases the handle; otherwise the next offer would
    // be refused as busy.
    if (!bAnswered) {
        m_hH323Call = 0;
        m_panel.SetStatusText(IDS_VIDEO_INTERNET_IDLE);
    }
}

// Also runs when a running call changes media, so it closes an open question or notice and takes
// over the new type. OnJUX2Callback sets the started state afterwards.
void CVideoPhoneSupport::OnH323Connected(int nMediaType)
{
    if (m_panel.IsForegroundQuestionShown())
        m_panel.CancelForegroundQuestion();
    if (m_panel.IsForegroundNoticeShown())
        m_panel.CancelForegroundNotice();
    m_nH323MediaType = nMediaType;
    ShowVideoMode(nMediaType == kxvideo::kMediaAudioVideo ? TRUE : FALSE);
    m_panel.SetStatusText(IDS_VIDEO_CONNECTED);
}

void CVideoPhoneSupport::OnH323Ended(int nMediaType, DWORD reason)
{
    if (m_panel.IsForegroundQuestionShown())
        m_panel.CancelForegroundQuestion();
    if (m_panel.IsForegroundNoticeShown())
        m_panel.CancelForegroundNotice();
    UINT nDetail = 0;
    // A reason is shown only for an outgoing call that never connected. Reason 4 while originating
    // gives the busy text; the same reason in a started call gives no warning.
    if (m_KXCVideoState == MARBEKVIDEO_ORIGINATING) {
        switch (reason) {
        case 2:
            nDetail = IDS_VIDEO_FAIL_UNREACHABLE;
            break;
        case 4:
            nDetail = IDS_VIDEO_FAIL_BUSY;
            break;
        case 5:
            nDetail = IDS_VIDEO_FAIL_REFUSED;
            break;
        default:
            nDetail = IDS_VIDEO_FAIL_NO_ANSWER;
            break;
        }
    }
    ShowVideoMode(FALSE);
    // Tested before any cleanup, so the handle and the started state survive and OnOverlayVideo
    // can ask for video again.
    if (m_KXCVideoState == MARBEKVIDEO_STARTED && nMediaType == kxvideo::kMediaAudioVideo &&
        !m_bDirectVideo) {
        // Only the video ended: the call goes on as audio.
        m_nH323MediaType = kxvideo::kMediaAudio;
        return;
    }
    ShowVideoPhone(FALSE);
    m_panel.SetStatusText(IDS_VIDEO_INTERNET_IDLE);
    m_panel.SetMute(FALSE);
    if (m_panel.IsHandsFreeShown())
        m_panel.ShowHandsFree(FALSE);
    // Cleared before the warning opens, so the ended call is no longer held while the message is
    // on screen.
    m_hH323Call = 0;
    if (nDetail != 0)
        Warn(IDS_VIDEO_CALL_FAILED, nDetail);
    SetState(MARBEKVIDEO_LAUNCHED);
    m_panel.NotifyToPM(10);
    m_bAnswerPending = m_bOriginatePending = m_bKXCIgnoreRings = FALSE;
}

// Handles the stack's notices about the connection itself and its requests to call an address.
// Most of them matter only in Internet mode and are otherwise ignored.
void CVideoPhoneSupport::OnInternetNotice(WORD code, std::span<const BYTE> record)
{
    switch (code) {
    case kxvideo::kNotifyInternetUnreachable:
        if (!m_bInternetMode)
            return;
        // A status of 0 means the connection still works, so the user is only warned; any other
        // status takes the panel offline first.
        if (GetH323Status() == 0) {
            Warn(IDS_VIDEO_INTERNET_LOST, IDS_VIDEO_FAIL_NOT_REACHABLE);
        } else {
            DisconnectFromInternet();
            Warn(IDS_VIDEO_INTERNET_LOST, IDS_VIDEO_FAIL_NO_CALLS);
        }
        break;
    case kxvideo::kNotifyCallRequest: {
        const int nState = m_panel.GetCallStateId();
        // Outside Internet mode the request is followed only when the telephone line is idle,
        // because JUX2MakeH323Call will go online for it.
        if (!m_bInternetMode && nState != CH_STATE_WAITING_FOR_CALL && nState != CH_STATE_NONE)
            return;
        // The address text lies in the record at the offset its field at 4 gives.
        if (record.size() < 8)
            return;
        DWORD offset = 0;
        std::memcpy(&offset, record.data() + 4, 4);
        // The offset comes from the record itself and must fall inside it: in a 40-byte record 39
        // is the last one accepted. The loop below stops at the terminator, the record's end or
        // 255 characters.
        if (offset == 0 || offset >= record.size())
            return;
        std::string text;
        for (std::size_t i = offset; i < record.size() && record[i] != 0 && text.size() < 255; ++i)
            text += static_cast<char>(record[i]);
        CMsgAddress address;
        address.m_strAddress = text;
        // The network kind passes the text to the stack as it is, without splitting it as a phone
        // number. An empty text leads to the call dialog.
        address.m_dwKind = kKindNetwork;
        EnableVideoButtons(FALSE);
        JUX2MakeH323Call(&address);
        EnableVideoButtons(TRUE);
        break;
    }
    case kxvideo::kNotifyCalling:
        if (m_bInternetMode && m_hH323Call != 0)
            m_panel.SetStatusText(IDS_VIDEO_CALLING_ADDRESS);
        break;
    case kxvideo::kNotifyConnectionLost:
        if (!m_bInternetMode)
            return;
        EnableVideoButtons(FALSE);
        ShowVideoPhone(FALSE);
        m_panel.ShowHandsFree(FALSE);
        SetState(MARBEKVIDEO_LAUNCHED);
        {
            const std::string text =
                LoadText(IDS_VIDEO_CONNECTION_LOST) + "\n\n" + LoadText(IDS_VIDEO_CHECK_CONNECTION);
            m_panel.BringToFront();
            MessageBoxText(m_panel.GetPanelWnd(), text, IDS_APPLICATION_TITLE, MB_ICONWARNING);
        }
        // Both handles are cleared before disconnecting, so DeInitH323 returns early and makes no
        // hang-up or close call on the lost connection.
        m_hH323 = 0;
        m_hH323Call = 0;
        DisconnectFromInternet();
        EnableVideoButtons(TRUE);
        break;
    default:
        break;
    }
}
