// Test helper: runs the event loop until a condition holds or a deadline passes. Between events
// the loop blocks in the dispatcher; the deadline's timer wakes it.
#pragma once

#include "platform/line/CVirtualLine.h"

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

// Writes every event of a line into a list as a short text ("ring 2", "disconnected 32").
inline void logLineEvents(CVirtualLine* line, QStringList& events)
{
    QObject::connect(line, &CVirtualLine::ringing,
                     [&events](int n) { events << QStringLiteral("ring %1").arg(n); });
    QObject::connect(line, &CVirtualLine::callerIdReceived,
                     [&events](const QString& number, const QString& name) {
                         events << "caller " + number + " " + name;
                     });
    QObject::connect(line, &CVirtualLine::connected, [&events] { events << "connected"; });
    QObject::connect(line, &CVirtualLine::disconnected, [&events](LineDisconnectMode mode) {
        events << QStringLiteral("disconnected %1").arg(static_cast<DWORD>(mode));
    });
    QObject::connect(line, &CVirtualLine::handsetChanged, [&events](bool offHook) {
        events << QStringLiteral("handset %1").arg(offHook ? "off" : "on");
    });
    QObject::connect(line, &CVirtualLine::farEndFailed, [&events](LineError error) {
        events << QStringLiteral("failed %1").arg(toString(error));
    });
}
