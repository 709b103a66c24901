// The helper library's rich-text calls on real files: plain text survives the way to rich text
// and back, the empty test tells text from white space, and a missing file is a failure.
#include "platform/kxhelp/kxhelpRichText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
std::string pathIn(const QTemporaryDir& dir, const char* name)
{
    return QFile::encodeName(dir.filePath(name)).toStdString();
}

void writeFile(const std::string& path, const QByteArray& data)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(KxHelpRichText, PlainTextSurvivesTheWayToRichTextAndBack)
{
    QTemporaryDir dir;
    const auto text = pathIn(dir, "in.txt");
    const auto rtf = pathIn(dir, "note.rtf");
    const auto back = pathIn(dir, "out.txt");
    writeFile(text, "Call me back\nabout the fax, please.\n");

    ASSERT_TRUE(kxhelpConvertASCIItoRTF(text, rtf));
    EXPECT_TRUE(readFile(rtf).startsWith("{\\rtf1"));
    EXPECT_FALSE(kxhelpIsRtfFileEmpty(rtf));
    ASSERT_TRUE(kxhelpConvertRTFtoASCII(rtf, back));
    EXPECT_EQ(readFile(back).trimmed(), QByteArray("Call me back\nabout the fax, please."));
}

TEST(KxHelpRichText, EmptyTestAndMissingFiles)
{
    QTemporaryDir dir;
    const auto blank = pathIn(dir, "blank.rtf");
    writeFile(blank, "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0   \\par \\tab \\par }");
    EXPECT_TRUE(kxhelpIsRtfFileEmpty(blank));

    // A new empty text is rich text with nothing in it.
    const auto created = pathIn(dir, "new.rtf");
    ASSERT_TRUE(kxhelpCreateEmptyRtfFile(created));
    EXPECT_TRUE(readFile(created).startsWith("{\\rtf1"));
    EXPECT_TRUE(kxhelpIsRtfFileEmpty(created));

    const auto missing = pathIn(dir, "missing.rtf");
    EXPECT_FALSE(kxhelpIsRtfFileEmpty(missing));
    EXPECT_FALSE(kxhelpConvertRTFtoASCII(missing, pathIn(dir, "out.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.txt")));
}
