// A document with every kind of formatting the writer knows goes through writer and reader and
// comes back with that formatting.
#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <gtest/gtest.h>

using kx::CRtfReader;
using kx::CRtfWriter;

namespace {

// Only family and size are set; weight, slant, lines and colour remain unset until the caller adds
// them, so each run carries just the formatting it is there to prove.
QTextCharFormat Run(const QString& family, qreal size)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(size);
    return format;
}

// Paragraphs: 0 formatted runs, centred; 1 right-aligned with indents and tabs; 2 and 3 bullets;
// 4 after a page break with characters outside the code page.
void BuildLetter(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The cursor starts in the one empty block a new document has, so this shapes paragraph 0
    // instead of adding one. The four insertBlock calls below then bring the count to 5.
    c.setBlockFormat(centred);
    QTextCharFormat bold = Run("Serif", 18);
    bold.setFontWeight(QFont::Bold);
    c.insertText("Bold ", bold);
    QTextCharFormat italic = Run("Sans", 10);
    italic.setFontItalic(true);
    italic.setForeground(QColor(200, 0, 0));
    c.insertText("italic red ", italic);
    QTextCharFormat underline = Run("Serif", 12);
    underline.setFontUnderline(true);
    underline.setFontStrikeOut(true);
    underline.setForeground(QColor(0, 0, 255));
    // Braces and the backslash are RTF's own syntax characters. They come back as text only if the
    // writer escapes them and the reader undoes it.
    c.insertText("under{line}\\", underline);

    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignRight);
    indented.setLeftMargin(36);
    indented.setRightMargin(18);
    // Negative, so the first line hangs out of the indent: the sign has to survive as well as the
    // number.
    indented.setTextIndent(-9);
    indented.setTabPositions(
        {QTextOption::Tab(72, QTextOption::LeftTab), QTextOption::Tab(144, QTextOption::LeftTab)});
    c.insertBlock(indented);
    c.insertText("a\tb\tc", Run("Sans", 12));

    // A fresh format is passed because insertBlock() without one would carry over the right
    // alignment, indents and tabs of the paragraph before.
    c.insertBlock(QTextBlockFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.createList(bullets);
    c.insertText("first point", Run("Sans", 12));
    // Here the carrying over is wanted: the new block takes the format of the current one, list
    // membership included, and so becomes the second item of the same list.
    c.insertBlock();
    c.insertText("second point", Run("Sans", 12));

    QTextBlockFormat afterBreak;
    afterBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(afterBreak);
    c.insertText(QString::fromUtf8("Gr\u00fc\u00dfe \u20ac \u4e2d"), Run("Sans", 12));
}

// A fragment is a stretch of text with one character format, so the index equals the run number
// only while neighbouring runs differ. In paragraph 0 that gives 0 bold, 1 italic, 2 underlined.
// The fragment asked for must exist.
QTextCharFormat FormatAt(const QTextBlock& block, int fragment)
{
    auto it = block.begin();
    for (int i = 0; i < fragment; ++i)
        ++it;
    return it.fragment().charFormat();
}

} // namespace

TEST(RtfRoundTrip, KeepsCharacterParagraphAndListFormatting)
{
    QTextDocument original;
    BuildLetter(original);
    QTextDocument copy;
    ASSERT_TRUE(CRtfReader::Read(CRtfWriter::Write(original), copy).ok());

    // Stops the test here on a wrong count, since the walk with next() below relies on all five
    // blocks.
    ASSERT_EQ(copy.blockCount(), 5);
    EXPECT_EQ(copy.toPlainText().toStdString(), original.toPlainText().toStdString());

    QTextBlock b = copy.begin();
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTextCharFormat f = FormatAt(b, 0);
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Serif");
    EXPECT_EQ(f.fontPointSize(), 18);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    f = FormatAt(b, 1);
    EXPECT_TRUE(f.fontItalic());
    // The checks for absent formatting show that a run's properties end with it: the bold of run 0
    // must not leak into run 1, nor the italic of run 1 into run 2.
    EXPECT_EQ(f.fontWeight(), QFont::Normal);
    EXPECT_EQ(f.foreground().color(), QColor(200, 0, 0));
    EXPECT_FALSE(f.fontStrikeOut());
    EXPECT_EQ(f.fontPointSize(), 10);
    f = FormatAt(b, 2);
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_TRUE(f.fontStrikeOut());
    EXPECT_FALSE(f.fontItalic());
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));

    b = b.next();
    QTextBlockFormat p = b.blockFormat();
    EXPECT_EQ(p.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(p.leftMargin(), 36);
    EXPECT_EQ(p.rightMargin(), 18);
    EXPECT_EQ(p.textIndent(), -9);
    ASSERT_EQ(p.tabPositions().size(), 2);
    EXPECT_EQ(p.tabPositions()[1].position, 144);
    EXPECT_EQ(b.textList(), nullptr);

    QTextBlock first = b.next();
    QTextBlock second = first.next();
    ASSERT_NE(first.textList(), nullptr);
    // Comparing the pointers proves one list with two items; two lists of one item each would look
    // alike in style.
    EXPECT_EQ(first.textList(), second.textList());
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDisc);

    QTextBlock last = second.next();
    EXPECT_EQ(last.textList(), nullptr);
    EXPECT_TRUE(last.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(second.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// Compares whole files, so it also notices changes in properties the test above does not look at.
// It cannot notice something the writer leaves out both times; that is the other test's part.
TEST(RtfRoundTrip, WritingWhatWasReadGivesTheSameFile)
{
    QTextDocument original;
    BuildLetter(original);
    QByteArray once = CRtfWriter::Write(original);
    QTextDocument copy;
    ASSERT_TRUE(CRtfReader::Read(once, copy).ok());
    EXPECT_EQ(CRtfWriter::Write(copy).toStdString(), once.toStdString());
}

TEST(RtfRoundTrip, EmptyParagraphsSurvive)
{
    QTextDocument original;
    // Each newline starts a block, so this makes five paragraphs: "one", two empty ones, "four"
    // and an empty last one, which is the easiest to lose or double at the end of a file.
    original.setPlainText("one\n\n\nfour\n");
    QTextDocument copy;
    ASSERT_TRUE(CRtfReader::Read(CRtfWriter::Write(original), copy).ok());
    EXPECT_EQ(copy.toPlainText(), "one\n\n\nfour\n");
}
