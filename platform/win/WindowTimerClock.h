// The clock window timers and the tick count run on. The program's is the system's: Qt's timers,
// each due WM_TIMER posted to its window's queue, and the steady clock counted from the first
// reading. Another clock installed in its place takes every timer set afterwards and answers the
// tick count; a window that sets, kills or loses a timer tells the clock installed at the time.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <cstdint>

namespace kx {

class IWindowTimerClock
{
public:
    virtual ~IWindowTimerClock() = default;
    // Milliseconds on the clock.
    virtual std::uint64_t Now() const = 0;
    // (Re)starts the window's timer id: WM_TIMER with wParam = id every elapse milliseconds.
    // generation tells a window whether a WM_TIMER still queued belongs to the timer as it is now.
    virtual void Schedule(HWND hWnd, UINT_PTR id, UINT elapse, std::uint64_t generation) = 0;
    virtual void Cancel(HWND hWnd, UINT_PTR id) = 0;
    virtual void CancelAll(HWND hWnd) = 0;
};

// The clock installed, the system's when no other is.
IWindowTimerClock& WindowTimerClock();
// Installs a clock (nullptr: the system's) and answers the one it replaces, null for the
// system's. The caller keeps the clock alive while it is installed.
IWindowTimerClock* SetWindowTimerClock(IWindowTimerClock* pClock);

} // namespace kx
