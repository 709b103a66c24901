// FontChoice: what the font dialog of the text editor answers, and the character format it gives
// the selection. The dialog reports which parts the selection left mixed and the user did not
// set (style, size, face, script); only the parts that are not left mixed change, and effects
// (underline, strike-out, colour) change only when the dialog showed them.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/ui/LogFont.h"

#include <QColor>
#include <QTextCharFormat>

inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_NOFACESEL = 0x00080000;
inline constexpr DWORD CF_NOSTYLESEL = 0x00100000;
inline constexpr DWORD CF_NOSIZESEL = 0x00200000;
inline constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;

struct FontChoice
{
    LOGFONT lf;
    int iPointSize = 0; // tenths of a point
    DWORD Flags = 0;
    QColor rgbColors;
};

// The format to merge into the selection.
QTextCharFormat CharFormatFromFontChoice(const FontChoice& choice);
