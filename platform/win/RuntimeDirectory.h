// The user's private directory for sockets and locks: $XDG_RUNTIME_DIR/kexora, or, without
// XDG_RUNTIME_DIR, "kexora-runtime" in the user's cache directory ($XDG_CACHE_HOME, else
// ~/.cache), which no other user can take first. Every program of the system (kexora and its
// companions) finds it the same way. It is created with mode 0700 and refused when it is a
// symbolic link, not a directory or not owned by this user. Named endpoints, the single-instance
// lock, the registered-message table and the virtual line's socket live here. Tests point
// XDG_RUNTIME_DIR at a fresh temporary directory.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/WinError.h"

#include <string>

namespace kx {

[[nodiscard]] Result<std::string, WinError> RuntimeDirectory();

} // namespace kx
