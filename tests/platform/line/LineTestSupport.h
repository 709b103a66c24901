// Test helpers of the line tests: the shared wait, a log of a line's events, and what tests that
// play another user with plain system calls need.
#pragma once

#include "platform/line/CVirtualLine.h"
#include "tests/support/WaitFor.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// The address of the Unix-domain socket file at path.
inline sockaddr_un unixAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min(static_cast<size_t>(path.size()), sizeof(address.sun_path) - 1));
    return address;
}

// A forked child's first step when it plays another user: it becomes "nobody".
inline bool becomeNobody()
{
    return setgid(65534) == 0 && setuid(65534) == 0;
}
