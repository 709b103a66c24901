// The global mailbox data file "MAILBOX.DAT": its layout in every version, the id counters, and
// what a damaged file or a failed save leaves behind.
#include "FakeStoreHost.h"

#include <QDir>
#include <QFile>

namespace {

// Compares the global counters and settings in memory with the exact bytes of their file, which
// the tests write and read by hand. Each test starts in a fresh directory with no data file and
// with the defaults in memory. Load and Save return their failures, while drawing an id saves by
// itself and leaves a failure to the host. An open IdBatch puts that save off until the outermost
// batch ends.
class MailboxDataTest : public StoreTest
{
protected:
    CMailboxData& Data() { return m_host->GetMailboxData(); }
    QString DataFile() const { return DataPath(QStringLiteral("MAILBOX.DAT")); }
};

// Twenty bytes, little-endian: version 3, number length 1, first counter 50, message counter 50,
// component counter 0 and two reserved words. fromHex skips the blanks.
const QByteArray kNewFile = QByteArray::fromHex("0300 0100 32000000 32000000 00000000 0000 0000");

} // namespace

TEST_F(MailboxDataTest, NewFileHoldsTheDefaults)
{
    ASSERT_TRUE(Data().Save());
    EXPECT_EQ(ReadFile(DataFile()).toHex(), kNewFile.toHex());
    EXPECT_FALSE(Data().IsModified());
}

TEST_F(MailboxDataTest, EveryVersionLoadsAndSavesAsVersionThree)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        WORD reserved2;
    };
    // Only version 3 keeps its last word, 6. The 77 that ends version 2 is dropped and comes back
    // as 0, and version 1 stops one word earlier.
    const Case cases[] = {
        {"version 3", W(3) + W(2) + DW(7) + DW(1234) + DW(99) + W(5) + W(6), 6},
        {"version 2 with its extra word", W(2) + W(2) + DW(7) + DW(1234) + DW(99) + W(5) + W(77),
         0},
        {"version 1", W(1) + W(2) + DW(7) + DW(1234) + DW(99) + W(5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(DataFile(), c.file);
        ASSERT_TRUE(Data().Load());
        EXPECT_EQ(Data().GetMailboxNumberLength(), 2);
        EXPECT_EQ(Data().GetFirstCounter(), 7);
        EXPECT_EQ(Data().GetMessageIdCounter(), 1234);
        EXPECT_EQ(Data().GetComponentIdCounter(), 99);
        EXPECT_EQ(Data().GetReserved1(), 5);
        EXPECT_EQ(Data().GetReserved2(), c.reserved2);
        // Marked by hand, so that the save does not depend on what Load left in the flag.
        Data().SetModified(TRUE);
        ASSERT_TRUE(Data().Save());
        EXPECT_EQ(ReadFile(DataFile()).toHex(),
                  (W(3) + W(2) + DW(7) + DW(1234) + DW(99) + W(5) + W(c.reserved2)).toHex());
    }
}

TEST_F(MailboxDataTest, UpgradeReadsTheNumberLengthAsOne)
{
    WriteFile(DataFile(), W(3) + W(3) + DW(50) + DW(50) + DW(0) + W(0) + W(0));
    // Must be set before Load, which is where the 3 in the file gives way to 1.
    m_host->m_bUpgrading = true;
    ASSERT_TRUE(Data().Load());
    EXPECT_EQ(Data().GetMailboxNumberLength(), 1);
}

TEST_F(MailboxDataTest, CountersStartAt51And1AndWrapAfterTheLargestValue)
{
    // The counters hold the last id given out, 50 and 0 by default, and step before they answer.
    // They lie at bytes 8 to 15 of the file, behind two words and the first counter.
    EXPECT_EQ(Data().NextMessageId(), 51);
    EXPECT_EQ(Data().NextComponentId(), 1);
    // Every step is saved at once.
    EXPECT_EQ(ReadFile(DataFile()).mid(8, 8).toHex(), (DW(51) + DW(1)).toHex());

    WriteFile(DataFile(), W(3) + W(1) + DW(50) + DW(0x7FFFFFFF) + DW(0x7FFFFFFF) + W(0) + W(0));
    ASSERT_TRUE(Data().Load());
    // The message counter wraps to 51, so ids up to 50 are not handed out. The component counter
    // wraps to 0, a value that a new file's first draw, 1, skips.
    EXPECT_EQ(Data().NextMessageId(), 51);
    EXPECT_EQ(Data().NextComponentId(), 0);
}

// A new message's id and its component's go out in one save once the batch ends; nested
// batches save at the end of the outermost, and a batch that drew nothing saves nothing.
TEST_F(MailboxDataTest, IdsDrawnInABatchAreSavedTogetherWhenItEnds)
{
    ASSERT_TRUE(Data().Save());
    {
        CMailboxData::IdBatch batch(Data());
        {
            CMailboxData::IdBatch inner(Data());
            EXPECT_EQ(Data().NextMessageId(), 51);
        }
        EXPECT_EQ(Data().NextComponentId(), 1);
        // Ids are given out at once, but the end of the inner batch has not touched the file.
        EXPECT_EQ(ReadFile(DataFile()).toHex(), kNewFile.toHex());
    }
    EXPECT_EQ(ReadFile(DataFile()).mid(8, 8).toHex(), (DW(51) + DW(1)).toHex());
    EXPECT_FALSE(Data().IsModified());

    // With the file removed, even a save of unchanged values would show, because it would create
    // the file again.
    QFile::remove(DataFile());
    {
        CMailboxData::IdBatch nothingDrawn(Data());
    }
    EXPECT_FALSE(QFile::exists(DataFile()));
    // Outside a batch each draw is saved at once again.
    EXPECT_EQ(Data().NextMessageId(), 52);
    EXPECT_EQ(ReadFile(DataFile()).mid(8, 4).toHex(), DW(52).toHex());
}

TEST_F(MailboxDataTest, NumberLengthIsRefusedWhileALongerIdExists)
{
    auto entry = std::make_unique<CMailboxIndexEntry>();
    entry->m_dwMailboxId = 12;
    m_host->GetMailboxIndex().AddEntry(std::move(entry));
    // Mailbox 12 needs two digits, so a length of 2 is accepted and 1 refused. Only the accepted
    // change updates the frames.
    ASSERT_TRUE(Data().SetMailboxNumberLength(2));
    EXPECT_FALSE(Data().SetMailboxNumberLength(1));
    EXPECT_EQ(Data().GetMailboxNumberLength(), 2);
    EXPECT_EQ(m_host->m_nFrameUpdates, 1);
}

TEST_F(MailboxDataTest, OnlyAMissingFileIsAFreshStart)
{
    auto missing = Data().Load();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().cause, StoreFileError::Cause::FileNotFound);
    // Saving stays possible after a missing file, whereas a damaged one blocks it, as the
    // truncation test shows.
    EXPECT_TRUE(Data().Save());
}

