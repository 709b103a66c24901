// The speed-dial list file that the phone-proxy program asks for by path.
//
// One line per person the phone book marks for speed dial, in the order the speed-dial menu
// lists them: the person's speed-dial number (1 for the first of that list), a comma, the
// display name (at most 135 bytes), CR LF. Nothing else is written: no header, terminator or
// byte-order mark. The file is written to a temporary beside it and renamed over it, so a
// failure or a crash leaves what was there before.
#pragma once

#include "platform/addrbook/CAddressBook.h"

#include <string>
#include <vector>

// The longest display name the list holds, in bytes; a longer one is cut at a character.
inline constexpr std::size_t kSpeedDialNameMax = 135;

// The bytes of the list for the phone book's entries in sort order; groups and persons without
// the speed-dial mark are left out and take no number.
std::string FormatSpeedDialList(const std::vector<AB_ENTRY>& entries);

// Writes a list file another program asked for by path, whole or not at all: 0 written, 1 when
// the path is not absolute, names a directory, or cannot be written.
int WriteDeviceListFile(const std::string& path, const std::string& bytes);

// Writes the phone book's speed-dial list to the path, as WriteDeviceListFile answers.
int WriteSpeedDialList(const std::string& path, const CAddressBook& book,
                       CAddressBook::SortPreference preference);
