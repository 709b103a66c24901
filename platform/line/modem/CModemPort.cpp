#include "platform/line/modem/CModemPort.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t speedOf(int speed)
{
    switch (speed) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    default:
        return B115200;
    }
}

QString defaultLockDir()
{
    return QFileInfo(QStringLiteral("/run/lock")).isDir() ? QStringLiteral("/run/lock")
                                                          : QStringLiteral("/var/lock");
}

// Whether the process has the device open. Process ids are given out again once their process
// has gone, so the lock of a program that was killed can come to name an unrelated process:
// where that process's open files can be read and none is the device, it does not hold the port.
// A process whose files cannot be read (another user's) is taken at its lock's word.
bool holdsDevice(pid_t pid, const QString& device)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    DIR* dir = ::opendir(QFile::encodeName(fds).constData());
    if (!dir)
        return errno != ENOENT;
    bool holds = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' &&
            QFileInfo(fds + u'/' + QString::fromLatin1(entry->d_name)).canonicalFilePath() ==
                device) {
            holds = true;
            break;
        }
    }
    ::closedir(dir);
    return holds;
}

// The process that holds a lock file on the device, or 0 where it holds none (gone, unreadable
// text, a process id given to another process since).
pid_t lockOwner(const QString& path, const QString& device)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.read(64).trimmed();
    bool ok = false;
    const long pid = text.toLong(&ok);
    if (!ok || pid <= 0)
        return 0;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return 0;
    return holdsDevice(static_cast<pid_t>(pid), device) ? static_cast<pid_t>(pid) : 0;
}

} // namespace

const char* CModemPort::toString(Error error)
{
    switch (error) {
    case Error::NotThere:
        return "the port does not exist (is the modem plugged in?)";
    case Error::HeldByOther:
        return "another program holds the port (ModemManager probes modems unless the udev "
               "property ID_MM_DEVICE_IGNORE is set for it; mgetty or a terminal program may "
               "hold it too)";
    case Error::NotAllowed:
        return "the port may not be opened by this user (add the user to the port's group, "
               "normally dialout, and log in again)";
    case Error::NotAPort:
        return "the file is no serial port";
    case Error::LockFailed:
        return "the port's lock file cannot be written in the lock directory";
    }
    return "unknown error";
}

CModemPort::~CModemPort()
{
    close();
}

QString CModemPort::lockPath(const QString& lockDir, const QString& portPath)
{
    // By-id names are links: the lock names the device itself, as every other program sees it.
    const QString target = QFileInfo(portPath).canonicalFilePath();
    const QString device = QFileInfo(target.isEmpty() ? portPath : target).fileName();
    return QDir(lockDir).filePath(QStringLiteral("LCK..") + device);
}

kx::Result<void, CModemPort::Error> CModemPort::open(const QString& path, int speed,
                                                     const QString& lockDir)
{
    close();
    if (!QFileInfo::exists(path))
        return kx::fail(Error::NotThere);
    const QString lock = lockPath(lockDir.isEmpty() ? defaultLockDir() : lockDir, path);
    if (const pid_t owner = lockOwner(lock, QFileInfo(path).canonicalFilePath());
        owner != 0 && owner != ::getpid())
        return kx::fail(Error::HeldByOther);
    // A stale lock (its process gone, or not holding the device) is removed; a new one is made
    // exclusively, so two programs starting at once cannot both take the port.
    QFile::remove(lock);
    const QByteArray lockFile = lock.toLocal8Bit();
    const int lockFd = ::open(lockFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return kx::fail(errno == EEXIST ? Error::HeldByOther : Error::LockFailed);
    const QByteArray pid =
        QByteArray::number(static_cast<qlonglong>(::getpid())).rightJustified(10, ' ') + '\n';
    const bool written = ::write(lockFd, pid.constData(), pid.size()) == pid.size();
    ::close(lockFd);
    if (!written) {
        ::unlink(lockFile.constData());
        return kx::fail(Error::LockFailed);
    }
    m_strLockPath = lock;

    const QByteArray device = path.toLocal8Bit();
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        close();
        if (cause == EACCES || cause == EPERM)
            return kx::fail(Error::NotAllowed);
        if (cause == EBUSY)
            return kx::fail(Error::HeldByOther);
        return kx::fail(cause == ENOENT || cause == ENXIO || cause == ENODEV ? Error::NotThere
                                                                             : Error::NotAPort);
    }
    m_fd = fd;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        close();
        return kx::fail(Error::NotAPort);
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        close();
        return kx::fail(Error::HeldByOther);
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD | CRTSCTS;
    settings.c_cflag &= ~(CSTOPB | PARENB);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, speedOf(speed));
    ::cfsetospeed(&settings, speedOf(speed));
    ::tcsetattr(fd, TCSANOW, &settings);
    ::tcflush(fd, TCIOFLUSH);
    return {};
}

void CModemPort::close()
{
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strLockPath.isEmpty()) {
        QFile::remove(m_strLockPath);
        m_strLockPath.clear();
    }
}
