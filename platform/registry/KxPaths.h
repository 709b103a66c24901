// Where the system keeps its files on this machine: the configuration directory that holds the
// registry hives and the default data directory that holds the mailboxes, the profile file
// "KXAPP.INI" and the error log.
//
// Both are looked up afresh on every call, so a test that points the environment at a fresh
// temporary directory gets that directory at once:
//   configuration: $KEXORA_CONFIG_DIR, else $XDG_CONFIG_HOME/kexora, else ~/.config/kexora
//   data:          $KEXORA_DATA_DIR,   else $XDG_DATA_HOME/kexora,   else ~/.local/share/kexora
// Paths come back with '/' separators and without a trailing separator.
#pragma once

#include "platform/base/Result.h"

#include <string>

namespace kx {

enum class PathError
{
    CannotCreate // the directory does not exist and could not be made
};

const char* toString(PathError error);

std::string configDirectory();
std::string dataDirectory();

// Creates the directory (and its parents) when it is missing; the path on success.
[[nodiscard]] Result<std::string, PathError> ensureDirectory(const std::string& strPath);

// A directory only its owner may enter: created with mode 0700 when it is missing; an existing
// one that others may read or enter is closed to them, and *pbTightened tells so.
[[nodiscard]] Result<std::string, PathError> ensurePrivateDirectory(const std::string& strPath,
                                                                    bool* pbTightened = nullptr);

} // namespace kx
