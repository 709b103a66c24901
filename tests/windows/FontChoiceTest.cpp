// What the font dialog starts from for a selection, and its answer as the format the editor
// merges into the selection.
#include "windows/FontChoice.h"

#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(FontChoice, TheSelectionsMixedPartsAreFlagged)
{
    constexpr DWORD kDialog = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOVECTORFONTS;
    struct Case
    {
        const char* name;
        std::function<void(QTextCharFormat&)> second; // the format of the second word
        DWORD flags;
    };
    // Bold and italic share the one style flag, so a difference in either blocks both. The last
    // three rows lose CF_EFFECTS instead of gaining a flag.
    const Case cases[] = {
        {"all alike", [](QTextCharFormat&) {}, kDialog | CF_EFFECTS},
        {"bold and plain", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); },
         kDialog | CF_EFFECTS | CF_NOSTYLESEL},
        {"italic and plain", [](QTextCharFormat& f) { f.setFontItalic(true); },
         kDialog | CF_EFFECTS | CF_NOSTYLESEL},
        {"two sizes", [](QTextCharFormat& f) { f.setFontPointSize(20); },
         kDialog | CF_EFFECTS | CF_NOSIZESEL},
        {"two faces", [](QTextCharFormat& f) { f.setFontFamilies({"Monospace"}); },
         kDialog | CF_EFFECTS | CF_NOFACESEL},
        {"underlined and plain", [](QTextCharFormat& f) { f.setFontUnderline(true); }, kDialog},
        {"struck out and plain", [](QTextCharFormat& f) { f.setFontStrikeOut(true); }, kDialog},
        {"red and automatic", [](QTextCharFormat& f) { f.setForeground(QColor(Qt::red)); },
         kDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        QFont base("Serif");
        base.setPointSize(12);
        // Text whose format sets no size or family falls back to this font, which is where the
        // expected 12 points and the non-empty face name come from.
        document.setDefaultFont(base);
        QTextCursor cursor(&document);
        cursor.insertText("one ", QTextCharFormat());
        QTextCharFormat second;
        c.second(second);
        cursor.insertText("two", second);
        cursor.insertText(" three", QTextCharFormat());
        // The selection starts inside the first word and ends inside the second.
        cursor.setPosition(2);
        // The text is "one two three" with the second format on positions 4 to 7, so the range 2
        // to 6 covers "e tw", two characters of each format.
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        const FontChoice choice = FontChoiceFromSelection(cursor);
        EXPECT_EQ(choice.Flags, c.flags);
        // Sizes are in tenths of a point: 12 points give 120, and a mixed size gives 0. A mixed
        // face likewise leaves the name empty.
        EXPECT_EQ(choice.iPointSize, (c.flags & CF_NOSIZESEL) ? 0 : 120);
        EXPECT_EQ(choice.lf.lfFaceName.empty(), (c.flags & CF_NOFACESEL) != 0);

        // Inside the first word alone nothing is mixed.
        cursor.setPosition(0);
        // Covers just "one", so the differing second word, though still in the document, must not
        // influence the result.
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        EXPECT_EQ(FontChoiceFromSelection(cursor).Flags, kDialog | CF_EFFECTS);
    }

    // Without a selection the format at the caret is the start, with its colour.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(Qt::blue));
    // The cursor ends up behind the inserted text with nothing selected, and takes its format from
    // the character before it.
    cursor.insertText("bold", format);
    const FontChoice caret = FontChoiceFromSelection(cursor);
    EXPECT_EQ(caret.Flags, kDialog | CF_EFFECTS);
    EXPECT_EQ(caret.lf.lfWeight, 700);
    EXPECT_EQ(caret.rgbColors, QColor(Qt::blue));
}

TEST(FontChoice, OnlyThePartsNotLeftMixedChange)
{
    // Every part is filled in, so a property missing from the result is due to the flags and not
    // to an empty value.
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
    // With no flags at all, style, size and face still apply and only the effects drop out.
    // CF_NOSCRIPTSEL in the last row makes no difference to the four parts checked.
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
        // hasProperty() is asked, not the value, because an unset weight also reads as a default;
        // only a property that is really absent leaves the text untouched when merged.
        EXPECT_EQ(format.hasProperty(QTextFormat::FontWeight), c.bStyle);
        EXPECT_EQ(format.hasProperty(QTextFormat::FontItalic), c.bStyle);
        if (c.bStyle) {
            EXPECT_EQ(format.fontWeight(), QFont::Bold);
            EXPECT_TRUE(format.fontItalic());
        }
        EXPECT_EQ(format.hasProperty(QTextFormat::FontPointSize), c.bSize);
        if (c.bSize) {
            // The 140 tenths of the choice become 14.0 points, the reverse of the conversion in
            // the test above.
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
