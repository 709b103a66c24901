// Inside the helper library: the open hives and the paths of its registry entries.
//
// The library keeps one CRegistry per hive file for the life of the process. The file is
// looked up from the configuration directory on every call, so a process (a test) that points
// KEXORA_CONFIG_DIR elsewhere gets that directory's hives. Used only by kxhelp's sources.
#pragma once

#include "platform/registry/CRegistry.h"

#include <string>
#include <string_view>

namespace kx::kxhelp {

// The hive, or null when its file cannot be opened. When this call opens it, the seed writes
// its defaults in the transaction that makes a new hive's tables (see CRegistry::Seed).
CRegistry* hive(Hive which, const CRegistry::Seed& seed = {});

// "a\b" joined from a key path and a subkey written with or without a leading '\'.
std::string joinKey(std::string_view path, std::string_view subkey);

// A configuration name or key part must not hold '\' (it would reach into other keys).
bool isPlainName(std::string_view name);

} // namespace kx::kxhelp
