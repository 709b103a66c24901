// Saves the full disk refused: the housekeeping clock's disk check tries them again by itself once
// there is room, and the error log says when one landed.
#include "store/CMailboxDoc.h"
#include "store/CSaveQueue.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/EditRecord.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadAll.h"

TEST_F(ClockedCallHandlerTest, ASaveTheFullDiskRefusedLandsByItselfWithinADiskCheckPeriod)
{
    ASSERT_TRUE(m_handler->Start());
    CMailboxDoc* mailbox = m_app->OpenMailbox(1, FALSE);
    ASSERT_NE(mailbox, nullptr);
    const QString file = QString::fromStdString(mailbox->GetFilePath());
    const QString errorLog = m_dir.Path("data/KEXORA.ERR");
    {
        // No file may grow past a few bytes: the disk is full for the change's save.
        kx::FileSizeLimit full(16);
        EditRecord(*mailbox, [](MAILBOX_RECORD& record) { record.strPrinter = "laser"; });
        CSaveQueue::Instance().Flush(file);
    }
    EXPECT_FALSE(ReadAll(file).contains("laser"));
    EXPECT_FALSE(ReadAll(errorLog).contains("has room again"));

    // The room is back; nobody changes the mailbox again. Within one period of the disk check
    // (the polling period, a minute) the save is handed over again, and then lands.
    const int period = 60;
    tick(period + 1);
    CSaveQueue::Instance().Flush(file);
    EXPECT_TRUE(ReadAll(file).contains("laser"));
    EXPECT_TRUE(ReadAll(errorLog).contains(file.toUtf8() + " was saved: the disk has room again"))
        << ReadAll(errorLog).constData();
    m_app->CloseMailbox(1);
}
