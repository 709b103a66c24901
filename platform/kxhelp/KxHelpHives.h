// Inside the helper library: the open hives and the paths of its registry entries.
//
// The library keeps one CRegistry per hive file for the life of the process. The file is
// looked up from the configuration directory on every call, so a process (a test) that points
// KEXORA_CONFIG_DIR elsewhere gets that directory's hives. Used only by kxhelp's sources.
#pragma once

#include "platform/registry/CRegistry.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kx::kxhelp {

// The hive, or null when its file cannot be opened. When this call opens it, the seed writes
// its defaults in the transaction that makes a new hive's tables (see CRegistry::Seed).
CRegistry* hive(Hive which, const CRegistry::Seed& seed = {});
// The hive where its file is there, or null: a question that any hive answers "no" to makes no
// hive (the first start makes its hives together, each with its defaults).
CRegistry* existingHive(Hive which);

// "a\b" joined from a key path and a subkey written with or without a leading '\'.
std::string joinKey(std::string_view path, std::string_view subkey);

// A configuration name or key part must not hold '\' (it would reach into other keys).
bool isPlainName(std::string_view name);

// The hives a reading was made from (each configuration directory has its own) and their
// change stamps: while it stays the same, so does whatever was read from them.
struct HiveState
{
    CRegistry* pUser = nullptr;
    CRegistry::ChangeStamp user;
    CRegistry* pMachine = nullptr;
    CRegistry::ChangeStamp machine;
    bool operator==(const HiveState&) const = default;
};
// Nothing when a hive cannot be opened or its stamp read: then nothing may be kept.
std::optional<HiveState> hiveState();

// A value read from the hives, kept until either hive changes; the helper library reads what
// the panel asks for per control (the skin's name, its fonts) once this way.
template <typename T> class HiveCache
{
public:
    template <typename Read> const T& get(Read&& read)
    {
        const std::optional<HiveState> state = hiveState();
        if (!state || !m_state || *state != *m_state) {
            m_value = std::forward<Read>(read)();
            // The state before the reading: a change made meanwhile is read again next time.
            m_state = state;
        }
        return m_value;
    }

private:
    std::optional<HiveState> m_state;
    T m_value{};
};

} // namespace kx::kxhelp
