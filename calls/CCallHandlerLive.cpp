// CCallHandler: the calls the user takes part in: hands-free on the computer, the handset, hold
// with hold audio, mute, call screening, flash, dialling and the move to the video phone. Each
// operation takes over what the call was doing, sets the line's audio mode and tells the panel.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "calls/CCallWatch.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVSpeakerphone.h"
#include "platform/win/WinApi.h"
#include "resources/module/CallIds.h"

namespace {

// The modes are combinations of the microphone and speaker flags; the handset mode has neither
// set.
constexpr DWORD kModeHandset = 0;
constexpr DWORD kModeSpeakerOnly = QRVAUDIO_SPEAKER;
constexpr DWORD kModeSpeakerphone = QRVAUDIO_MICROPHONE | QRVAUDIO_SPEAKER;
constexpr BYTE kHandsetInUse = 0x08; // bit 3 of the device status's third byte
constexpr int kCancel = 2;           // IDCANCEL

} // namespace

// A ring at most 6500 ms old makes the call incoming. A ring 3000 ms ago gives kIncoming; one 7000
// ms ago, or none, gives kOutgoing. A direction already set is kept.
void CCallHandler::SetDirectionIfNone()
{
    if (m_wCallDirection == kNoDirection)
        m_wCallDirection = IsRecentRing() ? kIncoming : kOutgoing;
}

// Stops the audio, fax and pager streams of the present call so that another operation can use the
// line. FALSE means that the handler went away meanwhile: the caller must return at once without
// using a member.
BOOL CCallHandler::TakeOverCall()
{
    if (IsIdle()) {
        if (m_pPanel)
            m_pPanel->StopRing();
        return TRUE;
    }
    // The old state's reactions to its stopped streams may neither start new ones nor hang up.
    // Where the call went meanwhile, the user's operation takes it from there.
    CCallWatch watch(*this);
    // InputFaxFile, for one, answers a request made under this flag without opening a stream. Both
    // flags must stay set until the last stream has stopped.
    m_bIgnoreStreamRequests = TRUE;
    m_bSuppressHangup = TRUE;
    // The four stops share one signature, so one loop can ask after each of them whether the
    // handler still lives.
    for (int (CCallHandler::*stop)(BOOL) :
         {&CCallHandler::StopAudioInput, &CCallHandler::StopAudioOutput,
          &CCallHandler::StopFaxInput, &CCallHandler::StopFaxOutput}) {
        (void)(this->*stop)(TRUE);
        // The flags are not reset on this path, as they belong to an object that no longer exists.
        if (!watch.HandlerLives())
            return FALSE;
    }
    (void)StopPaging();
    m_bIgnoreStreamRequests = FALSE;
    m_bSuppressHangup = FALSE;
    return TRUE;
}

// Both the registry value and the setting named by key must be nonzero; a missing value counts as
// 0, which leaves direct video off.
BOOL CCallHandler::IsVideoDirect(const char* key) const
{
    const CSettings& settings = m_host.GetSettings();
    const std::optional<DWORD> support =
        settings.GetRegistryLocalDWord("\\ControlPanel", "SupportDirectVideo");
    return support.value_or(0) != 0 && settings.GetConfigInt(key, 0) != 0;
}

