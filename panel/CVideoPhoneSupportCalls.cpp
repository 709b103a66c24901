// The video state and the calls over the telephone line: starting, answering and ending the
// video part of a call, the overlay-video key, and the stack's notifications.
#include "calls/CCallState.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/win/Wait.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/MessageBeep.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/MessageBox.h"

#include <cstring>

namespace {

// How long a video ring stays announced.
constexpr std::int64_t kVideoRingSeconds = 7;
// How long EndMarbekVideo waits for the first-generation stack to stop.
constexpr auto kStopDeadline = std::chrono::seconds(20);

// A 32-bit field of a stack record; nothing when the record is too short for it.
std::optional<DWORD> field(std::span<const BYTE> record, std::size_t offset)
{
    // The length check comes before the copy, so a short record gives nothing instead of a read
    // past its end. A field at offset 20 needs a record of at least 24 bytes.
    if (record.size() < offset + 4)
        return std::nullopt;
    DWORD value = 0;
    // Copying byte by byte avoids any demand on the alignment of the record.
    std::memcpy(&value, record.data() + offset, 4);
    return value;
}

} // namespace

// Every state except idle and launched counts as a call, so a stack that is still launching or
// stopping also blocks a new start or answer.
BOOL CVideoPhoneSupport::HasVideoCall() const
{
    return m_KXCVideoState != MARBEKVIDEO_IDLE && m_KXCVideoState != MARBEKVIDEO_LAUNCHED ? TRUE
                                                                                          : FALSE;
}

void CVideoPhoneSupport::SetState(VideoState state)
{
    m_KXCVideoState = state;
}

// Starts video on the telephone line. It needs a voice call already up or direct video. Platform 1
// only gets a launch request here and continues in OnJUXCallback; platform 2 places the call at
// once. The two stacks report success in opposite ways: m_jux returns nonzero, m_jux2 returns 0.
BOOL CVideoPhoneSupport::MakeH324Call(const std::string& number)
{
    if (m_bVideoFailed)
        return FALSE;
    const bool bCallUp = m_bIsKXCVoiceCall || m_bDirectVideo;
    if (m_nVideoPlatform == 1 && m_hKXC != 0 && bCallUp && !HasVideoCall()) {
        // The launch notice reads this flag to know that it must start video rather than just stay
        // launched.
        m_bOriginatePending = TRUE;
        if (m_jux.Launch() == 0)
            return FALSE;
        SetState(MARBEKVIDEO_LAUNCHING);
        return TRUE;
    }
    if (m_nVideoPlatform == 2 && m_hH324 != 0 && bCallUp && !HasVideoCall()) {
        m_bOriginatePending = TRUE;
        ShowVideoPhone(TRUE);
        DWORD hCall = 0;
        // Only direct video dials a number. On top of an existing voice call the address stays
        // empty.
        const std::string address = m_bDirectVideo ? number : std::string();
        // Success takes both a result of 0 and a nonzero handle, because 0 stands for "no call" in
        // m_hH324Call.
        if (m_jux2.MakeCallEx(m_hH324, address, {}, {}, {}, {}, kxvideo::kAddressTelephone,
                              kxvideo::kMediaAudioVideo, hCall, 3) == 0 &&
            hCall != 0) {
            m_hH324Call = hCall;
            SetState(MARBEKVIDEO_ORIGINATING);
            return TRUE;
        }
    }
    // Takes back the ShowVideoPhone(TRUE) above when the stack did not place the call.
    ShowVideoPhone(FALSE);
    return FALSE;
}

// Accepts video on the telephone line. On platform 2 the caller must first store the offered call
// in m_hH324Call, as OnH324Offer does; on platform 1 the answer itself waits for the launch
// notice.
BOOL CVideoPhoneSupport::AnswerH324Call()
{
    const bool bCallUp = m_bIsKXCVoiceCall || m_bDirectVideo;
    if (m_nVideoPlatform == 1 && m_hKXC != 0 && bCallUp && !HasVideoCall()) {
        m_bAnswerPending = TRUE;
        if (m_jux.Launch() == 0)
            return FALSE;
        // Further rings of the call being answered must not raise the question again.
        m_bKXCIgnoreRings = TRUE;
        SetState(MARBEKVIDEO_LAUNCHING);
        return TRUE;
    }
    if (m_nVideoPlatform == 2 && m_hH324 != 0 && m_hH324Call != 0 && bCallUp && !HasVideoCall()) {
        m_bAnswerPending = TRUE;
        if (m_jux2.AnswerCall(m_hH324Call, kxvideo::kAnswerAccept) == 0) {
            m_bKXCIgnoreRings = TRUE;
            SetState(MARBEKVIDEO_ANSWERING);
            ShowVideoPhone(TRUE);
            return TRUE;
        }
        // A call that could not be accepted is forgotten, since a handle left here would make
        // OnJUX2Callback decline every later offer.
        m_hH324Call = 0;
    }
    return FALSE;
}

