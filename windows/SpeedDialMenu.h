// The speed-dial menu of the phone panel's speed-dial key and of the tray icon: one command per
// person the phone book marks for speed dial.
#pragma once

#include "platform/addrbook/CAddressBook.h"

#include <vector>

class CMenu;

// The commands that a speed-dial menu may use: first id and count.
inline constexpr UINT kSpeedDialFirstCommand = 2024;
inline constexpr std::size_t kSpeedDialMaxEntries = 1000;

// Appends to the menu one command per speed-dial person, in the sort order, with ids from
// nFirstId on, and the persons' ids in the same order to personIds (emptied first); at most
// kSpeedDialMaxEntries, so the ids stay in their range. Answers the number of commands.
int GenerateSpeedDialListMenu(const CAddressBook& book, UINT nFirstId, CMenu& menu,
                              std::vector<DWORD>& personIds,
                              CAddressBook::SortPreference preference);
