// CStateWaitingForCall: no call is in progress; rings are counted here.
//
// Each ring alerts the user as the line's settings say (ring sound, panel to the front), after
// asking the registered client programs, and once the rings reach the answer count (the toll
// saver's while any mailbox has unread mail) the call handler answers by itself (AutoAnswer).
// A failed auto-answer is reported once per wait; the call keeps ringing and the next ring tries
// again. While the disk is too full for a message, calls ring on unanswered: each such call is
// told once in the error report and its rings show why on the status line, which the call
// handler clears some seconds after the last ring.
#pragma once

#include "calls/CCallState.h"

#include <functional>

class CStateWaitingForCall : public CCallState
{
public:
    // Whether the data directory's disk is too full to take a message; the settings' answer
    // (CSettings::IsDiskFull) unless a test gives its own.
    using DiskFullQuery = std::function<BOOL()>;
    explicit CStateWaitingForCall(DiskFullQuery diskFull = {});

    int Begin(CCallHandler& handler) override;
    int OnRing(CCallHandler& handler, WORD rings, QRVCall* call) override;
    int End(CCallHandler& handler) override;

private:
    DiskFullQuery m_diskFull;
    BOOL m_bReported = FALSE;     // the auto-answer failure of this wait was reported
    BOOL m_bDiskFullTold = FALSE; // this call rings unanswered for the full disk, and was told
};
