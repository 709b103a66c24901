// The same-user check of every local socket the system serves (window endpoints, the virtual
// line): only the user's own processes may connect, and anyone else is dropped before a byte of
// theirs is read.
#pragma once

#include <optional>
#include <sys/types.h>

namespace kx {

// The uid of the process at the other end of a connected local socket (its descriptor), from the
// kernel (SO_PEERCRED); nothing when the kernel cannot tell. Descriptors, not Qt's sockets, so
// that the far end of the line, which has no window endpoints, links no network library for it.
std::optional<uid_t> PeerUid(int fd);

// The process id of the peer, likewise.
std::optional<pid_t> PeerPid(int fd);

// Whether the peer runs as this process's effective user.
bool IsPeerSameUser(int fd);

} // namespace kx
