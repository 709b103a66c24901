// CSingleInstanceLock: tells a second start of the program that a first one runs. The lock is an
// flock on a file in the runtime directory, held while the object lives; the kernel drops it when
// the process ends, however it ends, so a crash leaves no stale lock.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/WinError.h"

#include <string>

class CSingleInstanceLock
{
public:
    CSingleInstanceLock() = default;
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    // Takes the lock named name; AlreadyRunning when another process (or another lock object)
    // holds it.
    [[nodiscard]] kx::Result<void, kx::WinError> Acquire(const std::string& name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
