// CManualTimerClock: a clock that window timers follow in place of Qt's timers while one is
// installed, so that tests drive timed behaviour (auto-repeat, blinking, marquees) by advancing
// time instead of waiting for it.
//
// While an instance exists, CWnd::SetTimer schedules on it and KillTimer or the window's
// destruction removes the timer. Advance moves the clock forward and delivers every WM_TIMER that
// falls due on the way, in time order (ties in the order the timers were set), each sent to its
// window at once with the clock standing at its due time; a timer restarted or killed by a
// handler takes effect for the rest of the advance. One clock at a time; the test owns it.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <cstdint>
#include <vector>

class CManualTimerClock
{
public:
    CManualTimerClock();
    ~CManualTimerClock();
    CManualTimerClock(const CManualTimerClock&) = delete;
    CManualTimerClock& operator=(const CManualTimerClock&) = delete;

    // The installed clock, or null when window timers run on Qt's timers.
    static CManualTimerClock* Current();

    // Milliseconds since the clock was installed.
    std::uint64_t Now() const { return m_now; }
    void Advance(std::uint64_t milliseconds);

    // For CWnd: (re)starts, stops, and drops all timers of a window.
    void Schedule(HWND hWnd, UINT_PTR id, UINT elapse);
    bool Cancel(HWND hWnd, UINT_PTR id);
    void CancelAll(HWND hWnd);

private:
    struct Entry
    {
        HWND hWnd;
        UINT_PTR id;
        UINT elapse;
        std::uint64_t due;
        std::uint64_t order;
    };

    std::vector<Entry> m_entries;
    std::uint64_t m_now = 0;
    std::uint64_t m_nOrder = 0;
};