// With begin FALSE it ends the hands-free call or hands it to the handset; with begin TRUE it
// answers, or takes over the call that is up. Returns kNoError also when there is nothing to
// change, and kUserCancel when the user cancels the video question.
int CCallHandler::GoHandsFree(BOOL begin, BOOL /*force*/)
{
    QRVLine* line = m_host.GetKexoraLine();
    if (!begin) {
        if (IsCurrentState(CH_STATE_ON_HOLD) && m_pPanel)
            m_pPanel->SetHoldSwitch(FALSE);
        if (!IsCurrentState(CH_STATE_HANDS_FREE))
            return kNoError;
        // With the handset off the hook the call goes on there, so the pickup switch is set
        // instead of hanging up.
        if (!m_bHandsetOffHook)
            GoHangup();
        else if (m_pPanel)
            m_pPanel->SetPickupSwitch(TRUE);
        return kNoError;
    }
    if (IsCurrentState(CH_STATE_HANDS_FREE))
        return kNoError;
    // The servers' clients can refuse. They are asked before the panel, the streams or the line
    // are touched, so a refusal leaves the call as it was.
    if (m_pServers && !m_pServers->NotifyClients(CCallServers::kNotifyHandsFree))
        return kFailure;
    if (!line)
        return kFailure;

    bool video = false;
    // The question is put only for a call that is still ringing: the line is on hook and the last
    // ring is recent.
    if (m_pPanel && m_pPanel->IsVideoAvailable() && line->IsOnHook() &&
        IsVideoDirect("EnableVPDirectAnswer") && IsRecentRing()) {
        // Auto-answer stays off until the next wait for a call begins.
        m_bAutoAnswerEnabled = FALSE;
        const int answer = m_pPanel->AskVideoAnswer();
        if (answer == kCancel) {
            // A cancelled question leaves the call unanswered, so auto-answer must be able to take
            // it again.
            m_bAutoAnswerEnabled = TRUE;
            return kUserCancel;
        }
        // The question may have stayed open after the ringing stopped. The ring is therefore
        // checked again, and without a recent one the call is answered without video.
        if (answer == CCallPanel::kVideoAnswer && IsRecentRing()) {
            video = true;
            if (m_pServers && m_pServers->HasOemServer())
                m_pServers->NotifyToPM(11);
        }
    }
    if (m_pPanel) {
        // GoPickup(FALSE) does not hang up while this flag is set, so clearing the pickup switch
        // cannot end the call that is being moved.
        m_bSwitchingHandset = TRUE;
        m_pPanel->SetPickupSwitch(FALSE);
        m_bSwitchingHandset = FALSE;
    }
    SetDirectionIfNone();
    if (!TakeOverCall())
        return kFailure;
    if (m_bCallScreening && m_host.TestModemCap400000())
        (void)line->SetAudioMode(kModeHandset);
    (void)line->SetAudioMode(kModeSpeakerphone);

    bool answered = true;
    // A line already off hook carries a call that is only changing its mode and must not be picked
    // up a second time.
    if (line->IsOnHook()) {
        const DWORD media = video ? 4 : 0;
        if (line->Pickup(media) != QRV_OK) {
            // Once more after what the line has queued meanwhile, if the call is still there.
            CCallWatch watch(*this);
            (void)WaitInCall(
                WaitScope::AllMessages, [] { return false; }, std::chrono::milliseconds(0));
            // Handling the queued messages may have ended the call or the handler; a second Pickup
            // would then act on the wrong call.
            if (!watch.GoesOn())
                return kFailure;
            answered = line->Pickup(media) == QRV_OK;
        }
    }
    if (!answered) {
        // After two failed attempts the call is hung up, unless the handset is off the hook and
        // either video was wanted or m_bHandsetAudio is not set; then the pickup switch is set.
        if (!m_bHandsetOffHook || (!video && m_bHandsetAudio))
            GoHangup();
        else if (m_pPanel)
            m_pPanel->SetPickupSwitch(TRUE);
        return kFailure;
    }
    if (m_pPanel) {
        m_pPanel->ClearStatusText();
        m_pPanel->SetDirectVideo(video ? TRUE : FALSE);
    }
    SwitchStates(CH_STATE_HANDS_FREE);
    PerformStateTransition();
    // The video answer comes last, when the line is up and the hands-free state is in force, which
    // GoVideoPhone requires.
    if (video && m_pPanel)
        (void)m_pPanel->AnswerVideoCall();
    return kNoError;
}

// Reached from a hands-free call that is off hook, and from no other state. Ending it hangs up; it
// does not return to hands-free.
int CCallHandler::GoVideoPhone(BOOL begin)
{
    if (!begin) {
        if (IsCurrentState(CH_STATE_ON_HOLD) && m_pPanel)
            m_pPanel->SetHoldSwitch(FALSE);
        if (IsCurrentState(CH_STATE_VIDEO_PHONE))
            GoHangup();
        return kNoError;
    }
    if (IsCurrentState(CH_STATE_VIDEO_PHONE))
        return kNoError;
    QRVLine* line = m_host.GetKexoraLine();
    if (!IsCurrentState(CH_STATE_HANDS_FREE) || !line || line->IsOnHook())
        return kFailure;
    (void)line->SetAudioMode(kModeHandset);
    SwitchStates(CH_STATE_VIDEO_PHONE);
    PerformStateTransition();
    return kNoError;
}

