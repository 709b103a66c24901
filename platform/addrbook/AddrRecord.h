// ADDR_RECORD: the address book's person record, 3789 bytes.
//
// The record is carried as the packed little-endian bytes the address book stores and exchanges;
// its fields are read and written at their offsets (AddrRecordLayout). In older forms the slot at
// 3647 held a pointer to the chosen entry; here every slot is plain data and the chosen entry
// travels beside the bytes, in dwSelectedEntry, as an offset from the record's start. The store
// keeps copies inside its addresses and upgrades older sizes (store/PersonRecordUpgrade.h).
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <string>
#include <string_view>

namespace AddrRecordLayout {
inline constexpr std::size_t kSize = 3789;
inline constexpr std::size_t kEntryId = 0;
inline constexpr std::size_t kNamePart1 = 336;
inline constexpr std::size_t kNamePart2 = 401;
inline constexpr std::size_t kNameWidth = 65;
// How the system treats this person's calls: 32-bit flags and zero-terminated paths.
inline constexpr std::size_t kSilentRing = 613;
inline constexpr std::size_t kPersonalGreeting = 617;
inline constexpr std::size_t kPathWidth = 255;
inline constexpr std::size_t kUsePersonalGreeting = 872;
inline constexpr std::size_t kPersonalRing = 876;
inline constexpr std::size_t kUsePersonalRing = 1131;
inline constexpr std::size_t kNoAutoAnswer = 1135;
inline constexpr std::size_t kGreetingAndHangup = 1139;
inline constexpr std::size_t kEmailEntries = 1415;
inline constexpr std::size_t kEmailEntrySize = 279;
inline constexpr std::size_t kEmailCount = 5;
inline constexpr std::size_t kEmailTextWidth = 129;
inline constexpr std::size_t kPhoneEntries = 2810;
inline constexpr std::size_t kPhoneEntrySize = 104;
inline constexpr std::size_t kPhoneCount = 8;
inline constexpr std::size_t kPhoneCountry = 0;
inline constexpr std::size_t kPhoneCountryWidth = 6;
inline constexpr std::size_t kPhoneArea = 6;
inline constexpr std::size_t kPhoneAreaWidth = 7;
inline constexpr std::size_t kPhoneNumber = 13;
inline constexpr std::size_t kPhoneNumberWidth = 22;
inline constexpr std::size_t kPhoneText = 35;
inline constexpr std::size_t kPhoneTextWidth = 65;
inline constexpr std::size_t kPhoneKind = 100;
inline constexpr std::size_t kEmailSelected = 3642;
inline constexpr std::size_t kSelectedEntry = 3647;
inline constexpr std::size_t kSelectedExtra = 3651;
inline constexpr DWORD kNoPerson = 0xFFFFFFFE; // entry id -2
} // namespace AddrRecordLayout

struct ADDR_RECORD
{
    std::array<BYTE, AddrRecordLayout::kSize> bytes{};
    // The chosen entry as an offset from the record's start; 0 when the record chooses none.
    DWORD dwSelectedEntry = 0;

    DWORD GetDword(std::size_t offset) const;
    void SetDword(std::size_t offset, DWORD value);
    // The zero-terminated text of a fixed field (the whole field when it has no terminator).
    std::string GetText(std::size_t offset, std::size_t width) const;
};

// Is offset the start of an e-mail entry (or a telephone entry) of the current layout?
bool IsEmailEntryOffset(DWORD offset);
bool IsPhoneEntryOffset(DWORD offset);

namespace AddrRecordLayout {
inline constexpr std::size_t kSelectedIndex = 3646;
inline constexpr DWORD kNewPerson = 0xFFFFFFFF; // entry id -1
} // namespace AddrRecordLayout

// Writes text into a fixed field, cut to width - 1 bytes on a UTF-8 character boundary and
// zero-filled to the field's end.
void SetRecordText(ADDR_RECORD& record, std::size_t offset, std::size_t width,
                   std::string_view text);