TEST_F(MailboxDataTest, EveryTruncationIsAnErrorAndKeepsTheFileAndTheCounters)
{
    const QByteArray valid = W(3) + W(2) + DW(7) + DW(1234) + DW(99) + W(5) + W(6);
    // Cuts run from 0 to 19 bytes. An existing but empty file therefore counts as damaged, not as
    // missing.
    for (qsizetype cut = 0; cut < valid.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteFile(DataFile(), valid.left(cut));
        // The draw at the end of the previous round moved the message counter on, so it has to
        // return to 50.
        Data().SetDefaults();
        auto result = Data().Load();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().cause, StoreFileError::Cause::Damaged);
        EXPECT_EQ(result.error().archive, ArchiveError::EndOfFile);
        // A partly read file must change nothing: cut after 12 bytes it still holds the whole
        // 1234, yet the counter stays at 50.
        EXPECT_EQ(Data().GetMessageIdCounter(), 50);
        // A counter step must not write the defaults over the damaged file.
        Data().NextMessageId();
        EXPECT_EQ(ReadFile(DataFile()), valid.left(cut));
    }
    // NextMessageId returns an id and no error, so the refused save can be seen only in the host's
    // record.
    EXPECT_FALSE(m_host->m_SaveFailures.empty());
    // A version this program does not know is refused too.
    WriteFile(DataFile(), W(4) + valid.mid(2));
    EXPECT_FALSE(Data().Load());
}

TEST_F(MailboxDataTest, FailedSaveKeepsTheModifiedFlag)
{
    // The folder of the file is gone.
    ASSERT_TRUE(QDir(DataPath({})).removeRecursively());
    auto result = Data().Save();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().cause, StoreFileError::Cause::BadPath);
    EXPECT_TRUE(Data().IsModified());
}

TEST_F(MailboxDataTest, KilledSaveLeavesThePreviousFileWhole)
{
    ASSERT_TRUE(Data().Save());
    const QByteArray before = ReadFile(DataFile());
    // The function runs in the child process, so the counters 1 to 4 do not reach this object, and
    // the child dies before they could replace the file.
    EXPECT_TRUE(KillDuringSave(DataFile(), [&](CArchive& ar) {
        Data().SetCountersFromOldIndex(1, 2, 3, 4);
        Data().Serialize(ar);
    }));
    EXPECT_EQ(ReadFile(DataFile()), before);
    ASSERT_TRUE(Data().Load());
}

TEST_F(MailboxDataTest, FullDiskAsksWhetherToTryAgain)
{
    struct Case
    {
        int retriesAllowed;
        int failuresBeforeSpace; // -1: the disk stays full
        int attempts;
        bool saved;
    };
    // With two retries on a disk that stays full there are three attempts, the first and two more.
    // When space appears after one failure, the second attempt succeeds and the other retry is not
    // used.
    const Case cases[] = {{0, -1, 1, false}, {2, -1, 3, false}, {2, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retriesAllowed);
        // One host serves all the cases, so the questions counted in the case before must not use
        // up this one's retries.
        m_host->m_nDiskFullQuestions = 0;
        m_host->m_nRetriesAllowed = c.retriesAllowed;
        int attempts = 0;
        auto result = RetryWhileDiskFull(m_context, [&]() -> StoreFileResult {
            ++attempts;
            if (c.failuresBeforeSpace < 0 || attempts <= c.failuresBeforeSpace)
                return kx::fail(
                    StoreFileError{StoreFileError::Cause::DiskFull, ArchiveError::None, {}});
            return {};
        });
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(result.ok(), c.saved);
    }
}
