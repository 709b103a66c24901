// A little-endian reader over a byte range that never reads past the range's end.
//
// Every parser of stored resources (module directory, dialog templates, menus, accelerator tables,
// version records) reads through it: each read says whether the bytes were there, so a short or
// damaged payload becomes an error instead of a read beyond the buffer. The reader does not own the
// bytes; the caller keeps them alive while it reads.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>

class CByteReader
{
public:
    CByteReader(const char* data, std::size_t size) : m_pData(data), m_nSize(size) {}

    std::size_t Pos() const { return m_nPos; }
    std::size_t Size() const { return m_nSize; }
    std::size_t Remaining() const { return m_nSize - m_nPos; }

    // Moves to an absolute offset; FALSE (and no move) beyond the end.
    bool Seek(std::size_t pos)
    {
        if (pos > m_nSize)
            return false;
        m_nPos = pos;
        return true;
    }
    bool Skip(std::size_t count) { return count <= Remaining() && Seek(m_nPos + count); }
    // Moves up to the next multiple of `alignment`, counted from the start of the range.
    bool Align(std::size_t alignment)
    {
        const std::size_t rest = m_nPos % alignment;
        return rest == 0 || Skip(alignment - rest);
    }

    std::optional<WORD> ReadWord()
    {
        if (Remaining() < 2)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(m_pData + m_nPos);
        m_nPos += 2;
        return static_cast<WORD>(p[0] | (p[1] << 8));
    }
    std::optional<DWORD> ReadDword()
    {
        if (Remaining() < 4)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(m_pData + m_nPos);
        m_nPos += 4;
        return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
               (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
    }
    std::optional<std::int16_t> ReadShort()
    {
        const auto word = ReadWord();
        if (!word)
            return std::nullopt;
        return static_cast<std::int16_t>(*word);
    }
    // A zero-terminated UTF-16 string; the terminator is consumed. nullopt when no terminator
    // lies inside the range (and no move then).
    std::optional<std::u16string> ReadWideString()
    {
        // The terminator is found first, so that the text is made at its length at once.
        const auto* p = reinterpret_cast<const unsigned char*>(m_pData + m_nPos);
        const std::size_t units = Remaining() / 2;
        std::size_t length = 0;
        while (length < units && (p[2 * length] | p[2 * length + 1]) != 0)
            ++length;
        if (length == units)
            return std::nullopt;
        std::u16string text(length, u'\0');
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        m_nPos += 2 * (length + 1);
        return text;
    }
    const char* Here() const { return m_pData + m_nPos; }

private:
    const char* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};
