/*
 * Tests CProfileFile on real INI files: lookup with defaults, integer parsing, writes that keep
 * unrelated text, and failures that leave the disk alone. The fixture gives each test its own
 * directory and helpers that write and read the raw file, so results are compared both through the
 * class and byte by byte. Several tests use more than one object on the same path to show that a
 * write starts from the file's present content.
 */
#include "platform/registry/CProfileFile.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using kx::CProfileFile;
using kx::ProfileError;

namespace {

class ProfileFileTest : public ::testing::Test
{
protected:
    // Only the path is worked out here; a test that needs the file calls writeFile(). If the
    // assertion fails, the test body is not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        m_strPath = m_dir.Path(QStringLiteral("KXAPP.INI"));
    }

    // Replaces the whole file, and closes it on return so that the text is on disk before a
    // profile loads it. A failed ASSERT leaves just this helper, not the calling test.
    void writeFile(const QByteArray& text)
    {
        QFile file(m_strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // alike here.
    QByteArray readFile()
    {
        QFile file(m_strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestIsolation m_dir;
    QString m_strPath;
};

TEST_F(ProfileFileTest, ReadsValuesWithDefaultsIgnoringCase)
{
    // Mixes LF and CRLF endings, blanks around "=" and after a value, and a quoted value. Unquoted
    // blanks and the CR must be dropped, while quotes go but protect the blanks inside them.
    writeFile("; settings\n[KexoraFax]\nDefaultDir = /srv/fax \n[BalloonHelp]\r\n"
              "WaitTime=750\r\nQuoted=\"  padded \"\n");
    CProfileFile profile(m_strPath.toStdString());
    ASSERT_TRUE(profile.Load().ok());
    EXPECT_EQ(profile.GetProfileString("kexorafax", "DEFAULTDIR", "x"), "/srv/fax");
    EXPECT_EQ(profile.GetProfileString("KexoraFax", "Missing", "fallback"), "fallback");
    EXPECT_EQ(profile.GetProfileString("NoSection", "DefaultDir", ""), "");
    EXPECT_EQ(profile.GetProfileInt("balloonhelp", "waittime", 5), 750);
    EXPECT_EQ(profile.GetProfileInt("BalloonHelp", "Missing", 5), 5);
    EXPECT_EQ(profile.GetProfileString("BalloonHelp", "Quoted", ""), "  padded ");
}

TEST_F(ProfileFileTest, IntegersReadAsTheFrameworkReadsThem)
{
    struct Case
    {
        const char* pszText;
        int nExpected;
    };
    // The key is present in each case, so the default 99 must never come back: leading digits
    // count, as in "7 apples", and text without any gives 0.
    const Case cases[] = {{"12", 12}, {"-3", -3}, {"7 apples", 7}, {"none", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        writeFile(QByteArray("[S]\nK=") + c.pszText + "\n");
        CProfileFile profile(m_strPath.toStdString());
        ASSERT_TRUE(profile.Load().ok());
        EXPECT_EQ(profile.GetProfileInt("S", "K", 99), c.nExpected);
    }
}

TEST_F(ProfileFileTest, WritesKeepEverythingElseAndTheFirstSpelling)
{
    writeFile("; kept comment\n[Kexora]\nMAPIEnabled=0\nodd line\n[Other]\nA=1\n");
    CProfileFile profile(m_strPath.toStdString());
    ASSERT_TRUE(profile.Load().ok());
    // The other spelling must find the existing key and change it in place; the file keeps
    // "MAPIEnabled" under "[Kexora]".
    ASSERT_TRUE(profile.WriteProfileInt("KEXORA", "mapienabled", 1).ok());
    // A new section goes to the end of the file. The value may hold "=", since only the first one
    // on a line separates key from value.
    ASSERT_TRUE(profile.WriteProfileString("New Section", "Key", "value with = sign").ok());
    EXPECT_EQ(readFile(), QByteArray("; kept comment\n[Kexora]\nMAPIEnabled=1\nodd line\n"
                                     "[Other]\nA=1\n[New Section]\nKey=value with = sign\n"));
    EXPECT_EQ(profile.GetProfileInt("Kexora", "MAPIEnabled", 0), 1);

    // A write by another object is not undone by this one's next write.
    CProfileFile other(m_strPath.toStdString());
    ASSERT_TRUE(other.WriteProfileString("Other", "B", "2").ok());
    // This object loaded before B was written, so the write has to take in the file's present
    // content first; saving its old copy would drop B.
    ASSERT_TRUE(profile.WriteProfileString("Other", "C", "3").ok());
    EXPECT_EQ(profile.GetProfileString("Other", "B", ""), "2");
    // A third object reads just what is on disk, apart from what the other two hold in memory.
    CProfileFile fresh(m_strPath.toStdString());
    ASSERT_TRUE(fresh.Load().ok());
    EXPECT_EQ(fresh.GetProfileString("Other", "B", ""), "2");
    EXPECT_EQ(fresh.GetProfileString("Other", "C", ""), "3");
}

TEST_F(ProfileFileTest, AMissingFileIsAnEmptyProfileAndIsCreatedOnWrite)
{
    CProfileFile profile(CProfileFile::defaultPath());
    EXPECT_EQ(profile.path(), m_dir.Path(QStringLiteral("data/KXAPP.INI")).toStdString());
    // No file exists yet, and that counts as success, unlike a file that exists but cannot be
    // read.
    ASSERT_TRUE(profile.Load().ok());
    EXPECT_EQ(profile.GetProfileInt("Kexora", "MAPIEnabled", 0), 0);
    ASSERT_TRUE(profile.WriteProfileInt("Kexora", "MAPIEnabled", 1).ok());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(profile.path())));
}

TEST_F(ProfileFileTest, CancelledSaveLeavesPreviousFileWhole)
{
    writeFile("[Kexora]\nMAPIEnabled=0\n");
    CProfileFile profile(m_strPath.toStdString());
    ASSERT_TRUE(profile.Load().ok());
    // The guard is asked before the new content takes the file's place; returning false gives up
    // the save.
    profile.SetCommitGuard([] { return false; });
    auto result = profile.WriteProfileInt("Kexora", "MAPIEnabled", 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), ProfileError::Cancelled);
    EXPECT_EQ(readFile(), QByteArray("[Kexora]\nMAPIEnabled=0\n"));
    // Memory still agrees with the file, and no temporary file is left behind.
    EXPECT_EQ(profile.GetProfileInt("Kexora", "MAPIEnabled", 7), 0);
    // A temporary file left beside the profile would show up as a second entry.
    EXPECT_EQ(QDir(m_dir.Root()).entryList(QDir::Files), QStringList{QStringLiteral("KXAPP.INI")});
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadIsReportedAndKept)
{
    // A directory where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(m_strPath + QStringLiteral("/inside")));
    CProfileFile profile(m_strPath.toStdString());
    auto loaded = profile.Load();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), ProfileError::ReadFailed);
    // A write has to read the file first, so it fails with the same error before it changes
    // anything.
    auto written = profile.WriteProfileString("Kexora", "MAPIEnabled", "1");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), ProfileError::ReadFailed);
    EXPECT_TRUE(QDir(m_strPath + QStringLiteral("/inside")).exists());
}

TEST_F(ProfileFileTest, TextThatWouldBreakTheFileIsRefused)
{
    writeFile("[S]\nK=1\n");
    CProfileFile profile(m_strPath.toStdString());
    // Each case would read back as something else: a newline in the value starts another line, an
    // empty key has no name, "a=b" would become key "a", and "]" would end the section header
    // early.
    for (const auto& [section, key, value] :
         {std::tuple{"S", "K", "two\nlines"}, std::tuple{"S", "", "v"}, std::tuple{"S", "a=b", "v"},
          std::tuple{"S]", "K", "v"}}) {
        SCOPED_TRACE(std::string(section) + "|" + key + "|" + value);
        auto result = profile.WriteProfileString(section, key, value);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), ProfileError::InvalidText);
    }
    // The text is unchanged after all four attempts, so a refusal comes before any saving.
    EXPECT_EQ(readFile(), QByteArray("[S]\nK=1\n"));
}

} // namespace
