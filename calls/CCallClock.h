// CCallClock: the time the call handler keeps its housekeeping by.
//
// The wall clock (send times, the last hang-up), the tick count of rings and the one-second
// timer that drives the housekeeping come from here, so that a test can stand in for all three:
// it answers with a time of its own and sends the ticks itself, as fast as it likes. The default
// object is the machine's clock and a window timer.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CTime.h"

#include <cstdint>

class CWnd;

class CCallClock
{
public:
    virtual ~CCallClock() = default;

    virtual CTime Now() const;
    // Milliseconds that only grow; the distance between two readings is what counts.
    virtual std::int64_t TickMs() const;
    // Starts the window's one-second tick with the id; the id that runs, or 0.
    virtual UINT StartTick(CWnd& window, UINT id);
    virtual void StopTick(CWnd& window, UINT id);
};
