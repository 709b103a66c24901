/*
 * Takes a call log from storing calls to copying the whole log elsewhere. The fixture opens a log
 * under m_dir, builds sample calls with call() and reads them back through view(). Update writes
 * the entry number it gives into the caller's record, so a test passes the same record again to
 * replace what it stored. The other tests cover deletion, text fields, a serialized copy read into
 * a second log, damaged copies, and a log that is closed or could not be opened.
 */
#include "platform/calllog/CCallLog.h"
#include "tests/support/TestIsolation.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

// The records are packed: a field may sit at any address, so the checks compare copies of
// fields (DWORD{...}) and never bind a reference to one.
namespace {

class CallLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use m_pLog
        // without checking it.
        ASSERT_TRUE(m_dir.IsReady());
        m_pLog = std::make_unique<CCallLog>(m_dir.Path("data/").toStdString());
        ASSERT_TRUE(m_pLog->IsOpen());
    }

    // The call ends the moment it starts; a test that needs a longer one sets both tEnd and
    // dwDuration itself.
    static CLOGINFO call(LONG tStart, const char* pszNumber, DWORD dwResult)
    {
        CLOGINFO info;
        info.tStart = tStart;
        info.tEnd = tStart;
        info.dwResult = dwResult;
        std::strncpy(info.szNumber, pszNumber, sizeof(info.szNumber) - 1);
        std::strncpy(info.szLineName, "Kexora Line 1", sizeof(info.szLineName) - 1);
        return info;
    }

    // Uses EXPECT because ASSERT needs a function returning void. A failed View gives an empty
    // list but also a recorded failure, so an empty() check cannot pass quietly; callers assert
    // the size before they index.
    std::vector<CCallLogEntry> view()
    {
        auto entries = m_pLog->View();
        EXPECT_TRUE(entries.ok());
        return entries ? entries.value() : std::vector<CCallLogEntry>();
    }

    TestIsolation m_dir;
    // Declared after m_dir and so destroyed before it.
    std::unique_ptr<CCallLog> m_pLog;
};

TEST_F(CallLogTest, UpdatesAddThenReplaceEntriesAndTheViewListsTheNewestFirst)
{
    CLOGINFO first = call(1000, "+1 (425) 5551212", crNotAnswered);
    CLOGINFO second = call(2000, "+44 (20) 79460000", crNotConnected);
    ASSERT_TRUE(m_pLog->Update(first).ok());
    ASSERT_TRUE(m_pLog->Update(second).ok());
    EXPECT_NE(DWORD{first.dwEntry}, 0u);
    EXPECT_NE(DWORD{second.dwEntry}, DWORD{first.dwEntry});

    first.dwResult = crAnswered;
    first.tEnd = 1060;
    first.dwDuration = 60;
    CLOGACTIVITYINFO fax{4, 1010, 1010, 0, 0, 0};
    first.dwActivities |= fax.dwActivity;
    ASSERT_TRUE(m_pLog->Update(first, &fax).ok());
    EXPECT_NE(DWORD{fax.dwEntry}, 0u);
    // The first pass put an entry number into fax, so this one replaces the stored activity: one
    // activity of 40 seconds is left, not two.
    fax.tEnd = 1050;
    fax.dwDuration = 40;
    ASSERT_TRUE(m_pLog->Update(first, &fax).ok()); // the same activity, ended

    const std::vector<CCallLogEntry> entries = view();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(DWORD{entries[0].info.dwEntry}, DWORD{second.dwEntry});
    EXPECT_STREQ(entries[0].info.szNumber, "+44 (20) 79460000");
    const CCallLogEntry& answered = entries[1];
    EXPECT_EQ(DWORD{answered.info.dwResult}, crAnswered);
    EXPECT_EQ(DWORD{answered.info.dwDuration}, 60u);
    EXPECT_EQ(DWORD{answered.info.dwActivities}, 4u);
    EXPECT_STREQ(answered.info.szLineName, "Kexora Line 1");
    ASSERT_EQ(answered.activities.size(), 1u);
    EXPECT_EQ(DWORD{answered.activities[0].dwDuration}, 40u);
    EXPECT_EQ(DWORD{answered.activities[0].dwEntry}, DWORD{fax.dwEntry});
}

