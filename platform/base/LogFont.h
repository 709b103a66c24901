// LOGFONT: a font as the old system stores it, 60 bytes in this order (little-endian, packed):
// height, width, escapement, orientation and weight (32-bit each), italic, underline, strike-out,
// character set, output, clipping and quality precision and pitch-and-family (a byte each), then
// the face name (32 bytes, zero-terminated). Negative heights are character heights in pels.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

inline constexpr int LF_FACESIZE = 32;

#pragma pack(push, 1)
struct LOGFONT
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
#pragma pack(pop)

static_assert(sizeof(LOGFONT) == 60, "a stored LOGFONT is 60 bytes");
