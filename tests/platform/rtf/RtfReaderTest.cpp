// Rich text as other programs write it, and damaged rich text.
#include "platform/rtf/CRtfReader.h"

#include <QTextBlock>
#include <QTextList>
#include <gtest/gtest.h>

using kx::CRtfReader;
using kx::RtfError;

TEST(RtfReader, ReadsWordProcessorOutputAndSkipsWhatItDoesNotKnow)
{
    QByteArray rtf =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman Times New Roman;}}
{\colortbl ;\red255\green0\blue0;}
{\*\generator Some Writer 5.0;}{\info{\title Secret title}{\author Someone}}
{\stylesheet{\s0 Normal;}}{\*\unknowndest with text that must not show}
\viewkind4\uc1\pard\qc\f1\fs28 Caf\'e9 \b bold\b0  \u8364? \cf1 red\cf0\par
\pard\li720{\pntext\f0\'B7\tab}{\*\pn\pnlvlblt\pnf0{\pntxtb\'B7}}\fi-360 item\par
{\pict\wmetafile8 0a0b0c0d}\pard plain\par
})";
    QTextDocument doc;
    ASSERT_TRUE(CRtfReader::Read(rtf, doc).ok());
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("Caf\u00e9 bold \u20ac red\nitem\nplain"));

    QTextBlock first = doc.begin();
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    auto it = first.begin();
    EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList().value(0), "Times New Roman");
    // \fs counts half points, so \fs28 is 14 points.
    EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 14);
    ++it;
    EXPECT_EQ(it.fragment().text(), "bold");
    EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
    // Skips the unformatted run with the euro sign between the bold and the red text.
    ++it;
    ++it;
    EXPECT_EQ(it.fragment().text(), "red");
    // The colour table opens with an empty entry for the default colour, so \cf1 picks the first
    // colour given, red.
    EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor(255, 0, 0));

    QTextBlock item = first.next();
    ASSERT_NE(item.textList(), nullptr);
    // Indents are in twips, twenty to a point: \li720 gives 36 and \fi-360 gives -18.
    EXPECT_EQ(item.blockFormat().leftMargin(), 36);
    EXPECT_EQ(item.blockFormat().textIndent(), -18);
    // \pard resets the paragraph, which also takes it out of the list.
    EXPECT_EQ(item.next().textList(), nullptr);
}

TEST(RtfReader, RefusesDataThatIsNotRichText)
{
    QTextDocument doc;
    doc.setPlainText("kept");
    for (const char* data : {"plain text", "{\\rtx1 x}", "\x89PNG\r\n"}) {
        SCOPED_TRACE(data);
        auto result = CRtfReader::Read(QByteArray(data), doc);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), RtfError::NotRtf);
        // The document must not be cleared before the data is known to be rich text.
        EXPECT_EQ(doc.toPlainText(), "kept");
    }
}

TEST(RtfReader, EmptyDataIsAnEmptyText)
{
    for (const char* data : {"", " \r\n"}) {
        SCOPED_TRACE(data);
        QTextDocument doc;
        doc.setPlainText("replaced");
        ASSERT_TRUE(CRtfReader::Read(QByteArray(data), doc).ok());
        EXPECT_TRUE(doc.isEmpty());
    }
}

TEST(RtfReader, DamagedInputGivesWhatCouldBeRead)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        QString text;
    };
    // Damaged parts are dropped and the text around them kept: in the hex case neither escape has
    // two valid digits, so \' goes but zzy stays, and the lone 4 is lost. The data with a zero
    // byte needs its length, 13, or it would end there; its literal is split so that the c is not
    // read as part of \x01.
    const Case cases[] = {
        {"cut off", "{\\rtf1 hello wor", "hello wor"},
        {"cut off in a control word", "{\\rtf1 hello\\b", "hello"},
        {"lone backslash at the end", "{\\rtf1 hello\\", "hello"},
        {"too many closing braces", "{\\rtf1 a}}}}} b}", "a b"},
        {"damaged hex escape", "{\\rtf1 x\\'zzy\\'4}", "xzzy"},
        {"absurd numbers", "{\\rtf1\\fs99999999999999999999\\li-9999999999 big\\u-999999999?}",
         QString("big") + QChar(0)},
        {"unknown font and colour", "{\\rtf1\\f77\\cf9 text}", "text"},
        {"nul and control bytes",
         QByteArray("{\\rtf1 a\0b\x01"
                    "c}",
                    13),
         "abc"},
        {"cut off font table", "{\\rtf1{\\fonttbl{\\f0 Ar", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(CRtfReader::Read(c.data, doc).ok());
        QString text = doc.toPlainText();
        text.remove(QChar(0));
        QString expected = c.text;
        expected.remove(QChar(0));
        EXPECT_EQ(text.toStdString(), expected.toStdString());
    }
}

TEST(RtfReader, DeepNestingCostsNothing)
{
    QByteArray rtf = "{\\rtf1 before";
    // A reader that called itself for each brace could exhaust the stack here. Only the text
    // around the groups is checked, so the test does not settle what becomes of the innermost
    // word.
    rtf += QByteArray(200000, '{');
    rtf += "deep";
    rtf += QByteArray(200000, '}');
    rtf += " after}";
    QTextDocument doc;
    ASSERT_TRUE(CRtfReader::Read(rtf, doc).ok());
    EXPECT_TRUE(doc.toPlainText().startsWith("before"));
    EXPECT_TRUE(doc.toPlainText().endsWith(" after"));
}

TEST(RtfReader, PageBreaksBreakBeforeTheNextParagraph)
{
    // The break comes once after a finished paragraph and once in the middle of one; the second
    // must end the paragraph itself, and the first must not leave an extra empty one.
    for (const char* rtf : {"{\\rtf1 one\\par\\page two\\par}", "{\\rtf1 one\\page two}"}) {
        SCOPED_TRACE(rtf);
        QTextDocument doc;
        ASSERT_TRUE(CRtfReader::Read(rtf, doc).ok());
        ASSERT_EQ(doc.blockCount(), 2);
        EXPECT_EQ(doc.toPlainText(), "one\ntwo");
        EXPECT_TRUE(doc.lastBlock().blockFormat().pageBreakPolicy() &
                    QTextFormat::PageBreak_AlwaysBefore);
    }
}
