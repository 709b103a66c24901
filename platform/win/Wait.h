// The one way to wait: a nested event loop that keeps every window, timer and socket working
// until a condition holds, a deadline passes, or the program is told to quit. Nothing sleeps and
// nothing spins: between events the loop blocks in the event dispatcher.
//
// Callers: waits for a stream to stop, a print job, a closing pop-up, an answer from another
// process; tests wait with these for whatever they expect, always with a deadline.
#pragma once

#include "platform/win/HWND.h"

#include <chrono>
#include <functional>

namespace kx {

enum class WaitResult
{
    Satisfied, // the condition holds
    TimedOut,  // the deadline passed first
    Quit,      // the message loop was told to end
};

const char* toString(WaitResult result);

// No deadline: for waits on the program's own work that always ends.
inline constexpr std::chrono::milliseconds kWaitForever{-1};

// Runs the event loop until condition() is true. The condition is checked before the first
// event and after each batch of events.
WaitResult WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// As WaitUntil, but of the queued window messages only those to window are dispatched; the
// others stay queued in their order and follow when the wait ends. With a null window every queued
// message stays queued; sockets (a named endpoint's requests) and Qt's own timers are still served.
WaitResult WaitUntilForWindow(HWND window, const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout);

// Runs the event loop until what was queued before the call has been handled: the window
// messages posted so far, in their order, and then the events Qt had pending, the repaints among
// them. For the program's own queued work, which always ends; never for an answer from outside.
WaitResult WaitForQueuedWork();

} // namespace kx