// Ends running video. Platform 1 only asks for the stop and stays in the stopping state until the
// stack's notice; platform 2 is back in the launched state on return. While launching or stopping
// there is nothing to hang up and the result is FALSE.
BOOL CVideoPhoneSupport::HangupH324Call()
{
    const bool bRunning = m_KXCVideoState == MARBEKVIDEO_STARTED ||
                          m_KXCVideoState == MARBEKVIDEO_ORIGINATING ||
                          m_KXCVideoState == MARBEKVIDEO_ANSWERING;
    if (m_nVideoPlatform == 1 && m_hKXC != 0 && bRunning) {
        ShowVideoMode(FALSE);
        if (m_jux.StopVideo() == 0)
            return FALSE;
        SetState(MARBEKVIDEO_STOPPING);
        return TRUE;
    }
    if (m_nVideoPlatform == 2 && m_hH324 != 0 && m_hH324Call != 0 && bRunning) {
        ShowVideoMode(FALSE);
        if (m_jux2.EndCall(m_hH324Call) != 0)
            return FALSE;
        // The handle is dropped only after EndCall has succeeded, so a failed hang-up can be tried
        // again.
        m_hH324Call = 0;
        ShowVideoPhone(FALSE);
        SetState(MARBEKVIDEO_LAUNCHED);
        // The line goes back to being a voice call, except under direct video, where
        // SetVoiceCallState(TRUE) changes nothing.
        SetVoiceCallState(TRUE);
        m_panel.SetMute(m_panel.IsMuted());
        return TRUE;
    }
    return FALSE;
}

// Brings up the video part without a call. No pending flag is set here, so on platform 1 the
// launch notice does not start or answer video on this method's account.
BOOL CVideoPhoneSupport::LaunchMarbekVideo()
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0 && !HasVideoCall()) {
        if (m_jux.Launch() == 0)
            return FALSE;
        SetState(MARBEKVIDEO_LAUNCHING);
        return TRUE;
    }
    if (m_nVideoPlatform == 2) {
        ShowVideoPhone(TRUE);
        return TRUE;
    }
    return FALSE;
}

// Shuts video down on platform 1 and returns only once the stack has stopped or the deadline has
// passed. Whatever the stack did, the state ends as idle with all pending flags and direct video
// cleared.
BOOL CVideoPhoneSupport::EndMarbekVideo()
{
    if (m_nVideoPlatform != 1 || m_hKXC == 0)
        return FALSE;
    HangupH324Call();
    if (m_KXCVideoState != MARBEKVIDEO_LAUNCHED && m_KXCVideoState != MARBEKVIDEO_IDLE) {
        // The wait lets messages in, so the panel is disabled to keep the user from starting
        // something else meanwhile.
        m_panel.EnablePanel(FALSE);
        // The stack's stop notice arrives as a message; a stack that never sends it is given up
        // on at the deadline.
        kx::WaitUntil(
            [this] {
                return m_KXCVideoState == MARBEKVIDEO_LAUNCHED ||
                       m_KXCVideoState == MARBEKVIDEO_IDLE;
            },
            kStopDeadline);
        m_panel.EnablePanel(TRUE);
    }
    m_bAnswerPending = m_bOriginatePending = m_bKXCIgnoreRings = FALSE;
    // Set without looking at the outcome of the wait, so a stack that never answered cannot leave
    // the panel stuck in a stopping state.
    SetState(MARBEKVIDEO_IDLE);
    m_bDirectVideo = FALSE;
    ShowVideoMode(FALSE);
    return TRUE;
}

