// CTime: a point in time as whole seconds since 1970-01-01 00:00:00 UTC.
//
// The stored files hold times as 32-bit unsigned second counts; in memory a time is 64 bits wide
// and narrowed explicitly, by CTime::ToStored, only where it is written. Value type, no owner.
#pragma once

#include "platform/base/WinTypes.h"

#include <compare>
#include <cstdint>

class CTime
{
public:
    constexpr CTime() = default;
    constexpr explicit CTime(std::int64_t secondsSince1970) : m_seconds(secondsSince1970) {}

    static CTime GetCurrentTime();
    static constexpr CTime FromStored(DWORD stored) { return CTime(stored); }

    constexpr std::int64_t GetTime() const { return m_seconds; }
    // The 32-bit stored form; a time before 1970 is stored as 0, one past 2106 as 0xFFFFFFFF.
    constexpr DWORD ToStored() const
    {
        if (m_seconds < 0)
            return 0;
        if (m_seconds > 0xFFFFFFFFLL)
            return 0xFFFFFFFFu;
        return static_cast<DWORD>(m_seconds);
    }

    constexpr CTime operator+(std::int64_t seconds) const { return CTime(m_seconds + seconds); }
    friend constexpr auto operator<=>(CTime, CTime) = default;

private:
    std::int64_t m_seconds = 0;
};
