// The mailbox manager: one document per open mailbox shared by its holders, saved and destroyed
// by the last release; mailboxes created, added and deleted under the data directory.
#include "app/CKexApp.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CSaveQueue.h"
#include "tests/support/EditRecord.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every test works on a CKexApp of its own over an isolated data directory, without the panel or
// the rest of the program. SetUp opens the message store, and Add creates a mailbox and then
// enters it, which leaves it closed. From there the tests pair OpenMailbox with CloseMailbox and
// compare what the application reports as open with the index and the files on disk.
class MailboxManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        m_app = std::make_unique<CKexApp>();
        ASSERT_TRUE(m_app->InitInstance());
        ASSERT_TRUE(m_app->OpenMessageStore());
    }
    void TearDown() override
    {
        m_app->CloseMessageStore();
        m_app.reset();
    }

    // The checks here are EXPECTs because ASSERT cannot be used in a function that returns a
    // value. The returned record carries what the two calls filled in, such as strMailboxDir.
    MAILBOX_RECORD Add(DWORD id)
    {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        EXPECT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        EXPECT_EQ(m_app->AddMailbox(record), 0);
        return record;
    }

    TestIsolation m_dir;
    std::unique_ptr<CKexApp> m_app;
};

} // namespace

TEST_F(MailboxManagerTest, CreatedMailboxLiesInItsNumberedDirectory)
{
    // The id is padded to eight digits, so 12 gives 00000012.mbx, for the directory and for the
    // file inside it. The stale file shows that creating a mailbox clears out what an earlier one
    // left there.
    const QString dir = m_dir.Path("data/00000012.mbx");
    QDir().mkpath(dir);
    QFile old(dir + "/stale.wav");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    const MAILBOX_RECORD record = Add(12);
    EXPECT_EQ(record.strMailboxDir, (dir + "/").toStdString());
    EXPECT_EQ(m_app->GetMailboxPath(12), dir.toStdString());
    EXPECT_FALSE(QFile::exists(dir + "/stale.wav"));
    EXPECT_TRUE(QFile::exists(dir + "/00000012.mbx"));
    EXPECT_EQ(m_app->GetMailboxIndex()->GetMailboxFilename(12),
              (dir + "/00000012.mbx").toStdString());
    EXPECT_FALSE(m_app->IsMailboxOpen(12));
    EXPECT_EQ(record.wMaxMessageLength, 180);
    EXPECT_EQ(record.addrForward.m_dwKind, 0xFFFFu);
}

TEST_F(MailboxManagerTest, TwoOpenersShareOneDocumentAndTheLastReleaseSaves)
{
    Add(3);
    const QString file = m_dir.Path("data/00000003.mbx/00000003.mbx");
    EXPECT_EQ(m_app->OpenMailbox(77, FALSE), nullptr);
    CMailboxDoc* first = m_app->OpenMailbox(3, FALSE);
    ASSERT_NE(first, nullptr);
    CMailboxDoc* second = m_app->OpenMailbox(3, FALSE);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->m_iLockCount, 2);

    // The first release leaves the document open (and, autosave off, unsaved); the last saves it.
    first->SetAutoSave(FALSE);
    EditRecord(*first, [&](MAILBOX_RECORD& r) { r.strPrinter = "laser"; });
    first->SetModifiedFlag();
    // Copied out while the document is open, since the last release destroys it and the final
    // delete still needs the record.
    MAILBOX_RECORD record;
    first->GetRecord(record);
    // With two holders the delete is refused with -1; the same call returns 0 once both have
    // released.
    EXPECT_EQ(m_app->DeleteMailbox(record), -1);
    m_app->CloseMailbox(3);
    EXPECT_TRUE(m_app->IsMailboxOpen(3));
    EXPECT_FALSE(QFile(file).readAll().contains("laser"));
    first->SetAutoSave(TRUE);
    m_app->CloseMailbox(3);
    EXPECT_FALSE(m_app->IsMailboxOpen(3));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("laser"));

    EXPECT_EQ(m_app->DeleteMailbox(record), 0);
    EXPECT_FALSE(QDir(m_dir.Path("data/00000003.mbx")).exists());
    EXPECT_EQ(m_app->GetMailboxIndex()->FindEntry(3), nullptr);
}

TEST_F(MailboxManagerTest, AMailboxWhoseLastSaveTheFullDiskRefusedStaysUntilTheSaveLands)
{
    Add(3);
    const QString file = m_dir.Path("data/00000003.mbx/00000003.mbx");
    const auto onDisk = [&] {
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    CMailboxDoc* doc = m_app->OpenMailbox(3, FALSE);
    ASSERT_NE(doc, nullptr);
    {
        // The close has to happen inside this block, while the limit holds, and the retry outside
        // it.
        kx::FileSizeLimit full(16);
        EditRecord(*doc, [&](MAILBOX_RECORD& r) { r.strPrinter = "laser"; });
        m_app->CloseMailbox(3);
    }
    // The change is only in memory: the document stays, with no holder.
    EXPECT_TRUE(m_app->IsMailboxOpen(3));
    // Checked first, so that an unreadable or emptied file cannot pass for one that merely lacks
    // the change.
    ASSERT_FALSE(onDisk().isEmpty());
    EXPECT_FALSE(onDisk().contains("laser"));

    m_app->RetryRefusedSaves();
    // The retried save goes through the queue, so the file is read only after the queue has
    // drained.
    CSaveQueue::Instance().WaitUntilIdle();
    EXPECT_TRUE(onDisk().contains("laser"));
    // Saved, it goes at the next check.
    m_app->RetryRefusedSaves();
    EXPECT_FALSE(m_app->IsMailboxOpen(3));
}