int CCallHandler::GoPickup(BOOL begin)
{
    if (!begin) {
        if (IsCurrentState(CH_STATE_ON_HOLD) && m_pPanel)
            m_pPanel->SetHoldSwitch(FALSE);
        // While GoHandsFree moves the call from the handset, the switch goes off without the call
        // ending.
        if (IsCurrentState(CH_STATE_PICKUP) && !m_bSwitchingHandset)
            GoHangup();
        return kNoError;
    }
    if (IsCurrentState(CH_STATE_PICKUP))
        return kNoError;
    if (m_pPanel) {
        m_bSwitchingHandset = TRUE;
        m_pPanel->SetHandsFreeSwitch(FALSE);
        m_bSwitchingHandset = FALSE;
    }
    SetDirectionIfNone();
    if (!TakeOverCall())
        return kFailure;
    if (QRVLine* line = m_host.GetKexoraLine()) {
        // Zeroed first, so a status that cannot be read counts as a handset not in use.
        BYTE status[4] = {};
        (void)line->GetDeviceStatus(status);
        // Screening plays the caller on the speaker with the microphone flag off, and gives way to
        // a handset in use: with 0x08 set in the third byte, the handset mode is chosen even when
        // screening is on.
        const bool screen = m_bCallScreening && (status[2] & kHandsetInUse) == 0;
        (void)line->SetAudioMode(screen ? kModeSpeakerOnly : kModeHandset);
    }
    if (m_pPanel) {
        m_pPanel->StopRing();
        m_pPanel->ClearStatusText();
    }
    SwitchStates(CH_STATE_PICKUP);
    PerformStateTransition();
    return kNoError;
}

// Puts a hands-free or handset call on hold, or returns it to whichever of the two it came from.
// Asking for the state already in force succeeds without doing anything.
int CCallHandler::GoHold(BOOL on)
{
    const BOOL held = IsCurrentState(CH_STATE_ON_HOLD);
    if (on == held)
        return kNoError;
    if (on && !IsCurrentState(CH_STATE_HANDS_FREE) && !IsCurrentState(CH_STATE_PICKUP))
        return kFailure;
    CCallWatch watch(*this);
    // Keeps the end of the hold audio, stopped here on purpose, from starting its repetition. It
    // must be reset before the next hold.
    m_bHoldRepeatSuppressed = TRUE;
    (void)StopAudioOutput(TRUE);
    // This test comes before the flag is reset, because a handler that is gone has no flag to
    // write to.
    if (!watch.HandlerLives())
        return kFailure;
    m_bHoldRepeatSuppressed = FALSE;
    if (!watch.GoesOn())
        return kFailure; // the call hung up or went elsewhere while the hold audio stopped

    QRVLine* line = m_host.GetKexoraLine();
    if (on) {
        // Read before SwitchStates below replaces the state; the way back from hold depends on it.
        m_nHoldReturnState =
            IsCurrentState(CH_STATE_HANDS_FREE) ? CH_STATE_HANDS_FREE : CH_STATE_PICKUP;
        // The microphone flag is off on hold either way; with screening on, the speaker stays on.
        if (line) {
            (void)line->SetAudioMode(kModeHandset);
            if (m_bCallScreening)
                (void)line->SetAudioMode(kModeSpeakerOnly);
        }
        const int play = GetLineSetting(LineIndex(), "HoldPlayAudio", 1);
        const int repeat = GetLineSetting(LineIndex(), "HoldRepeat", 1);
        // The timer drives OnHoldTick, which counts down to the next playing. It is started only
        // when audio is to be played and HoldRepeat is 2; the default of 1 starts none. A timer
        // already running is kept.
        if (play && repeat == 2 && m_nHoldTimer == 0)
            m_nHoldTimer = m_pClock->StartTick(*this, kHoldTimer);
        SwitchStates(CH_STATE_ON_HOLD);
    } else {
        // Any remembered value other than the pickup state leads back to hands-free.
        const WORD back =
            m_nHoldReturnState == CH_STATE_PICKUP ? CH_STATE_PICKUP : CH_STATE_HANDS_FREE;
        // Back on the speakerphone the microphone comes on again unless muted; back on the
        // handset the line takes the handset's mode, not the speakerphone's.
        if (line) {
            if (back == CH_STATE_HANDS_FREE)
                (void)line->SetAudioMode(m_bMuted ? kModeSpeakerOnly : kModeSpeakerphone);
            else
                (void)line->SetAudioMode(m_bCallScreening ? kModeSpeakerOnly : kModeHandset);
        }
        SwitchStates(back);
        KillHoldTimer();
    }
    PerformStateTransition();
    m_bOnHold = on;
    return kNoError;
}

