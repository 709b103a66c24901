// Test helper: runs the event loop until a condition holds or a deadline passes. Between events
// the loop blocks in the dispatcher; the deadline's timer wakes it.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <functional>

inline bool waitFor(const std::function<bool()>& condition, int deadlineMs = 2000)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(deadlineMs);
    while (!condition()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
