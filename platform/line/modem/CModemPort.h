// CModemPort: a serial port the modem line holds for itself: a UUCP lock file in the lock
// directory ("LCK..ttyACM0", the owner's process id as ten characters and a newline, as mgetty,
// minicom and HylaFAX write and honour it), the port opened without becoming the controlling
// terminal, made exclusive (TIOCEXCL), raw, 8N1 at the configured speed with hardware flow control,
// never blocking.
//
// A port another program holds (a live lock, the port exclusive already, busy) or the user may not
// open (not in the port's group, normally dialout) is refused with the cause, which toString words
// with its remedy. The lock of a process that has gone, or of one that has not the port open (its
// process id given out again since), is stale and taken over. Closing (and the destructor)
// releases the port and removes the lock.
#pragma once

#include "platform/base/Result.h"

#include <QString>

class CModemPort
{
public:
    enum class Error
    {
        NotThere,    // no such port
        HeldByOther, // another program holds it (its lock, or the port is exclusive or busy)
        NotAllowed,  // the user may not open it
        NotAPort,    // it is no serial port
        LockFailed,  // the lock file could not be written
    };
    static const char* toString(Error error);

    CModemPort() = default;
    ~CModemPort();
    CModemPort(const CModemPort&) = delete;
    CModemPort& operator=(const CModemPort&) = delete;

    // lockDir empty: /run/lock, or /var/lock where that is missing.
    [[nodiscard]] kx::Result<void, Error> open(const QString& path, int speed,
                                               const QString& lockDir = {});
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The lock file of a port: "LCK.." and the name of the device the path leads to.
    static QString lockPath(const QString& lockDir, const QString& portPath);

private:
    int m_fd = -1;
    QString m_strLockPath;
};