// Works in the hands-free and pickup states alone, so a held call keeps its mute setting and
// GoHold applies it on the way back to the speakerphone.
int CCallHandler::SetMute(BOOL mute)
{
    QRVLine* line = m_host.GetKexoraLine();
    if (!line || (!IsCurrentState(CH_STATE_HANDS_FREE) && !IsCurrentState(CH_STATE_PICKUP)))
        return kFailure;
    DWORD mode = 0;
    (void)line->GetAudioMode(&mode);
    // Only the microphone flag is changed in the mode read from the line. Muting microphone plus
    // speaker leaves the speaker, so the user still hears the other side.
    DWORD wanted = mode;
    if (mute)
        wanted &= ~QRVAUDIO_MICROPHONE;
    else if (!m_bOnHold)
        wanted |= QRVAUDIO_MICROPHONE;
    DWORD readBack = mode;
    // A refused change still counts as done if the line, read back, has the wanted mode. m_bMuted
    // changes only on success and so stays in step with the line.
    if (wanted == mode || line->SetAudioMode(wanted) == QRV_OK ||
        (line->GetAudioMode(&readBack) == QRV_OK && readBack == wanted)) {
        m_bMuted = mute;
        return kNoError;
    }
    return kFailure;
}

// The choice is kept even without a call, for GoPickup and GoHold to apply later. FALSE means that
// it was not taken over and the old one stands.
BOOL CCallHandler::SetCallScreening(BOOL on)
{
    if (IsFaxOrPagerCall())
        return FALSE;
    QRVLine* line = m_host.GetKexoraLine();
    // A hands-free call uses the speaker anyway, so there only the flag changes and the line is
    // left alone.
    if (line && !IsIdle() && !IsCurrentState(CH_STATE_HANDS_FREE)) {
        BYTE status[4] = {};
        (void)line->GetDeviceStatus(status);
        // A handset in use keeps its audio; switching the speaker would interfere with the
        // conversation on it.
        if (!(IsCurrentState(CH_STATE_PICKUP) && (status[2] & kHandsetInUse) != 0)) {
            DWORD mode = 0;
            (void)line->GetAudioMode(&mode);
            const DWORD wanted = on ? (mode | QRVAUDIO_SPEAKER) : (mode & ~QRVAUDIO_SPEAKER);
            DWORD readBack = mode;
            if (wanted != mode && line->SetAudioMode(wanted) != QRV_OK &&
                (line->GetAudioMode(&readBack) != QRV_OK || readBack != wanted))
                return FALSE;
        }
    }
    m_bCallScreening = on;
    return TRUE;
}

int CCallHandler::Flash()
{
    QRVLine* line = m_host.GetKexoraLine();
    if (IsIdle() || !line || line->Flash() != QRV_OK)
        return kFailure;
    if (m_pServers && m_pServers->HasOemServer()) {
        m_pServers->SetIRStatus(CCallServers::kIROffHook);
        m_pServers->DisplayIRInformation();
    }
    return kNoError;
}

// Sends digits on the line as it is: it places no call and changes no state, and it sets the
// direction only if none is known.
int CCallHandler::DialDigits(const std::string& digits)
{
    QRVLine* line = m_host.GetKexoraLine();
    if (!line || line->GenerateDigits(digits) != QRV_OK)
        return -1;
    if (m_wCallDirection == kNoDirection)
        m_wCallDirection = kOutgoing;
    return 0;
}

// Returns 0 when the call was placed, -1 when it failed and -2 when the user cancelled the video
// question.
int CCallHandler::Dial(const std::string& number, BOOL video, BOOL noPrompt)
{
    QRVLine* line = m_host.GetKexoraLine();
    std::string dialable = number;
    std::string displayable = number;
    // A translation that fails or yields nothing must not stop the call: the number is then
    // dialled as it was given.
    if (!m_host.TranslateDialableAddress(number, dialable) || dialable.empty())
        dialable = number;
    (void)m_host.TranslateDisplayableAddress(number, displayable);
    // The switch goes on before the call exists, so each way out that fails or cancels has to turn
    // it off again.
    if (m_pPanel)
        m_pPanel->SetHandsFreeSwitch(TRUE);
    if (!noPrompt && !video && m_pPanel && m_pPanel->IsVideoAvailable() &&
        IsVideoDirect("EnableVPDirectDial")) {
        const int answer = m_pPanel->AskVideoDial();
        if (answer == kCancel) {
            m_pPanel->SetHandsFreeSwitch(FALSE);
            m_pPanel->ClearDialString();
            return -2;
        }
        if (answer == CCallPanel::kVideoDial)
            video = TRUE;
    }
    if (m_pPanel)
        m_pPanel->SetDirectVideo(video);
    // MakeCall is reached only when the line exists and has taken the speakerphone mode; the state
    // changes only after the call was accepted.
    if (!line || line->SetAudioMode(kModeSpeakerphone) != QRV_OK ||
        line->MakeCall(dialable, number, displayable, video ? 4 : 0, 0) != QRV_OK) {
        if (m_pPanel)
            m_pPanel->SetHandsFreeSwitch(FALSE);
        return -1;
    }
    if (m_wCallDirection == kNoDirection)
        m_wCallDirection = kOutgoing;
    SwitchStates(CH_STATE_HANDS_FREE);
    PerformStateTransition();
    if (video && m_pPanel && !m_pPanel->MakeVideoCall(number)) {
        m_pPanel->SetHandsFreeSwitch(FALSE);
        return -1;
    }
    return 0;
}

