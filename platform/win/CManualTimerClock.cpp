/*
 * Keeps pending window timers in a list and lets time stand still until Advance moves it. The
 * constructor installs the object behind a file-wide pointer, which Current hands out and the
 * destructor clears. Schedule, Cancel and CancelAll edit the same list, also from handlers that
 * run inside Advance.
 */
#include "platform/win/CManualTimerClock.h"

#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <cassert>

namespace {

CManualTimerClock* g_pClock = nullptr;

} // namespace

CManualTimerClock::CManualTimerClock()
{
    assert(!g_pClock && "one manual timer clock at a time");
    g_pClock = this;
}

CManualTimerClock::~CManualTimerClock()
{
    g_pClock = nullptr;
}

CManualTimerClock* CManualTimerClock::Current()
{
    return g_pClock;
}

void CManualTimerClock::Advance(std::uint64_t milliseconds)
{
    const std::uint64_t target = m_now + milliseconds;
    for (;;) {
        const auto next = std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        // A timer due exactly at the target still fires: with a period of 30, advancing from 0 to
        // 90 fires at 30, 60 and 90.
        if (next == m_entries.end() || next->due > target)
            break;
        m_now = next->due;
        // Copied out because a handler that sets or kills timers changes m_entries, which
        // invalidates next.
        const HWND hWnd = next->hWnd;
        const UINT_PTR id = next->id;
        // A zero period still moves on by a millisecond, so an advance always ends.
        next->due = m_now + std::max<UINT>(next->elapse, 1);
        next->order = ++m_nOrder;
        ::SendMessage(hWnd, WM_TIMER, id, 0);
    }
    m_now = target;
}

void CManualTimerClock::Schedule(HWND hWnd, UINT_PTR id, UINT elapse)
{
    // Setting a timer again replaces its entry, so a window and id pair has at most one.
    Cancel(hWnd, id);
    m_entries.push_back(Entry{hWnd, id, elapse, m_now + std::max<UINT>(elapse, 1), ++m_nOrder});
}

bool CManualTimerClock::Cancel(HWND hWnd, UINT_PTR id)
{
    return std::erase_if(m_entries, [&](const Entry& e) { return e.hWnd == hWnd && e.id == id; }) >
           0;
}

void CManualTimerClock::CancelAll(HWND hWnd)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.hWnd == hWnd; });
}
