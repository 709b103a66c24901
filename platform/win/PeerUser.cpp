/*
 * Reads a socket peer's credentials from the kernel anew for each question and picks the uid or
 * pid out of them.
 */
#include "platform/win/PeerUser.h"

#include <sys/socket.h>
#include <unistd.h>

namespace kx {

namespace {

std::optional<ucred> PeerCredentials(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return std::nullopt;
    return peer;
}

} // namespace

std::optional<uid_t> PeerUid(int fd)
{
    const auto peer = PeerCredentials(fd);
    return peer ? std::optional<uid_t>(peer->uid) : std::nullopt;
}

std::optional<pid_t> PeerPid(int fd)
{
    const auto peer = PeerCredentials(fd);
    return peer ? std::optional<pid_t>(peer->pid) : std::nullopt;
}

bool IsPeerSameUser(int fd)
{
    // A failed lookup leaves uid empty and so answers false: an unknown peer counts as another
    // user.
    const auto uid = PeerUid(fd);
    return uid && *uid == ::geteuid();
}

} // namespace kx
