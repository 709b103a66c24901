// Test helpers of the line tests: the shared wait, and a log of a line's events.
#pragma once

#include "platform/line/CVirtualLine.h"
#include "tests/support/WaitFor.h"

using kx::test::waitFor;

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
