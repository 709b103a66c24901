// CCallState: one state of a call, and the base behaviour of every state.
//
// The call handler (CCallHandler) keeps one state object per slot of the state table and calls
// the current one for each event of the line; a state asks for the next state with
// CCallHandler::SwitchStates, which takes effect when the call handler drains its queue
// (PerformStateTransition): the old state's End, then the new state's Begin. The call handler
// creates the states and owns them; they hold no resources.
//
// Results: kSuccess, or kFailure; callers ignore them unless they say otherwise.
#pragma once

#include "platform/base/WinTypes.h"

class CCallHandler;
class QRVCall;
class QRVStream;

// The ids of the state queue: 0-13 name a state slot, 1000 and above a voice-menu id, run by
// the voice-menu state of slot 1.
enum CH_STATE_ID : WORD
{
    CH_STATE_BASE = 0,
    CH_STATE_SOFT = 1,
    CH_STATE_WAITING_FOR_CALL = 2,
    CH_STATE_WAIT_FOR_FAX = 3,
    CH_STATE_RECEIVE_FAX = 4,
    CH_STATE_SEND_FAX = 5,
    CH_STATE_SEND_PAGER = 6,
    CH_STATE_NONE = 7, // the slot holds no state
    CH_STATE_HANDS_FREE = 8,
    CH_STATE_VIDEO_PHONE = 9,
    CH_STATE_PICKUP = 10,
    CH_STATE_ON_HOLD = 11,
    CH_STATE_GOODBYE = 12,
    CH_STATE_HANGUP = 13,
    CH_STATE_COUNT = 14,
    CH_MENU_FIRST = 1000, // the voice menu's entry
    CH_MENU_LEAVE_OWNER = 1003,
    CH_MENU_OWNER = 1014, // the mailbox-owner menus
    CH_MENU_ANSWERING_MACHINE = 2000,
    CH_MENU_GREETING_ONLY = 2100, // the greeting, then hang up
};

class CCallState
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = -1;

    virtual ~CCallState() = default;

    virtual int Begin(CCallHandler& handler);
    // A fax calling tone: with the panel's advanced skin the call goes to fax reception.
    virtual int OnCNG(CCallHandler& handler);
    virtual int OnDTMF(CCallHandler& handler, int digit);
    virtual int OnRing(CCallHandler& handler, WORD rings, QRVCall* call);
    // Silence, inactivity or a remote hang-up: the call is hung up.
    virtual int OnSilence(CCallHandler& handler);
    virtual int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason);
    // Stops the recording, the playback and the fax streams, each waiting for its end, and the
    // pager stream.
    virtual int End(CCallHandler& handler);
};
