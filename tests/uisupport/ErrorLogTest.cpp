// The error log's form: one entry a line, one final zero byte right after the last entry, and
// the viewer's rewrite.
#include "uisupport/ErrorLog.h"

#include "UiTestFixture.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Entries are appended to a log in the test's own directory, and the file's bytes are compared
// with what the format demands. SetErrorLog names the log that AppendErrorLog writes to, a setting
// shared by the whole process, so SetUp points it at m_log and TearDown clears it. ReadErrorLog
// and RewriteErrorLog are given the path instead and work as a pair: the length of the text read
// tells the rewrite which part the user has seen.
class ErrorLogTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SetErrorLog(m_log, CResourceModuleStack::Process());
    }
    // With an empty path AppendErrorLog fails, so nothing more is written to this test's log.
    void TearDown() override { SetErrorLog({}, CResourceModuleStack::Process()); }

    QByteArray content() const
    {
        QFile file(QString::fromStdString(m_log));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    static QByteArray prefix(const QDateTime& when)
    {
        const QLocale locale = QLocale::system();
        QString time = locale.timeFormat(QLocale::ShortFormat);
        // Takes the seconds out together with the separator before them: "h:mm:ss AP" becomes
        // "h:mm AP". The locale is the system's, so the expected text follows the machine's
        // settings.
        time.remove(QRegularExpression("[.:]?s+"));
        return (locale.toString(when.time(), time) + "  " +
                locale.toString(when.date(), QLocale::LongFormat) + ":  ")
            .toUtf8();
    }

    ScopedModule m_module{"kexora.kxr"};
    const std::string m_log = path("KEXORA.ERR");
    // A fixed time gives entries equal prefixes, whenever the test runs.
    const QDateTime m_when{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

} // namespace

TEST_F(ErrorLogTest, EntriesStandOneALineAndTheFinalZeroByteEndsTheLast)
{
    ASSERT_TRUE(m_module.Loaded());
    EXPECT_TRUE(AppendErrorLog("first", m_when));
    EXPECT_TRUE(AppendErrorLog("second\nline", m_when));
    // The second entry's line end stands where the first one's zero byte was, and the line break
    // inside "second\nline" has become a space.
    EXPECT_EQ(content(),
              prefix(m_when) + "first\n" + prefix(m_when) + "second line" + QByteArray(1, '\0'));
    auto text = ReadErrorLog(m_log);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.value(),
              (prefix(m_when) + "first\n" + prefix(m_when) + "second line").toStdString());
}

TEST_F(ErrorLogTest, EntriesWrittenBeforeTheResourceModuleLoadsLookTheSame)
{
    // Puts the log in the state of an early program start, where no text can come from the
    // resource module.
    ASSERT_TRUE(CResourceModuleStack::Process().FreeResourceLibrary());
    EXPECT_TRUE(AppendErrorLog("early", m_when));
    ASSERT_TRUE(CResourceModuleStack::Process().LoadResourceLibrary("kexora.kxr"));
    EXPECT_TRUE(AppendErrorLog("later", m_when));
    EXPECT_EQ(content(),
              prefix(m_when) + "early\n" + prefix(m_when) + "later" + QByteArray(1, '\0'));
}

TEST_F(ErrorLogTest, ALogNotEndingInAZeroByteKeepsEveryCharacter)
{
    writeFile(m_log, "written by hand");
    EXPECT_TRUE(AppendErrorLog("next", m_when));
    // The last byte, "d", is no zero byte, so the line end is added after it and overwrites
    // nothing.
    EXPECT_EQ(content(), "written by hand\n" + prefix(m_when) + "next" + QByteArray(1, '\0'));
}

TEST_F(ErrorLogTest, ALogOfEarlierVersionsWithALineEndBeforeItsZeroByteGetsNoEmptyLine)
{
    // Ten characters and a zero byte: the new entry starts at offset 10, with no second line end.
    writeFile(m_log, QByteArray("old entry\n") + '\0');
    EXPECT_TRUE(AppendErrorLog("new", m_when));
    EXPECT_EQ(content(), "old entry\n" + prefix(m_when) + "new" + QByteArray(1, '\0'));
}

TEST_F(ErrorLogTest, AFailedWriteIsReportedAndAMissingFileIsAnEmptyText)
{
    SetErrorLog(path("no-such-dir/KEXORA.ERR"), CResourceModuleStack::Process());
    EXPECT_FALSE(AppendErrorLog("lost"));
    SetErrorLog({}, CResourceModuleStack::Process());
    EXPECT_FALSE(AppendErrorLog("lost"));

    auto missing = ReadErrorLog(m_log);
    // A missing log counts as an empty one, not as a fault.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.value(), "");
    // A directory in the log's place cannot be read as a log.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_log)));
    auto unreadable = ReadErrorLog(m_log);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), ErrorLogFault::Unreadable);
    EXPECT_FALSE(RewriteErrorLog(m_log, 0, "kept"));
}

TEST_F(ErrorLogTest, ARewriteKeepsWhatWasAppendedMeanwhile)
{
    ASSERT_TRUE(AppendErrorLog("one", m_when));
    ASSERT_TRUE(AppendErrorLog("two", m_when));
    auto read = ReadErrorLog(m_log);
    ASSERT_TRUE(read);
    ASSERT_TRUE(AppendErrorLog("meanwhile", m_when));

    // What the user kept ends in a line end or not: the next line follows all the same.
    ASSERT_TRUE(RewriteErrorLog(m_log, read.value().size(), "kept\n"));
    EXPECT_EQ(content(), "kept\n" + prefix(m_when) + "meanwhile" + QByteArray(1, '\0'));
    // The next entry follows on the replaced file.
    ASSERT_TRUE(AppendErrorLog("after", m_when));
    EXPECT_EQ(content(), "kept\n" + prefix(m_when) + "meanwhile\n" + prefix(m_when) + "after" +
                             QByteArray(1, '\0'));
    // The rewrite changed the file's length, so the old size no longer marks what was read.
    read = ReadErrorLog(m_log);
    ASSERT_TRUE(read);
    ASSERT_TRUE(AppendErrorLog("again", m_when));
    ASSERT_TRUE(RewriteErrorLog(m_log, read.value().size(), "kept"));
    EXPECT_EQ(content(), "kept\n" + prefix(m_when) + "again" + QByteArray(1, '\0'));
}

TEST_F(ErrorLogTest, KeepingNothingRemovesTheLogUnlessSomethingWasAppended)
{
    ASSERT_TRUE(AppendErrorLog("one", m_when));
    auto read = ReadErrorLog(m_log);
    ASSERT_TRUE(read);
    ASSERT_TRUE(RewriteErrorLog(m_log, read.value().size(), ""));
    EXPECT_FALSE(exists(m_log));

    ASSERT_TRUE(RewriteErrorLog(m_log, 0, ""));
    EXPECT_FALSE(exists(m_log));

    ASSERT_TRUE(AppendErrorLog("late", m_when));
    // Length 0 says that nothing had been read, so "late" counts as appended since and must
    // survive.
    ASSERT_TRUE(RewriteErrorLog(m_log, 0, ""));
    EXPECT_EQ(content(), prefix(m_when) + "late" + QByteArray(1, '\0'));
}
