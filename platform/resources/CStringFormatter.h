// printf-style formatting of resource strings, safe against any format text.
//
// The formats come from resource and skin modules, that is from files, so a format is never
// handed to the C library as it stands: each conversion is parsed, checked against the kind of
// the argument it consumes, and formatted on its own. A conversion without an argument, with an
// argument of another kind, "%n", "*" widths or positional arguments make the whole format fail;
// nothing is read from an argument that was not passed.
//
// Supported: flags "-+ #0", width and precision as numbers (at most 512), the length modifiers
// h, hh, l, ll and I64 (they do not change the argument's kind), and the conversions
// d i u o x X c (integers), e E f F g G (floating point, integers widen), s (text), %%.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

// One argument of a format: an integer, a floating-point number or a text.
class FormatArg
{
public:
    template <typename T>
    requires std::is_integral_v<T> FormatArg(T value)
    {
        if constexpr (std::is_signed_v<T>)
            m_value = static_cast<std::int64_t>(value);
        else
            m_value = static_cast<std::uint64_t>(value);
    }
    FormatArg(double value) : m_value(value) {}
    FormatArg(const char* text) : m_value(std::string(text ? text : "")) {}
    FormatArg(std::string text) : m_value(std::move(text)) {}

    const std::variant<std::int64_t, std::uint64_t, double, std::string>& Value() const
    {
        return m_value;
    }
    // Whether the integer was wider than 32 bits: %x of an int shows 32 bits, as in C.
    bool IsWide() const { return m_bWide; }

private:
    bool m_bWide = false;
    std::variant<std::int64_t, std::uint64_t, double, std::string> m_value;
};

class CStringFormatter
{
public:
    // The formatted text, or a message that says which conversion did not fit.
    static kx::Result<std::string, std::string> Format(const std::string& format,
                                                       std::initializer_list<FormatArg> args);
};
