/*
 * Moves frames over a non-blocking stream socket, driven by two Qt socket notifiers. Incoming
 * bytes pass through m_reader and leave as frameReceived() signals; outgoing frames collect in
 * m_queued, which flush() empties as far as the kernel accepts. Both directions share m_fd, where
 * -1 means closed, and it is tested again after a handler has run because handlers may call
 * close(). Errors that end the connection go through fail(), which closes first and signals
 * afterwards.
 */
#include "platform/line/CLineConnection.h"

#include "platform/win/PeerUser.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Big enough for many frames at once: a far end at fast pace may be several frames ahead.
constexpr qsizetype kReadChunk = 64 * 1024;

} // namespace

CLineConnection::CLineConnection(int fd, QObject* parent) : QObject(parent), m_fd(fd)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_pReadNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_pReadNotifier.get(), &QSocketNotifier::activated, this, &CLineConnection::onReadable);
    m_pWriteNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    // A socket with room is writable nearly all the time, so this notifier would fire without
    // pause; flush() turns it on only while bytes are waiting.
    m_pWriteNotifier->setEnabled(false);
    connect(m_pWriteNotifier.get(), &QSocketNotifier::activated, this,
            &CLineConnection::onWritable);
}

CLineConnection::~CLineConnection()
{
    close();
}

kx::Result<std::unique_ptr<CLineConnection>, LineError>
CLineConnection::connectTo(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name as long as sun_path is refused too, which keeps one zero byte of the cleared address
    // as terminator.
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof(address.sun_path))
        return kx::fail(LineError::NotThere);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kx::fail(LineError::NotThere);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Saved first, as close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return kx::fail(error == EACCES || error == EPERM ? LineError::PeerRefused
                                                          : LineError::NotThere);
    }
    return std::make_unique<CLineConnection>(fd);
}

std::optional<uid_t> CLineConnection::peerUid() const
{
    return kx::PeerUid(m_fd);
}

void CLineConnection::send(const QByteArray& frame)
{
    if (m_fd < 0 || m_bWriteClosed)
        return;
    // Inside a batch the frame only joins the queue, and onReadable() flushes once the handlers
    // are done.
    m_queued.append(frame);
    if (!m_bInBatch)
        flush(Report::Later);
}

void CLineConnection::close()
{
    if (m_fd < 0)
        return;
    m_bInBatch = false;
    // A single attempt that never waits; whatever the kernel does not take is dropped.
    // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE, which would by default end the
    // process.
    if (!m_queued.isEmpty())
        ::send(m_fd, m_queued.constData(), static_cast<size_t>(m_queued.size()),
               MSG_NOSIGNAL | MSG_DONTWAIT);
    m_queued.clear();
    m_queued.squeeze();
    // The notifiers go before the descriptor is closed, so that none watches a number the system
    // may hand out again.
    m_pReadNotifier.reset();
    m_pWriteNotifier.reset();
    ::close(m_fd);
    m_fd = -1;
}

void CLineConnection::onReadable()
{
    if (m_readBuffer.size() != kReadChunk)
        m_readBuffer.resize(kReadChunk);
    const ssize_t got = ::read(m_fd, m_readBuffer.data(), static_cast<size_t>(kReadChunk));
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero is the orderly end of the stream, reported the same way as a read error.
    if (got <= 0) {
        fail(LineError::ConnectionLost, Report::Now);
        return;
    }
    m_reader.append(QByteArrayView(m_readBuffer.constData(), got));
    // A handler may close this connection, or have its owner drop it, between two frames.
    const QPointer<CLineConnection> self(this);
    m_bInBatch = true;
    // The pointer is tested before m_fd, since m_fd is gone once the object is deleted. If the
    // second of three frames makes its handler close the connection, the third is not delivered.
    while (self && m_fd >= 0) {
        auto next = m_reader.next();
        if (!next) {
            fail(next.error(), Report::Now);
            return;
        }
        if (!next.value())
            break;
        emit frameReceived(*next.value());
    }
    if (self && m_fd >= 0) {
        m_bInBatch = false;
        flush(Report::Now);
    }
}

void CLineConnection::onWritable()
{
    flush(Report::Now);
}

void CLineConnection::flush(Report report)
{
    if (m_fd < 0 || m_queued.isEmpty())
        return;
    const ssize_t written =
        ::send(m_fd, m_queued.constData(), static_cast<size_t>(m_queued.size()), MSG_NOSIGNAL);
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
        // The other end has closed: what it sent before still arrives (a last hang-up counts),
        // then the read side finds the end and reports it. Nothing more is written.
        m_bWriteClosed = true;
        m_queued.clear();
        m_pWriteNotifier->setEnabled(false);
        return;
    }
    if (written > 0)
        m_queued.remove(0, written);
    // The limit applies to what is left after the write: with 70,000 bytes queued, taking 5,000
    // leaves 65,000 and passes, while taking 4,000 leaves 66,000, above 65,536, and fails.
    if (m_queued.size() > kLineMaxQueuedBytes) {
        fail(LineError::NotReading, report);
        return;
    }
    m_pWriteNotifier->setEnabled(!m_queued.isEmpty());
}

void CLineConnection::fail(LineError reason, Report report)
{
    if (m_fd < 0)
        return;
    m_queued.clear(); // nobody takes it now
    close();
    // The queued call has this object as its context, so Qt drops it if the connection is deleted
    // before the event loop gets to it.
    if (report == Report::Now) {
        emit failed(reason);
        return;
    }
    // Found while the owner sends: it hears of it once its own call has returned.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
}
