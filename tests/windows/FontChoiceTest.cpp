// The font dialog's answer as the format the editor merges into the selection.
#include "windows/FontChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(FontChoice, OnlyThePartsNotLeftMixedChange)
{
    FontChoice choice;
    choice.lf.lfWeight = 700;
    choice.lf.lfItalic = 1;
    choice.lf.lfUnderline = 1;
    choice.lf.lfStrikeOut = 1;
    choice.lf.lfFaceName = "Serif";
    choice.iPointSize = 140;
    choice.rgbColors = QColor(0, 0, 255);
    struct Case
    {
        DWORD flags;
        bool bStyle, bSize, bFace, bEffects;
    };
    const Case cases[] = {
        {CF_EFFECTS, true, true, true, true},
        {0, true, true, true, false},
        {CF_EFFECTS | CF_NOSTYLESEL, false, true, true, true},
        {CF_EFFECTS | CF_NOSIZESEL, true, false, true, true},
        {CF_EFFECTS | CF_NOFACESEL | CF_NOSCRIPTSEL, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        choice.Flags = c.flags;
        const QTextCharFormat format = CharFormatFromFontChoice(choice);
        EXPECT_EQ(format.hasProperty(QTextFormat::FontWeight), c.bStyle);
        EXPECT_EQ(format.hasProperty(QTextFormat::FontItalic), c.bStyle);
        if (c.bStyle) {
            EXPECT_EQ(format.fontWeight(), QFont::Bold);
            EXPECT_TRUE(format.fontItalic());
        }
        EXPECT_EQ(format.hasProperty(QTextFormat::FontPointSize), c.bSize);
        if (c.bSize) {
            EXPECT_EQ(format.fontPointSize(), 14.0);
        }
        EXPECT_EQ(format.hasProperty(QTextFormat::FontFamilies), c.bFace);
        EXPECT_EQ(format.hasProperty(QTextFormat::FontStrikeOut), c.bEffects);
        EXPECT_EQ(format.hasProperty(QTextFormat::ForegroundBrush), c.bEffects);
        if (c.bEffects) {
            EXPECT_TRUE(format.fontStrikeOut());
            EXPECT_TRUE(format.fontUnderline());
            EXPECT_EQ(format.foreground().color(), QColor(0, 0, 255));
        }
    }
}

} // namespace
