/*
 * Stores fonts by name as raw 60-byte binary values through the library's user registry calls,
 * without interpreting the bytes.
 */
#include "platform/kxhelp/kxhelp.h"

#include <algorithm>

namespace {

constexpr std::string_view kFontKey = "Fonts";

} // namespace

std::optional<std::array<BYTE, 60>> kxhelpGetFont(std::string_view key)
{
    const auto bytes = kxhelpGetRegistryUserBinary(kFontKey, key);
    std::array<BYTE, 60> font{};
    // A value of any other length counts as no font, rather than being padded or cut.
    if (!bytes || bytes->size() != font.size())
        return std::nullopt;
    std::copy(bytes->begin(), bytes->end(), font.begin());
    return font;
}

BOOL kxhelpSetFont(std::string_view key, const std::array<BYTE, 60>& font)
{
    return kxhelpSetRegistryUserBinary(kFontKey, key, font);
}
