#include "platform/win/CLocalStream.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 16 * 1024;

std::optional<sockaddr_un> AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A connected socket to path, blocking (a local socket answers a connect at once); -1 when
// nobody accepts there.
int Connect(const std::string& path)
{
    const auto address = AddressOf(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CLocalStream::CLocalStream(int fd) : m_fd(fd)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_pReadNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_pReadNotifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    m_pWriteNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    m_pWriteNotifier->setEnabled(false);
    QObject::connect(m_pWriteNotifier.get(), &QSocketNotifier::activated, [this] { Flush(); });
}

CLocalStream::~CLocalStream()
{
    Abort();
}

std::unique_ptr<CLocalStream> CLocalStream::ConnectTo(const std::string& path)
{
    const int fd = Connect(path);
    if (fd < 0)
        return nullptr;
    return std::make_unique<CLocalStream>(fd);
}

QByteArray CLocalStream::TakeReceived()
{
    return std::exchange(m_received, QByteArray());
}

void CLocalStream::Write(const QByteArray& bytes)
{
    if (m_fd < 0)
        return;
    m_queued.append(bytes);
    Flush();
}

void CLocalStream::Abort()
{
    if (m_fd < 0)
        return;
    m_pReadNotifier.reset();
    m_pWriteNotifier.reset();
    ::close(m_fd);
    m_fd = -1;
    m_queued.clear();
}

void CLocalStream::OnReadable()
{
    // Everything that is there is taken now: a notifier that fires while its handler is busy in
    // a nested wait would otherwise fire again and again.
    for (;;) {
        const qsizetype size = m_received.size();
        m_received.resize(size + static_cast<qsizetype>(kReadChunk));
        const ssize_t got = ::read(m_fd, m_received.data() + size, kReadChunk);
        m_received.resize(size + std::max<ssize_t>(got, 0));
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        Abort(); // the other end has closed, or the connection failed
        break;
    }
    if (m_onChange)
        m_onChange(); // last: it may delete this stream
}

void CLocalStream::Flush()
{
    while (m_fd >= 0 && !m_queued.isEmpty()) {
        const ssize_t written =
            ::send(m_fd, m_queued.constData(), static_cast<size_t>(m_queued.size()), MSG_NOSIGNAL);
        if (written > 0) {
            m_queued.remove(0, written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            m_queued.clear(); // the other end has gone; its close is read as such
        break;
    }
    if (m_pWriteNotifier)
        m_pWriteNotifier->setEnabled(!m_queued.isEmpty());
}

std::unique_ptr<CLocalListener>
CLocalListener::Listen(const std::string& path, std::function<void(int fd)> onAccepted, int* pError)
{
    const auto address = AddressOf(path);
    if (!address) {
        *pError = ENAMETOOLONG;
        return nullptr;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *pError = errno;
        return nullptr;
    }
    // Only this user may connect: the file is made private before anyone can connect to it.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        *pError = errno;
        ::close(fd);
        return nullptr;
    }
    if (::chmod(path.c_str(), S_IRWXU) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        *pError = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<CLocalListener>(new CLocalListener(fd, path, std::move(onAccepted)));
}

CLocalListener::CLocalListener(int fd, std::string path, std::function<void(int fd)> onAccepted)
    : m_fd(fd), m_strPath(std::move(path)), m_onAccepted(std::move(onAccepted)),
      m_pNotifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { OnAcceptable(); });
}

CLocalListener::~CLocalListener()
{
    m_pNotifier.reset();
    ::close(m_fd);
    ::unlink(m_strPath.c_str());
}

bool CLocalListener::IsLive(const std::string& path)
{
    const int fd = Connect(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void CLocalListener::OnAcceptable()
{
    // One connection a notification: the owner may stop listening in its handler, and the
    // notifier tells again while more are waiting.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0)
        m_onAccepted(fd);
}
