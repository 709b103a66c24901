// CCallPanel: what the call handler asks of the phone panel.
//
// The panel shows the call (caller ID, status line, line, fax and call indicators, its switches)
// and owns the user's side of it (automatic redial, single-digit dialling, the audio route of its
// playback). The call handler lives below the panel, so it reaches it only through this
// interface: the panel implements it and start-up hands it to the call handler
// (CCallHandler::SetPanel). Until then, and after the panel is gone, the call handler tells
// nobody. Every operation is a request; none of them calls back into the call handler.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

struct ADDR_RECORD;

class CCallPanel
{
public:
    // Where the panel's own playback runs (SetAudioDevice).
    enum class AudioDevice
    {
        SoundCard = 1,
        TelephoneDevice = 2,
    };

    virtual ~CCallPanel() = default;

    // Caller-ID display and status line.
    virtual void SetCallerId(const std::string& name, const std::string& number) = 0;
    // The name the caller display shows for the current call (it may come from the phone book).
    virtual std::string GetCallerIdName() const = 0;
    virtual void ClearCallerId() = 0;
    virtual void ClearStatusText() = 0;
    // The panel's error report: the status line shows it and the error log keeps it.
    virtual void ReportError(const std::string& text) = 0;
    // The status line's text from a string id of the resource module; 0 empties it.
    virtual void SetStatusTextId(UINT id) = 0;
    // The phone-book person record of the current caller's address; FALSE when the caller is
    // not known or the address holds none.
    virtual BOOL GetCallerPersonRecord(ADDR_RECORD& record) const = 0;
    // The local number of the line (1-4) in the local-number display.
    virtual void ShowLocalNumber(int line) = 0;
    // Redraws the status line for the state the call handler is in now.
    virtual void RefreshStatus() = 0;
    virtual void BringToFront() = 0;

    // Line, fax and call indicators.
    virtual void ShowLineState(BOOL inUse) = 0;
    virtual void ShowFaxStatus(UINT statusId) = 0;
    virtual void ShowFaxPageNumber(int page) = 0;
    virtual void ShowFaxRemoteId(const std::string& remoteId) = 0;
    virtual void SetPickupSwitch(BOOL on) = 0;
    virtual void SetHandsFreeSwitch(BOOL on) = 0;
    virtual void SetHoldSwitch(BOOL on) = 0;
    virtual void SetMuteSwitch(BOOL on) = 0;
    // The panel's voice-call state of the video support.
    virtual void SetVoiceCallState(BOOL on) = 0;
    // The call button's picture (hang-up or call) and whether it blinks.
    virtual void ShowCallButton(BOOL hangup, BOOL blink) = 0;
    // The ring sound (the call handler's ring file) and the ring indicator.
    virtual void Ring() = 0;
    virtual void ResetCallTimer() = 0;

    // The panel's playback follows the handset: the telephone device or the sound card.
    virtual void SetAudioDevice(AudioDevice device) = 0;

    // Dialling and automatic redial.
    virtual void EndAutoRedial() = 0;
    virtual void ReportRedialBusy() = 0;
    virtual void EndSingleDigitDialling() = 0;
    // A ring arrived: the panel ends buffered dialling (the digits collected are dropped) and
    // its power handling keeps the machine awake.
    virtual void NoteRing() = 0;

    // Queries.
    // The panel's video call runs over the Internet: line events are not the call handler's.
    virtual BOOL IsInternetMode() const = 0;
    virtual BOOL IsAdvancedSkin() const = 0;
    // The mailbox whose messages the panel lists.
    virtual DWORD GetShownMailboxId() const = 0;

    // The panel's record command (WM_COMMAND 5064): it ends a running conversation recording.
    virtual void RecordCommand() = 0;

    // What the housekeeping tick polls and the live calls ask; a panel without them answers
    // as one that has nothing running.
    virtual void CheckBufferedDialTimeout() {}
    virtual void CheckSingleDigitTimeout() {}
    virtual BOOL IsAutoRedialActive() const { return FALSE; }
    virtual void PollAutoRedial() {}
    virtual void UpdateCallDuration() {}
    virtual void RefreshMessageCounts() {}
    virtual void StopRing() {}
    virtual void ClearDialString() {}
    // The far end answered the call on the line: a call the panel placed needs no redial.
    virtual void OnCallConnected() {}
    // The panel's direct-video flag: the call being answered or dialled is a video call.
    virtual void SetDirectVideo(BOOL) {}
    // The video stack: "unavailable" until one is loaded.
    virtual BOOL IsVideoAvailable() const { return FALSE; }
    // Answers or places the call's video part; FALSE when there is none.
    virtual BOOL AnswerVideoCall() { return FALSE; }
    virtual BOOL MakeVideoCall(const std::string& /*number*/) { return FALSE; }
    // The video prompts of an answer and of a dial: kVideoAnswer or kVideoDial chooses video,
    // IDCANCEL cancels, anything else goes on by voice. Asked only while IsVideoAvailable.
    static constexpr int kVideoDial = 1763;
    static constexpr int kVideoAnswer = 1766;
    virtual int AskVideoAnswer() { return 0; }
    virtual int AskVideoDial() { return 0; }
};
