/*
 * Offers a pseudo-terminal under a fixed link name and moves bytes between it and the Qt event
 * loop. Incoming bytes leave through the received signal; outgoing ones are queued and written as
 * far as the non-blocking master accepts them, with a write notifier to continue later. The
 * members are set only once every step of open() has succeeded, so a negative m_master means
 * closed.
 */
#include "tools/kexora-modemsim/CSimPty.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

CSimPty::CSimPty(QString linkPath, QObject* parent)
    : QObject(parent), m_linkPath(std::move(linkPath))
{
}

CSimPty::~CSimPty()
{
    close();
}

bool CSimPty::open(QString& error)
{
    close();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        // The message is built before close(), which could overwrite errno.
        error = QStringLiteral("no pseudo-terminal: %1").arg(std::strerror(errno));
        if (master >= 0)
            ::close(master);
        return false;
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) {
        error = QStringLiteral("no pseudo-terminal name: %1").arg(std::strerror(errno));
        ::close(master);
        return false;
    }
    // This end stays open as long as the port does. On Linux, reads from the master fail once no
    // slave descriptor is open, so without it a client's leaving would disturb the port.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(name), std::strerror(errno));
        ::close(master);
        return false;
    }
    // Raw from the start: what the modem says before a client sets the port up must not be
    // echoed back to it by the line discipline.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    // symlink() fails if the name exists, so a link left behind has to go first.
    QFile::remove(m_linkPath);
    if (::symlink(name, QFile::encodeName(m_linkPath).constData()) != 0) {
        error = QStringLiteral("%1: %2").arg(m_linkPath, std::strerror(errno));
        ::close(slave);
        ::close(master);
        return false;
    }
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    // Takes over a setReading() made while the port was closed.
    m_readNotifier->setEnabled(m_reading);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &CSimPty::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Enabled by flush() only while bytes are waiting; a writable descriptor would otherwise fire
    // it continually.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &CSimPty::flush);
    return true;
}

void CSimPty::close()
{
    if (m_master < 0)
        return;
    // The notifiers go before their descriptor is closed, since its number may be reused.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    ::close(m_slave);
    ::close(m_master);
    m_slave = -1;
    m_master = -1;
    m_queued.clear();
    QFile::remove(m_linkPath);
    m_slavePath.clear();
}

void CSimPty::write(const QByteArray& bytes)
{
    if (m_master < 0)
        return;
    m_queued += bytes;
    // When the queue is over its limit, the oldest bytes are dropped and the newest kept.
    if (m_queued.size() > kMaxQueued)
        m_queued.remove(0, m_queued.size() - kMaxQueued);
    flush();
}

void CSimPty::setReading(bool reading)
{
    m_reading = reading;
    // While this is off, unread bytes stay in the kernel's buffer, and once that is full the
    // client is held back.
    if (m_readNotifier)
        m_readNotifier->setEnabled(reading);
}

void CSimPty::onReadable()
{
    char buffer[4096];
    // Anything beyond 4096 bytes stays readable and triggers the notifier again.
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0)
        emit received(QByteArray(buffer, n));
}

void CSimPty::flush()
{
    while (!m_queued.isEmpty()) {
        const ssize_t n = ::write(m_master, m_queued.constData(), m_queued.size());
        // A full buffer ends the loop here, and the unwritten rest keeps its order in the queue
        // until the notifier calls again.
        if (n <= 0)
            break;
        m_queued.remove(0, n);
    }
    m_writeNotifier->setEnabled(!m_queued.isEmpty());
}
