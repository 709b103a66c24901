// libsodium made ready once per process before a call into it: sodium_init picks the code this
// processor runs fastest (the vectorised BLAKE2b, say) and seeds libsodium's random numbers. Safe
// from any thread; false when libsodium cannot be used. A target that includes this links
// libsodium itself (PkgConfig::SODIUM).
#pragma once

#include <sodium.h>

namespace kx {

inline bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace kx