// Tells the stack whether a voice call is up and keeps m_bIsKXCVoiceCall in step, which
// MakeH324Call and AnswerH324Call require. Direct video is not a voice call, so activating is then
// skipped, yet the result is still TRUE.
BOOL CVideoPhoneSupport::SetVoiceCallState(BOOL bActive)
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        if (!bActive) {
            // Video must end before the line is reported inactive: the stop notice handled during
            // the wait calls this method with TRUE, and the lines below then have the last word.
            EndMarbekVideo();
            m_kxc.SetVoiceCallState(m_hKXC, 0);
            m_bIsKXCVoiceCall = FALSE;
        } else if (!m_bDirectVideo) {
            m_kxc.SetVoiceCallState(m_hKXC, 1);
            m_bIsKXCVoiceCall = TRUE;
        }
        return TRUE;
    }
    if (m_nVideoPlatform == 2 && !m_bVideoFailed && m_hH324 != 0) {
        if (!bActive) {
            // The same order matters here, because a successful HangupH324Call itself reports the
            // voice call as active again.
            HangupH324Call();
            m_jux2.CommCtl(m_hH324, kxvideo::kVoiceCallInactive);
            m_bIsKXCVoiceCall = FALSE;
        } else if (!m_bDirectVideo) {
            m_jux2.CommCtl(m_hH324, kxvideo::kVoiceCallActive);
            m_bIsKXCVoiceCall = TRUE;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CVideoPhoneSupport::SetDirectVideo(BOOL bDirect)
{
    m_bDirectVideo = bDirect;
    return TRUE;
}

// Running video on platform 1 keeps its keys, and the stack's stop notice turns them off later. In
// the other cases the panel's video handler is ended now.
void CVideoPhoneSupport::EndVideoCall()
{
    const bool bRunning = m_KXCVideoState == MARBEKVIDEO_STARTED ||
                          m_KXCVideoState == MARBEKVIDEO_ORIGINATING ||
                          m_KXCVideoState == MARBEKVIDEO_ANSWERING;
    if (m_nVideoPlatform == 1 && bRunning) {
        ShowVideoMode(TRUE);
        return;
    }
    m_panel.EndCallHandlerVideo();
    ShowVideoMode(FALSE);
}

// Forgets an earlier answer or refusal once the rings have paused. With the last ring at 100, a
// ring at 107 still belongs to it and one at 108 counts as new. Each ring moves the time forward,
// so steady ringing never expires.
void CVideoPhoneSupport::NoteVideoRing()
{
    const std::int64_t now = m_clock();
    if (now > m_tmLastVideoRing + kVideoRingSeconds)
        m_bKXCIgnoreRings = FALSE;
    m_tmLastVideoRing = now;
}

// The key toggles video. On the telephone line it starts, answers or ends the video part of a
// call; in Internet mode it switches the running call between audio and video. Direct video is
// left alone in both, since it has no voice call to fall back to.
void CVideoPhoneSupport::OnOverlayVideo()
{
    if (m_bVideoFailed) {
        Warn(IDS_VIDEO_NOT_AVAILABLE, IDS_VIDEO_NO_STACK);
        return;
    }
    m_panel.NotifyToPM(11);
    if (m_nVideoPlatform != 1 && m_nVideoPlatform != 2)
        return;
    if (!m_bInternetMode) {
        const int nCallState = m_panel.GetCallStateId();
        if (nCallState == CH_STATE_WAITING_FOR_CALL || nCallState == CH_STATE_NONE ||
            m_bDirectVideo)
            return;
        const auto ringPendingAnswerOrCall = [this] {
            // The flag is otherwise cleared by a later ring, which may never come, so its age is
            // checked here too. A flag still set means a recent video ring, and the key then
            // answers it instead of calling.
            if (m_bKXCIgnoreRings && m_clock() > m_tmLastVideoRing + kVideoRingSeconds)
                m_bKXCIgnoreRings = FALSE;
            if (m_bKXCIgnoreRings)
                AnswerH324Call();
            else
                MakeH324Call({});
        };
        switch (m_KXCVideoState) {
        case MARBEKVIDEO_STARTED:
            HangupH324Call();
            break;
        case MARBEKVIDEO_ORIGINATING:
        case MARBEKVIDEO_ANSWERING:
            if (m_nVideoPlatform == 2) {
                HangupH324Call();
            } else if (m_hKXC != 0) {
                if (m_jux.StopVideo() != 0)
                    SetState(MARBEKVIDEO_STOPPING);
                ShowVideoMode(FALSE);
            }
            break;
        case MARBEKVIDEO_IDLE:
        case MARBEKVIDEO_LAUNCHED:
            ringPendingAnswerOrCall();
            break;
        // While launching or stopping the key does nothing; the stack's notice has to settle the
        // state first.
        default:
            break;
        }
        return;
    }
    if (IsInternetCallActive() && !m_bDirectVideo)
        ChangeH323MediaType(m_nH323MediaType == kxvideo::kMediaAudioVideo
                                ? kxvideo::kMediaAudio
                                : kxvideo::kMediaAudioVideo);
}

void CVideoPhoneSupport::ShowVideoMode(BOOL bOn)
{
    m_panel.ShowVideoKeys(bOn);
}

void CVideoPhoneSupport::EnableVideoButtons(BOOL bEnable)
{
    m_panel.EnableCallKey(bEnable);
}

// Gives the telephone call precedence over the Internet call. A call handle counts only while its
// stack handle is set too, and 0 means no call.
DWORD CVideoPhoneSupport::GetActiveCallHandle() const
{
    if (m_hH324 != 0 && m_hH324Call != 0)
        return m_hH324Call;
    if (m_hH323 != 0 && m_hH323Call != 0)
        return m_hH323Call;
    return 0;
}

// Asks the user about a video ring on platform 1.
LRESULT CVideoPhoneSupport::OnKXCCallback(WPARAM /*wParam*/, LPARAM lParam)
{
    if (m_hKXC == 0 || lParam != kxvideo::kKxcVideoRing)
        return 0;
    // Noted before the test below, so that an expired flag is cleared and a new ring does raise
    // the question.
    NoteVideoRing();
    if (HasVideoCall() || m_bKXCIgnoreRings)
        return 0;
    if (auto* window = dynamic_cast<CWidgetWnd*>(m_panel.GetPanelWnd());
        window && window->GetWidget())
        window->GetWidget()->setFocus();
    // Set before the question opens, so rings arriving while it is on screen stop at the test
    // above. After a "no" it stays set, which keeps the same series of rings quiet while the
    // overlay key can still answer.
    m_bKXCIgnoreRings = TRUE;
    m_panel.BringToFront();
    if (MessageBoxId(m_panel.GetPanelWnd(), IDS_VIDEO_RING_QUESTION, IDS_APPLICATION_TITLE,
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
        AnswerH324Call();
    return 0;
}

// Carries on what MakeH324Call, AnswerH324Call and HangupH324Call began on platform 1: their
// requests only start an operation, and the notices here move the state on.
LRESULT CVideoPhoneSupport::OnJUXCallback(WPARAM wParam, LPARAM /*lParam*/)
{
    if (m_hKXC == 0)
        return 0;
    // Taken before any SetState, because the stop case must know whether the stop had been asked
    // for.
    const int nPrevious = m_KXCVideoState;
    switch (wParam) {
    case kxvideo::kJuxLaunched:
        SetState(MARBEKVIDEO_LAUNCHED);
        // An answer takes precedence over an outgoing start when both flags are set.
        if (m_bAnswerPending) {
            if (m_jux.AnswerVideo() != 0) {
                SetState(MARBEKVIDEO_ANSWERING);
                ShowVideoMode(TRUE);
            }
        } else if (m_bOriginatePending) {
            if (m_jux.StartVideo() != 0) {
                SetState(MARBEKVIDEO_ORIGINATING);
                ShowVideoMode(TRUE);
            }
            m_bAnswerPending = m_bOriginatePending = FALSE;
        }
        break;
    case kxvideo::kJuxLaunchFailed:
        SetState(MARBEKVIDEO_IDLE);
        ShowVideoMode(FALSE);
        m_bAnswerPending = m_bOriginatePending = m_bKXCIgnoreRings = FALSE;
        m_panel.NotifyToPM(10);
        break;
    case kxvideo::kJuxStarted:
        // A start notice can arrive after the stop was requested. Keeping the stopping state then
        // preserves the fact that this side asked for the stop.
        if (m_KXCVideoState != MARBEKVIDEO_STOPPING)
            SetState(MARBEKVIDEO_STARTED);
        ShowVideoMode(TRUE);
        ApplyStoredLevels();
        if (m_panel.IsMuted())
            MuteMarbekAudio(TRUE);
        break;
    case kxvideo::kJuxStartFailed:
    case kxvideo::kJuxStopped: {
        const bool bStopped = wParam == kxvideo::kJuxStopped;
        // The launched state also ends the wait in EndMarbekVideo.
        SetState(MARBEKVIDEO_LAUNCHED);
        ShowVideoMode(FALSE);
        SetVoiceCallState(TRUE);
        // A call that was a video call from its start ends with its video.
        if (m_bDirectVideo && nPrevious != MARBEKVIDEO_STOPPING)
            m_panel.OnHandsFree();
        // Only a real stop lets rings ask again and restores the mute state; a failed start leaves
        // the ring flag as it was.
        if (bStopped) {
            m_bKXCIgnoreRings = FALSE;
            if (!m_bDirectVideo)
                m_panel.SetMute(m_panel.IsMuted());
        }
        m_panel.NotifyToPM(10);
        m_bAnswerPending = m_bOriginatePending = FALSE;
        break;
    }
    default:
        break;
    }
    return 0;
}

// The stack calls a plain function, so the object travels in the context pointer. A null record
// becomes an empty span, from which field() returns nothing.
void CVideoPhoneSupport::JUX2Callback(DWORD code, DWORD param, const BYTE* record, std::size_t size,
                                      void* context)
{
    if (auto* self = static_cast<CVideoPhoneSupport*>(context))
        self->OnJUX2Callback(
            code, param, record ? std::span<const BYTE>(record, size) : std::span<const BYTE>());
}

// Reads the stack's notice by the low 16 bits of the code and passes it to the telephone or
// Internet handler by comparing handles. Records too short for their fields are dropped before
// anything changes.
void CVideoPhoneSupport::OnJUX2Callback(DWORD code, DWORD param, std::span<const BYTE> record)
{
    switch (static_cast<WORD>(code)) {
    case kxvideo::kNotifyOffer: {
        const auto offered = field(record, 4);
        const auto media = field(record, 8);
        const auto stack = field(record, 16);
        const auto call = field(record, 20);
        if (!offered || !media || !stack || !call)
            return; // a record cut short names no call to answer
        // The tests for nonzero keep a stack handle of 0 in the record from matching a stack that
        // is not open.
        const bool bKnownStack =
            (m_hH324 != 0 && *stack == m_hH324) || (m_hH323 != 0 && *stack == m_hH323);
        // A telephone call already held or an unknown stack means a decline, but a call handle of
        // 0 leaves nothing to decline.
        if (*call == 0 || m_hH324Call != 0 || !bKnownStack) {
            if (*call != 0)
                m_jux2.AnswerCall(*call, kxvideo::kAnswerDecline);
            return;
        }
        // The call key is off while the offer is handled, as a question may stay open for a long
        // time.
        EnableVideoButtons(FALSE);
        if (m_hH324 != 0 && *stack == m_hH324) {
            OnH324Offer(*offered != 0, *call);
        } else {
            // The caller ID ends at its terminator, at 255 characters or at the record's end.
            std::string caller;
            // The text starts right after the call field, so a record of exactly 24 bytes gives an
            // empty caller.
            for (std::size_t i = 24; i < record.size() && caller.size() < 255 && record[i] != 0;
                 ++i)
                caller += static_cast<char>(record[i]);
            OnH323Offer(*offered != 0, static_cast<int>(*media), *call, caller);
        }
        EnableVideoButtons(TRUE);
        break;
    }
    case kxvideo::kNotifyConnected: {
        const auto call = field(record, 4);
        const auto media = field(record, 8);
        if (!call || !media)
            return;
        EnableVideoButtons(FALSE);
        if (m_hH323Call != 0 && *call == m_hH323Call) {
            OnH323Connected(static_cast<int>(*media));
        } else if (m_hH324Call != 0 && *call == m_hH324Call) {
            ShowVideoMode(TRUE);
        } else {
            // The notice is for neither known call, so the key is restored and the state stays
            // untouched.
            EnableVideoButtons(TRUE);
            return;
        }
        MuteMarbekAudio(m_panel.IsMuted());
        SetState(MARBEKVIDEO_STARTED);
        EnableVideoButtons(TRUE);
        m_panel.UpdateCallDuration();
        m_panel.SetStatusText(0);
        break;
    }
    case kxvideo::kNotifyEnded: {
        const auto call = field(record, 4);
        const auto media = field(record, 8);
        const auto reason = field(record, 12);
        if (!call || !media || !reason)
            return;
        EnableVideoButtons(FALSE);
        if (m_hH323Call != 0 && *call == m_hH323Call)
            OnH323Ended(static_cast<int>(*media), *reason);
        else if (m_hH324Call != 0 && *call == m_hH324Call)
            OnH324Ended();
        EnableVideoButtons(TRUE);
        break;
    }
    case kxvideo::kNotifySpeakerVolume:
    case kxvideo::kNotifyMicrophoneGain:
        if (m_KXCVideoState == MARBEKVIDEO_STARTED) {
            // The level is in the upper 16 bits, 0 to 65535. Full scale gives 100.5, cut to 100;
            // 32768 gives about 50.25, cut to 50.
            const DWORD percent = static_cast<DWORD>((param >> 16) * 100.5 / 65535);
            StoreLevel(static_cast<WORD>(code) == kxvideo::kNotifySpeakerVolume
                           ? "VideoSpeakerVolume"
                           : "VideoMicrophoneGain",
                       percent, 2);
        }
        break;
    case kxvideo::kNotifyMute:
        if (m_KXCVideoState == MARBEKVIDEO_STARTED)
            m_panel.ShowMute(param == kxvideo::kMuted ? TRUE : FALSE);
        break;
    case kxvideo::kNotifyInternetUnreachable:
    case kxvideo::kNotifyCallRequest:
    case kxvideo::kNotifyCalling:
    case kxvideo::kNotifyConnectionLost:
        OnInternetNotice(static_cast<WORD>(code), record);
        break;
    default:
        break;
    }
}

// Handles a telephone video offer or its withdrawal. The handle is stored only after a "yes", so
// while the question is open m_hH324Call is still 0 and a withdrawal gets past the check in
// OnJUX2Callback.
void CVideoPhoneSupport::OnH324Offer(BOOL bOffered, DWORD call)
{
    if (!bOffered) {
        if (m_panel.IsForegroundQuestionShown())
            m_panel.CancelForegroundQuestion();
        return;
    }
    NoteVideoRing();
    if (HasVideoCall() || m_bKXCIgnoreRings) {
        m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
        return;
    }
    // Set before the question, so repeated offers are declined above instead of stacking up
    // questions.
    m_bKXCIgnoreRings = TRUE;
    MessageBeep(MB_ICONQUESTION);
    switch (m_panel.RunForegroundQuestion(LoadText(IDS_VIDEO_RING_QUESTION))) {
    case IDYES:
        m_hH324Call = call;
        if (!AnswerH324Call()) {
            MessageBoxId(m_panel.GetPanelWnd(), IDS_VIDEO_CALL_FAILED, 0, MB_ICONWARNING);
            m_hH324Call = 0;
        }
        break;
    // A cancelled question sends the stack no answer, unlike the default case, which declines.
    case IDCANCEL:
        m_hH324Call = 0;
        break;
    default:
        m_jux2.AnswerCall(call, kxvideo::kAnswerDecline);
        break;
    }
}

// Cleans up after the other side or the stack ended the telephone video call. A call that began as
// voice goes on as voice, while direct video releases the hands-free line.
void CVideoPhoneSupport::OnH324Ended()
{
    m_hH324Call = 0;
    ShowVideoMode(FALSE);
    ShowVideoPhone(FALSE);
    SetState(MARBEKVIDEO_LAUNCHED);
    if (!m_bDirectVideo) {
        SetVoiceCallState(TRUE);
        m_panel.SetMute(m_panel.IsMuted());
    } else {
        m_panel.SetHandsFree(FALSE);
    }
    m_panel.NotifyToPM(10);
    m_bAnswerPending = m_bOriginatePending = m_bKXCIgnoreRings = FALSE;
}

int CVideoPhoneSupport::VideoDialPrompt()
{
    return m_panel.RunVideoDialPrompt();
}

int CVideoPhoneSupport::VideoAnswerPrompt()
{
    return m_panel.RunVideoAnswerPrompt();
}
