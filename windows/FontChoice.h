// FontChoice: what the font dialog of the text editor starts from and answers, and the character
// format it gives the selection. The flags mark the parts the selection leaves mixed (style,
// size, face, script) and whether the effects (underline, strike-out, colour) are shown; the
// dialog clears a part's flag when the user sets that part. Only the parts not left mixed
// change the selection, and effects change only when the dialog showed them.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/ui/LogFont.h"

#include <QColor>
#include <QTextCharFormat>

class QTextCursor;

inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
inline constexpr DWORD CF_NOFACESEL = 0x00080000;
inline constexpr DWORD CF_NOSTYLESEL = 0x00100000;
inline constexpr DWORD CF_NOSIZESEL = 0x00200000;
inline constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;

struct FontChoice
{
    LOGFONT lf;
    int iPointSize = 0; // tenths of a point
    DWORD Flags = 0;
    QColor rgbColors; // invalid: the text's automatic colour
};

// What the dialog starts from for the cursor's selection (or the format at the caret): the
// common font of its characters, the flags of the parts that differ among them, and the
// dialog's own flags (screen fonts, start from the font given, no vector fonts).
FontChoice FontChoiceFromSelection(const QTextCursor& cursor);

// The format to merge into the selection.
QTextCharFormat CharFormatFromFontChoice(const FontChoice& choice);
