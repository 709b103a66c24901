// CManualTimerClock: a clock that window timers and the tick count follow in place of the
// system's while it is installed, so that tests drive timed behaviour (auto-repeat, blinking,
// marquees) by advancing time instead of waiting for it.
//
// While an instance exists, CWnd::SetTimer schedules on it and KillTimer or the window's
// destruction removes the timer. Advance moves the clock forward and delivers every WM_TIMER that
// falls due on the way, in time order (ties in the order the timers were set), each sent to its
// window at once with the clock standing at its due time; a timer restarted or killed by a
// handler takes effect for the rest of the advance. One clock at a time; the test owns it.
#pragma once

#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WindowTimerClock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CManualTimerClock : public kx::IWindowTimerClock
{
public:
    CManualTimerClock() : m_pPrevious(kx::SetWindowTimerClock(this)) {}
    ~CManualTimerClock() override { kx::SetWindowTimerClock(m_pPrevious); }
    CManualTimerClock(const CManualTimerClock&) = delete;
    CManualTimerClock& operator=(const CManualTimerClock&) = delete;

    // Milliseconds since the clock was installed.
    std::uint64_t Now() const override { return m_now; }

    void Advance(std::uint64_t milliseconds)
    {
        const std::uint64_t target = m_now + milliseconds;
        for (;;) {
            const auto next = std::min_element(
                m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                    return a.due != b.due ? a.due < b.due : a.order < b.order;
                });
            if (next == m_entries.end() || next->due > target)
                break;
            m_now = next->due;
            const HWND hWnd = next->hWnd;
            const UINT_PTR id = next->id;
            // A zero period still moves on by a millisecond, so an advance always ends.
            next->due = m_now + std::max<UINT>(next->elapse, 1);
            next->order = ++m_nOrder;
            ::SendMessage(hWnd, WM_TIMER, id, 0);
        }
        m_now = target;
    }

    void Schedule(HWND hWnd, UINT_PTR id, UINT elapse, std::uint64_t) override
    {
        Cancel(hWnd, id);
        m_entries.push_back(Entry{hWnd, id, elapse, m_now + std::max<UINT>(elapse, 1), ++m_nOrder});
    }

    void Cancel(HWND hWnd, UINT_PTR id) override
    {
        std::erase_if(m_entries, [&](const Entry& e) { return e.hWnd == hWnd && e.id == id; });
    }

    void CancelAll(HWND hWnd) override
    {
        std::erase_if(m_entries, [&](const Entry& e) { return e.hWnd == hWnd; });
    }

private:
    struct Entry
    {
        HWND hWnd;
        UINT_PTR id;
        UINT elapse;
        std::uint64_t due;
        std::uint64_t order;
    };

    kx::IWindowTimerClock* m_pPrevious;
    std::vector<Entry> m_entries;
    std::uint64_t m_now = 0;
    std::uint64_t m_nOrder = 0;
};
