// UpgradePersonRecord: converts a person record stored by an older release, in one of the five
// older sizes, step by step to the current layout (platform/addrbook/AddrRecord.h).
#pragma once

#include "platform/addrbook/AddrRecord.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

// The known older sizes, oldest first; 3789 is the current one.
inline constexpr std::array<std::size_t, 6> kPersonRecordSizes = {3223, 3551, 3648,
                                                                  3713, 3775, 3789};

// Converts a stored record of a known older size (or the current one) to the current layout;
// kindName(n) gives the helper library's strings 1680 to 1682, against which the oldest layout's
// telephone kind texts are compared. Empty for any other size.
using KindNameSource = std::function<std::string(UINT id)>;
std::optional<std::array<BYTE, AddrRecordLayout::kSize>>
UpgradePersonRecord(std::span<const BYTE> stored, const KindNameSource& kindName);
