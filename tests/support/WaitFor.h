// Test helper: runs the event loop with kx::WaitUntil, the system's one way to wait, until a
// condition holds; false when the deadline passed first. Every event-loop test waits with it.
#pragma once

#include "platform/win/Wait.h"

#include <chrono>
#include <functional>

namespace kx::test {

inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds deadline = std::chrono::seconds(5))
{
    return WaitUntil(condition, deadline) == WaitResult::Satisfied;
}

} // namespace kx::test
