#include "platform/kxhelp/kxhelp.h"

#include <cstring>

namespace {

constexpr std::string_view kFontKey = "Fonts";

} // namespace

BOOL kxhelpGetFont(std::string_view key, LOGFONT* pFont, UINT nSize)
{
    if (pFont == nullptr || nSize != sizeof(LOGFONT))
        return FALSE;
    const auto bytes = kxhelpGetRegistryUserBinary(kFontKey, key);
    if (!bytes || bytes->size() != sizeof(LOGFONT))
        return FALSE;
    std::memcpy(pFont, bytes->data(), sizeof(LOGFONT));
    pFont->lfFaceName[LF_FACESIZE - 1] = '\0';
    return TRUE;
}

BOOL kxhelpSetFont(std::string_view key, const LOGFONT* pFont, UINT nSize)
{
    if (pFont == nullptr || nSize != sizeof(LOGFONT))
        return FALSE;
    const auto* bytes = reinterpret_cast<const BYTE*>(pFont);
    return kxhelpSetRegistryUserBinary(kFontKey, key,
                                       std::span<const BYTE>(bytes, sizeof(LOGFONT)));
}
