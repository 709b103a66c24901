#include "platform/win/PeerUser.h"

#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace kx {

std::optional<uid_t> PeerUid(const QLocalSocket& socket)
{
    return PeerUid(static_cast<int>(socket.socketDescriptor()));
}

std::optional<uid_t> PeerUid(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return std::nullopt;
    return peer.uid;
}

bool IsPeerSameUser(const QLocalSocket& socket)
{
    const auto uid = PeerUid(socket);
    return uid && *uid == ::geteuid();
}

} // namespace kx
