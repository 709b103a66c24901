/*
 * Expands a printf-style format in one pass: plain text is copied, and each conversion is parsed
 * into a Conversion, matched with the next argument and rendered by formatOne, or by padText for a
 * text. A mismatch ends the whole call with a message, and the output built so far is dropped.
 * Arguments are taken strictly in order, one per conversion; those left over at the end are
 * ignored.
 */
#include "platform/resources/CStringFormatter.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kMaxField = 512;

struct Conversion
{
    std::string flags;
    int width = -1;
    int precision = -1;
    char conv = 0;
};

// Reads a run of digits as a field width or precision; -1 when there are none.
bool readNumber(const std::string& format, std::size_t& i, int& out)
{
    out = -1;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        out = (out < 0 ? 0 : out * 10) + (format[i] - '0');
        // Testing after each digit keeps the value small: at most 512 enters the next step, so 512
        // * 10 + 9 cannot overflow an int.
        if (out > kMaxField)
            return false;
        ++i;
    }
    return true;
}

// Formats one checked conversion. The format handed to snprintf is built here from the parsed
// parts, never taken from the resource, so it is safe although it is not a literal.
template <typename T>
std::string formatOne(const Conversion& c, const char* lengthModifier, T value)
{
    std::string spec = "%" + c.flags;
    if (c.width >= 0)
        spec += std::to_string(c.width);
    if (c.precision >= 0)
        spec += "." + std::to_string(c.precision);
    // The modifier must agree with T, since snprintf reads the argument by the spec alone: flag 0,
    // width 5 and a long long with d give %05lld.
    spec += lengthModifier;
    spec += c.conv;
    // This makes 1088 characters. The largest double has 309 digits before the point, so %f with a
    // sign, the point and 512 decimals needs 823.
    std::vector<char> buffer(static_cast<std::size_t>(2 * kMaxField + 64));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
#pragma GCC diagnostic pop
    if (n < 0)
        return {};
    // snprintf returns the length it wanted, so min caps it at what the buffer holds before the
    // terminator. Passing a length also keeps the zero byte that %c makes of 0.
    return std::string(buffer.data(), std::min(static_cast<std::size_t>(n), buffer.size() - 1));
}

// %s by hand, so that a text of any length is taken whole.
std::string padText(const Conversion& c, std::string text)
{
    // Lengths count bytes. Precision cuts before width pads, as in C: %5.2s of "abc" gives three
    // spaces and "ab".
    if (c.precision >= 0 && text.size() > static_cast<std::size_t>(c.precision))
        text.resize(static_cast<std::size_t>(c.precision));
    if (c.width > 0 && text.size() < static_cast<std::size_t>(c.width)) {
        const std::string pad(static_cast<std::size_t>(c.width) - text.size(), ' ');
        text = c.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

std::string describe(std::size_t index, char conv)
{
    return "conversion %" + std::string(1, conv) + " (argument " + std::to_string(index + 1) + ")";
}

} // namespace

kx::Result<std::string, std::string> CStringFormatter::Format(const std::string& format,
                                                              std::initializer_list<FormatArg> args)
{
    std::string out;
    auto next = args.begin();
    std::size_t index = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // From here i may equal format.size(), as with a lone % at the end; the tests below allow
        // for that, and the check for an incomplete conversion catches it.
        ++i;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        Conversion c;
        // A leading 0 is taken as a flag here, so %08x has flag 0 and width 8.
        while (i < format.size() && std::string("-+ #0").find(format[i]) != std::string::npos)
            c.flags += format[i++];
        if (!readNumber(format, i, c.width))
            return kx::fail("field width too large in \"" + format + "\"");
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!readNumber(format, i, c.precision))
                return kx::fail("precision too large in \"" + format + "\"");
            // A point without digits means precision zero, as in C: %.f of 2.7 gives 3.
            if (c.precision < 0)
                c.precision = 0;
        }
        if (i < format.size() && (format[i] == '*' || format[i] == '$'))
            return kx::fail("'*' widths and positional arguments are not supported in \"" + format +
                            "\"");
        // Length modifiers are skipped and not kept, because the argument carries its own type.
        // compare accepts an i equal to the size and then finds no match.
        if (format.compare(i, 3, "I64") == 0)
            i += 3;
        else
            while (i < format.size() && (format[i] == 'h' || format[i] == 'l'))
                ++i;
        if (i >= format.size())
            return kx::fail("incomplete conversion at the end of \"" + format + "\"");
        c.conv = format[i];
        // Whatever is outside this list fails here, which leaves only floating-point conversions
        // for the default case below.
        if (std::string("diuoxXceEfFgGs").find(c.conv) == std::string::npos)
            return kx::fail("unsupported conversion %" + std::string(1, c.conv) + " in \"" +
                            format + "\"");
        if (next == args.end())
            return kx::fail(describe(index, c.conv) + " has no argument in \"" + format + "\"");
        const FormatArg& arg = *next;
        const auto& value = arg.Value();
        ++next;
        const bool isInteger = std::holds_alternative<std::int64_t>(value) ||
                               std::holds_alternative<std::uint64_t>(value);
        switch (c.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'c':
            if (!isInteger)
                return kx::fail(describe(index, c.conv) + " needs an integer in \"" + format +
                                "\"");
            if (c.conv == 'c') {
                const auto code = std::holds_alternative<std::int64_t>(value)
                                      ? static_cast<int>(std::get<std::int64_t>(value))
                                      : static_cast<int>(std::get<std::uint64_t>(value));
                out += formatOne(c, "", code);
            } else if (std::holds_alternative<std::int64_t>(value) &&
                       std::string("uoxX").find(c.conv) != std::string::npos && !arg.IsWide()) {
                out += formatOne(c, "", static_cast<unsigned>(std::get<std::int64_t>(value)));
            } else if (std::holds_alternative<std::int64_t>(value)) {
                out += formatOne(c, "ll", static_cast<long long>(std::get<std::int64_t>(value)));
            } else {
                out += formatOne(c, "ll",
                                 static_cast<unsigned long long>(std::get<std::uint64_t>(value)));
            }
            break;
        case 's':
            if (!std::holds_alternative<std::string>(value))
                return kx::fail(describe(index, c.conv) + " needs a text in \"" + format + "\"");
            out += padText(c, std::get<std::string>(value));
            break;
        default: // floating point
            if (std::holds_alternative<std::string>(value))
                return kx::fail(describe(index, c.conv) + " needs a number in \"" + format + "\"");
            double number = 0;
            if (const auto* d = std::get_if<double>(&value))
                number = *d;
            else if (const auto* s = std::get_if<std::int64_t>(&value))
                number = static_cast<double>(*s);
            else
                number = static_cast<double>(std::get<std::uint64_t>(value));
            out += formatOne(c, "", number);
            break;
        }
        ++index;
    }
    return out;
}