TEST_F(CallLogTest, DeleteRemovesTheCallWithItsActivitiesAndClearsTheEntry)
{
    CLOGINFO info = call(1000, "", crNotConnected);
    CLOGACTIVITYINFO page{0x20, 1000, 1000, 0, 1, 0};
    ASSERT_TRUE(m_pLog->Update(info, &page).ok());
    // Delete zeroes dwEntry in the record it is given, so the copy is taken first to keep the
    // number of the removed entry.
    CLOGINFO copy = info;
    ASSERT_TRUE(m_pLog->Delete(info).ok());
    EXPECT_EQ(DWORD{info.dwEntry}, 0u);
    EXPECT_TRUE(view().empty());
    // A record whose entry is gone is refused, not silently stored again.
    ASSERT_FALSE(m_pLog->Delete(copy).ok());
    auto updated = m_pLog->Update(copy);
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error(), CCallLog::Error::NoEntry);
    EXPECT_TRUE(view().empty());
}

TEST_F(CallLogTest, TextsAreBoundAsTheyAreAndCutToTheirFields)
{
    CLOGINFO info = call(1000, "'); DROP TABLE calls; --", crAnswered);
    std::memset(info.szName, 'x', sizeof(info.szName)); // no terminating zero
    ASSERT_TRUE(m_pLog->Update(info).ok());
    const std::vector<CCallLogEntry> entries = view();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].info.szNumber, "'); DROP TABLE calls; --");
    // The field was full to its last byte, and the log keeps that byte for the zero, so the name
    // reads back one character shorter.
    EXPECT_EQ(std::strlen(entries[0].info.szName), sizeof(info.szName) - 1);
}

TEST_F(CallLogTest, ACopyReadsBackIntoAnotherLogAndADamagedCopyAddsNothing)
{
    CLOGINFO info = call(1000, "+1 (425) 5551212", crAnswered);
    CLOGACTIVITYINFO message{8, 1005, 1030, 25, 0, 0};
    ASSERT_TRUE(m_pLog->Update(info, &message).ok());
    CLOGINFO busy = call(500, "5551234", crBusy);
    ASSERT_TRUE(m_pLog->Update(busy).ok());
    QBuffer copy;
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    ASSERT_TRUE(m_pLog->Serialize(copy, CCallLog::Direction::Store).ok());
    copy.close();

    QTemporaryDir other;
    CCallLog restored(other.path().toStdString());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(restored.Serialize(copy, CCallLog::Direction::Load).ok());
    auto entries = restored.View();
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries.value().size(), 2u);
    // The order follows the start time, 1000 before 500, although the call of 500 was stored last.
    EXPECT_STREQ(entries.value()[0].info.szNumber, "+1 (425) 5551212");
    ASSERT_EQ(entries.value()[0].activities.size(), 1u);
    EXPECT_EQ(DWORD{entries.value()[0].activities[0].dwDuration}, 25u);

    // The second cut lacks a single byte, so nearly all of the copy is readable before it fails;
    // the count must still stay at the two entries loaded before.
    for (qsizetype cut : {qsizetype(3), copy.size() - 1}) {
        SCOPED_TRACE(cut);
        QBuffer damaged;
        damaged.setData(copy.data().left(cut));
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        auto loaded = restored.Serialize(damaged, CCallLog::Direction::Load);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), CCallLog::Error::BadCopy);
        EXPECT_EQ(restored.View().value().size(), 2u);
    }

    QBuffer refusing; // opened for reading only: every write fails
    ASSERT_TRUE(refusing.open(QIODevice::ReadOnly));
    auto stored = m_pLog->Serialize(refusing, CCallLog::Direction::Store);
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), CCallLog::Error::WriteFailed);
}

TEST_F(CallLogTest, AClosedLogRefusesEveryOperation)
{
    CLOGINFO info = call(1000, "5551234", crAnswered);
    m_pLog->Close();
    EXPECT_FALSE(m_pLog->IsOpen());
    auto updated = m_pLog->Update(info);
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error(), CCallLog::Error::Closed);
    EXPECT_FALSE(m_pLog->View().ok());
    EXPECT_FALSE(m_pLog->Delete(info).ok());
    EXPECT_FALSE(m_pLog->Dial(&info));

    // The constructor returns no error; a log that could not be opened shows it through IsOpen and
    // refuses View as a closed one does.
    CCallLog unopenable(m_dir.Path("missing/dir").toStdString());
    EXPECT_FALSE(unopenable.IsOpen());
    EXPECT_FALSE(unopenable.View().ok());
}

} // namespace
