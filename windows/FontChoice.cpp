#include "windows/FontChoice.h"

QTextCharFormat CharFormatFromFontChoice(const FontChoice& choice)
{
    QTextCharFormat format;
    if (!(choice.Flags & CF_NOSTYLESEL)) {
        format.setFontWeight(choice.lf.lfWeight == 700 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(choice.lf.lfItalic != 0);
    }
    if (!(choice.Flags & CF_NOSIZESEL) && choice.iPointSize > 0)
        format.setFontPointSize(choice.iPointSize / 10.0);
    if (!(choice.Flags & CF_NOFACESEL) && !choice.lf.lfFaceName.empty())
        format.setFontFamilies({QString::fromStdString(choice.lf.lfFaceName)});
    if (choice.Flags & CF_EFFECTS) {
        format.setFontUnderline(choice.lf.lfUnderline != 0);
        format.setFontStrikeOut(choice.lf.lfStrikeOut != 0);
        if (choice.rgbColors.isValid())
            format.setForeground(choice.rgbColors);
    }
    // The script (character set) has no place in the text's format: Unicode text needs none.
    return format;
}