// Takes over the block passed in the message: its texts are copied out and the block is freed
// here, so the sender must not use it again.
void CCallHandler::OnDialRequest(LPARAM block)
{
    if (m_pPanel)
        m_pPanel->EndAutoRedial();
    const std::vector<BYTE>* bytes = QRVBlock::Lock(static_cast<WPARAM>(block));
    if (!bytes)
        return;
    auto field = [&](std::size_t offset, std::size_t size) {
        return QRVBlock::ReadText(*bytes, offset, size);
    };
    const std::string destination =
        field(QRVBlock::kDialDestinationOffset, QRVBlock::kDialAppNameOffset);
    const std::string called =
        field(QRVBlock::kDialCalledPartyOffset,
              QRVBlock::kDialCommentOffset - QRVBlock::kDialCalledPartyOffset);
    // The bytes belong to the block and must not be read after this; the strings above are copies.
    QRVBlock::Free(static_cast<WPARAM>(block));
    std::string number = destination;
    std::string shown = destination;
    // A destination starting with '+' is translated here for dialling and for showing; any other
    // goes to Dial unchanged.
    if (!destination.empty() && destination.front() == '+') {
        (void)m_host.TranslateDialableAddress(destination, number);
        (void)m_host.TranslateDisplayableAddress(destination, shown);
    }
    // Set before dialling, because ReportCallError names the other side of an outgoing call from
    // what the host holds.
    m_host.SetDialedNumber(destination, called);
    if (m_pPanel)
        m_pPanel->SetCallerId(called, shown);
    // The panel comes forward and the line's ownership is claimed only for a call that was placed.
    if (Dial(number, FALSE, FALSE) == 0) {
        if (m_pPanel)
            m_pPanel->BringToFront();
        m_host.SetLineOwnerKexora(TRUE);
    }
}

// Calling it again while the speakerphone runs changes nothing. After a failed start no object is
// kept, so a later call can try again.
void CCallHandler::StartSpeakerphone()
{
    if (m_pSpeakerphone)
        return;
    m_pSpeakerphone = QRVSpeakerphone::New(m_host.GetKexoraLine());
    // A stream that could not be created counts as a general failure, so the missing sound device
    // is shown only when Start itself reports it.
    const LONG started = m_pSpeakerphone ? m_pSpeakerphone->Start(GetSafeHwnd()) : QRVERR_FAILED;
    if (started == QRV_OK)
        return;
    m_pSpeakerphone.reset();
    if (started == QRVERR_NO_DEVICE)
        ShowNoSoundDevice();
}

void CCallHandler::ShowNoSoundDevice()
{
    if (m_pPanel)
        m_pPanel->SetStatusTextId(IDS_NO_SOUND_DEVICE);
}

void CCallHandler::StopSpeakerphone()
{
    if (!m_pSpeakerphone)
        return;
    // Deleted before it reports: its stopped message then names no stream and changes nothing.
    m_pSpeakerphone.reset();
}

// Clears what one call's hold and mute left behind, which GoHold and SetMute would otherwise apply
// to the next call. m_bCallScreening is kept, as it is the user's choice beyond one call.
void CCallHandler::ResetCallSwitches()
{
    m_bOnHold = FALSE;
    m_bMuted = FALSE;
    m_bHoldRepeatSuppressed = FALSE;
    if (QRVLine* line = m_host.GetKexoraLine())
        (void)line->SetAudioMode(kModeHandset);
}
