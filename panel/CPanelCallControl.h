// CPanelCallControl: what the phone panel asks of the call handler.
//
// The panel's keys test the call's state before they act (idle, faxing, paging, a live call)
// and then call the call handler's live-call, fax and recording operations. The call handler
// lives below the panel and knows nothing of it beyond CCallPanel; start-up gives the panel an
// implementation of this interface over the real handler (CCallHandlerControl), tests a recording
// fake. Results follow the call handler: 0 done, 1 failed, 8 cancelled by the user; Dial and
// DialDigits answer 0, -1 (failed) or -2 (cancelled in the video question).
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CPanelCallControl
{
public:
    // The current state's slot (CH_STATE_ID of calls/CCallState.h), kNoState without one.
    static constexpr int kNoState = -1;

    virtual ~CPanelCallControl() = default;

    // Queries.
    virtual int GetCurrentStateId() const = 0;
    // Fewer than 6501 ms since the last ring.
    virtual BOOL IsRecentRing() const = 0;
    // The call's direction: answered (kIncoming), the user's own (kOutgoing), or kNoDirection.
    static constexpr WORD kIncoming = 1;
    static constexpr WORD kOutgoing = 2;
    static constexpr WORD kNoDirection = 0xFFFF;
    virtual WORD GetCallDirection() const = 0;
    virtual int GetIncomingLine() const = 0;
    virtual BOOL IsRecordingConversation() const = 0;
    // The ring sound the panel plays on a ring; empty for none.
    virtual std::string GetRingFile() const = 0;
    // Handles what the call handler's window has been posted so far, so that the panel shows
    // the state the last operation left.
    virtual void DispatchPendingMessages() = 0;

    // Live calls.
    virtual int GoHandsFree(BOOL bBegin, BOOL bForce) = 0;
    virtual int GoPickup(BOOL bBegin, BOOL bForce) = 0;
    virtual int GoHold(BOOL bOn) = 0;
    virtual int SetMute(BOOL bMute) = 0;
    virtual int Flash() = 0;
    virtual BOOL SetCallScreening(BOOL bOn) = 0;
    virtual int DialDigits(const std::string& digits) = 0;
    virtual int Dial(const std::string& number, BOOL bVideo, BOOL bNoPrompt) = 0;
    virtual int GoHangup() = 0;
    // Moves a hands-free call to the video phone (TRUE) or ends the video call (FALSE).
    virtual int GoVideoPhone(BOOL bBegin) = 0;

    // Faxes and pager calls.
    virtual void StopFaxing(BOOL bWait) = 0;
    virtual void StopPaging() = 0;
    virtual int GoReceiveFax() = 0;

    // Mailboxes and conversation recording.
    virtual BOOL SetActiveMailbox(DWORD mailboxId) = 0;
    virtual int RecordConversation(DWORD mailboxId) = 0;
    virtual int EndConversation() = 0;
};
