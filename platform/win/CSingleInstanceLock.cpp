#include "platform/win/CSingleInstanceLock.h"

#include "platform/win/CEndpointProtocol.h"
#include "platform/win/RuntimeDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CSingleInstanceLock::~CSingleInstanceLock()
{
    Release();
}

kx::Result<void, kx::WinError> CSingleInstanceLock::Acquire(const std::string& name)
{
    if (m_fd >= 0)
        return {};
    // The lock file is named like an endpoint, so that no name leads outside the directory.
    auto socketPath = CEndpointProtocol::SocketPath(name);
    if (!socketPath)
        return kx::fail(socketPath.error());
    std::string path = socketPath.value();
    path.replace(path.size() - 4, 4, ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return kx::fail(kx::WinError::LockFailed);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return kx::fail(error == EWOULDBLOCK ? kx::WinError::AlreadyRunning
                                             : kx::WinError::LockFailed);
    }
    m_fd = fd;
    return {};
}

void CSingleInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // drops the lock; the file stays for the next start
    m_fd = -1;
}
