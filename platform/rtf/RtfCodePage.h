// RtfCodePage: the Windows-1252 code page that rich text uses for its 8-bit characters.
// The reader decodes \'hh escapes and raw 8-bit bytes with it; the writer writes \'hh for the
// characters it holds and \u for all others.
#pragma once

#include <optional>

namespace kx {

class RtfCodePage
{
public:
    static char32_t Decode(unsigned char byte);
    static std::optional<unsigned char> Encode(char32_t c);
};

} // namespace kx
