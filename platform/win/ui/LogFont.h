// LOGFONT: a font as the mailbox file and the font dialogs keep it, 60 little-endian bytes
// (height, width, escapement, orientation and weight as 32-bit values; italic, underline,
// strike-out, character set, three precision and quality bytes, pitch and family; a face name of
// 32 bytes). The one conversion between it and QFont lives here.
#pragma once

#include "platform/base/WinTypes.h"

#include <QFont>
#include <array>
#include <optional>
#include <string>

struct LOGFONT
{
    std::int32_t lfHeight = 0; // negative: character height in pixels; positive: cell height
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0; // 400 normal, 700 bold
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    std::string lfFaceName; // at most 31 bytes are kept

    static constexpr std::size_t kSize = 60;
    static LOGFONT FromBytes(const std::array<BYTE, kSize>& bytes);
    std::array<BYTE, kSize> ToBytes() const;
};

// The font a LOGFONT names; none for a height of 0.
std::optional<QFont> QFontFromLogFont(const LOGFONT& lf);
LOGFONT LogFontFromQFont(const QFont& font);
