// Plain text to rich text and back, and the empty test, on files.
#include "platform/rtf/CRtfFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kx::CRtfFile;

namespace {

// Returns the path so that a call can be nested in the conversion under test. The file is closed
// when the function returns, so its data is on disk by then. EXPECT is used because ASSERT cannot
// appear in a function that returns a value.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(RtfFile, PlainTextGoesToRichTextAndBack)
{
    QTemporaryDir dir;
    // Braces and backslashes are syntax in rich text and must survive as plain characters. The
    // line ends go in as CR LF and come out as LF.
    QByteArray text =
        "Dear Sir,\r\n\ttabbed {braces} \\ back\r\n\xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n";
    QString txt = Write(dir, "in.txt", text);
    ASSERT_TRUE(CRtfFile::ConvertFromText(txt, dir.filePath("x.rtf")).ok());
    ASSERT_TRUE(CRtfFile::ConvertToText(dir.filePath("x.rtf"), dir.filePath("out.txt")).ok());
    EXPECT_EQ(ReadAll(dir.filePath("out.txt")),
              "Dear Sir,\n\ttabbed {braces} \\ back\n\xc3\xa9t\xc3\xa9 \xe2\x82\xac\n");
}

TEST(RtfFile, OldTextFilesAreReadAsWindowsCodePage)
{
    // A lone 0xE9 is not valid UTF-8, so the bytes are read as Windows-1252, where 0x80 is the
    // euro sign.
    EXPECT_EQ(CRtfFile::DecodeText("caf\xe9 \x80"), QString::fromUtf8("caf\u00e9 \u20ac"));
}

TEST(RtfFile, EmptyMeansNoVisibleText)
{
    QTemporaryDir dir;
    auto blank =
        CRtfFile::IsEmpty(Write(dir, "a.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\par \\tab }"));
    ASSERT_TRUE(blank.ok());
    EXPECT_TRUE(blank.value());
    auto full = CRtfFile::IsEmpty(Write(dir, "b.rtf", "{\\rtf1 x}"));
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(full.value());
    // A missing file is an error, not an empty text.
    EXPECT_FALSE(CRtfFile::IsEmpty(dir.filePath("missing.rtf")).ok());
}

TEST(RtfFile, FailedConversionLeavesTheTargetAlone)
{
    QTemporaryDir dir;
    QString target = Write(dir, "keep.txt", "previous");
    EXPECT_FALSE(CRtfFile::ConvertToText(Write(dir, "bad.rtf", "not rich"), target).ok());
    EXPECT_EQ(ReadAll(target), "previous");
}
