/*
 * Reads and writes the record's fields byte by byte at given offsets, so neither alignment nor the
 * machine's byte order matters. Offsets and widths must stay inside the record.
 */
#include "platform/addrbook/AddrRecord.h"

#include "platform/base/Utf8Cut.h"

#include <algorithm>
#include <cstring>

namespace L = AddrRecordLayout;

DWORD ADDR_RECORD::GetDword(std::size_t offset) const
{
    // The casts come before the shifts so that a high byte is not shifted into an int's sign bit;
    // bytes 01 02 00 00 give 513.
    return static_cast<DWORD>(bytes[offset]) | (static_cast<DWORD>(bytes[offset + 1]) << 8) |
           (static_cast<DWORD>(bytes[offset + 2]) << 16) |
           (static_cast<DWORD>(bytes[offset + 3]) << 24);
}

void ADDR_RECORD::SetDword(std::size_t offset, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
}

std::string ADDR_RECORD::GetText(std::size_t offset, std::size_t width) const
{
    const char* start = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(start, strnlen(start, width));
}

bool IsEmailEntryOffset(DWORD offset)
{
    // Accepts 1415, 1694, 1973, 2252 and 2531; 2810 is already the first telephone entry.
    return offset >= L::kEmailEntries &&
           offset < L::kEmailEntries + L::kEmailCount * L::kEmailEntrySize &&
           (offset - L::kEmailEntries) % L::kEmailEntrySize == 0;
}

bool IsPhoneEntryOffset(DWORD offset)
{
    // Accepts 2810 to 3538 in steps of 104; 3642 lies past the last entry.
    return offset >= L::kPhoneEntries &&
           offset < L::kPhoneEntries + L::kPhoneCount * L::kPhoneEntrySize &&
           (offset - L::kPhoneEntries) % L::kPhoneEntrySize == 0;
}

void SetRecordText(ADDR_RECORD& record, std::size_t offset, std::size_t width,
                   std::string_view text)
{
    // Never leave half a character.
    const std::size_t n = kx::Utf8CutLength(text, width - 1);
    // copy_n, not memcpy: an empty view may have no data pointer at all.
    std::copy_n(text.data(), n, record.bytes.data() + offset);
    // Clears the rest of a longer old text. At least one zero is written, since n is at most width
    // - 1; width must not be 0.
    std::memset(record.bytes.data() + offset + n, 0, width - n);
}
