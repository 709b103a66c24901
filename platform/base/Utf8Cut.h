// Cutting UTF-8 text to a number of bytes without leaving half a character at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

// The length of the longest prefix of the text of at most nMax bytes that ends on a character
// boundary.
inline std::size_t Utf8CutLength(std::string_view text, std::size_t nMax)
{
    if (text.size() <= nMax)
        return text.size();
    std::size_t n = nMax;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

inline std::string Utf8Cut(std::string_view text, std::size_t nMax)
{
    return std::string(text.substr(0, Utf8CutLength(text, nMax)));
}

} // namespace kx
