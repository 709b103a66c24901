// Inside the telephony interface: where its locations and calling cards are kept, and small
// readers that turn a missing value into the default.
//
// The interface keeps its settings in the machine hive, through the helper library's open hive
// (one connection per hive file for the process). Used only by the sources of platform/tapi.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace kx {
class CRegistry;
}

namespace kx::tapi {

inline constexpr const char* kLocationsKey = "Telephony\\Locations";
inline constexpr const char* kCardsKey = "Telephony\\Cards";

// The machine hive, or null when its file cannot be opened.
CRegistry* machineHive();

// The subkey of a location or card: "Telephony\Locations\Location7".
std::string itemKey(const char* pszParent, const char* pszPrefix, DWORD dwId);
// The permanent ids of the subkeys named "<prefix><digits>" of a parent key, in the order they
// were created; empty when there are none or the hive cannot be read.
std::vector<DWORD> itemIds(const char* pszParent, std::string_view prefix);

std::string readString(CRegistry& hive, const std::string& key, const char* pszName);
DWORD readDWord(CRegistry& hive, const std::string& key, const char* pszName, DWORD dwDefault);

} // namespace kx::tapi
