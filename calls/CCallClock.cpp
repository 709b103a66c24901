/*
 * Reads the wall time, counts milliseconds and runs a 1000 ms window timer for the call handler.
 */
#include "calls/CCallClock.h"

#include "platform/win/CWnd.h"

#include <QElapsedTimer>

CTime CCallClock::Now() const
{
    return CTime::GetCurrentTime();
}

std::int64_t CCallClock::TickMs() const
{
    // Counted from the first call, which therefore reads about 1.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // Never 0, which stands for "no ring".
    return timer.elapsed() + 1;
}

UINT CCallClock::StartTick(CWnd& window, UINT id)
{
    return static_cast<UINT>(window.SetTimer(id, 1000));
}

void CCallClock::StopTick(CWnd& window, UINT id)
{
    window.KillTimer(id);
}
