// Little-endian output for the binary resource layouts the compiler writes.
#pragma once

#include "platform/base/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <string>

// Grows one byte buffer from front to back, so callers set a record's layout by the order of their
// calls; numbers and text units are all split through Word.
class CRcBinary
{
public:
    void Word(unsigned value)
    {
        m_data.append(static_cast<char>(value & 0xFF));
        m_data.append(static_cast<char>((value >> 8) & 0xFF));
    }
    void Dword(DWORD value)
    {
        Word(value & 0xFFFF);
        Word(value >> 16);
    }
    // Keeps the low 16 bits: -1 becomes FF FF, 0x12345 becomes 45 23.
    void Short(long long value) { Word(static_cast<unsigned>(value) & 0xFFFF); }
    // A zero-terminated UTF-16 string from UTF-8 text.
    void WideString(const std::string& utf8)
    {
        for (const char16_t unit : QString::fromUtf8(utf8).toStdU16String())
            Word(unit);
        Word(0);
    }
    void Bytes(const QByteArray& bytes) { m_data.append(bytes); }
    void Align4()
    {
        // Counts from the start of the buffer, so 6 bytes grow to 8.
        while (m_data.size() % 4 != 0)
            m_data.append('\0');
    }

    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
};
