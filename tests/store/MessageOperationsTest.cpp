// Mailbox message operations on real mailboxes: the new-message actions of the Inbox, copying,
// moving, deleting, restoring and recombining, the drop rule and the forward-loop test.
#include "MailboxFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "resources/module/StoreIds.h"
#include "store/CMailboxData.h"
#include "store/CSaveQueue.h"
#include "store/CStoreContext.h"
#include "store/StoreFiles.h"
#include "tests/support/EditRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

bool Exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// Gives each test two open mailboxes, 3 for Ann and 5 for Bob. The references stay valid until
// Host().CloseAll() runs, which happens at the latest in the base destructor.
class MessageOperationsTest : public MailboxTest
{
protected:
    MessageOperationsTest() : m_box(MakeMailbox(3, "Ann")), m_other(MakeMailbox(5, "Bob")) {}

    // Outbox messages of the mailbox by kind: pager notices and the rest.
    std::pair<int, int> OutboxKinds() const
    {
        int pager = 0, other = 0;
        const CFolder* outbox = m_box.GetFolder(CFolder::kOutbox);
        for (CFolder::Position pos = outbox->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            const CMessage* message = outbox->GetNextMessage(pos);
            (message->GetTransportTypes() == CMsgAddress::kTypePager ? pager : other)++;
        }
        return {pager, other};
    }

    CMailboxDoc& m_box;
    CMailboxDoc& m_other;
};

// One row of settings for the mailbox and the printer. The last field is the expected outcome:
// whether the message ends in Deleted.
struct ActionCase
{
    const char* name;
    bool pager, print, deleteAfterPrint, printWorks, forward, deleteAfterForward;
    bool deleted;
};

} // namespace

TEST_F(MessageOperationsTest, NewInboxMessageRunsTheMailboxActions)
{
    // The message goes to Deleted when at least one action that ran asks for it and no requested
    // print failed. In the row "print fails, forward deletes" the forward asks for deletion, but
    // the failed print keeps the message in the Inbox.
    const ActionCase cases[] = {
        {"nothing on", false, false, false, true, false, false, false},
        {"pager notice", true, false, false, true, false, false, false},
        {"print, keep", false, true, false, true, false, false, false},
        {"print, delete", false, true, true, true, false, false, true},
        {"print fails: kept", false, true, true, false, false, false, false},
        {"forward, keep", false, false, false, true, true, false, false},
        {"forward, delete", false, false, false, true, true, true, true},
        // Deleting after forwarding waits for the print as well.
        {"print keeps, forward deletes", false, true, false, true, true, true, true},
        {"print fails, forward deletes", false, true, false, false, true, true, false},
        {"both delete", true, true, true, true, true, true, true},
        {"both delete, print fails", true, true, true, false, true, true, false},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings stay in the mailbox from one case to the next, so every case writes all the
        // switches it depends on, including those that are off.
        EditRecord(m_box, [&](MAILBOX_RECORD& rec) {
            rec.bPagerNotifyFax = c.pager;
            rec.bPagerNotifyWithCallerId = TRUE;
            rec.strPagerNumber = "5559999";
            rec.strPagerText = " from Kexora";
            rec.bAutoPrint = c.print;
            rec.bDeleteAfterPrint = c.deleteAfterPrint;
            rec.strPrinter = "Office";
            rec.bAutoForward = c.forward;
            rec.bDeleteAfterForward = c.deleteAfterForward;
            rec.addrForward.SetFromMailboxId(m_context, 5, CMsgAddress::kTypeMailbox);
        });
        // Notices and forwarded copies pile up in the Outbox over the cases, so each case is
        // judged by the difference from these snapshots.
        const auto outboxBefore = OutboxKinds();
        const int checksBefore = m_services.m_nOutgoingChecks;
        m_host->m_Printed.clear();
        m_host->m_bPrintWorks = c.printWorks;

        // The call handler's new message: a fax from a caller.
        MSG_HEADER header;
        // The message is built here and not by Receive(), whose originator is a voice caller,
        // because the notice switched on above is the one for faxes.
        header.dwMessageId = static_cast<DWORD>(m_host->m_pData->NextMessageId());
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = 3;
        header.originator.m_dwType = CMsgAddress::kTypeFax;
        INCOMING_RECORD record;
        record.bUnread = TRUE;
        record.strCallerNumber = "5550123";
        auto message = std::make_unique<CIncoming>(m_context, header, record);
        // The image has to be attached before filing: AddMessage() runs the actions at once, and
        // printing and forwarding need a part to work on.
        AddImage(m_box, *message);
        const DWORD id = header.dwMessageId;
        std::unique_ptr<CMessage> filed = std::move(message);
        ASSERT_EQ(m_box.AddMessage(filed), 0);
        // The mailbox has taken the message over, and it empties the caller's pointer even when
        // the actions move the message to Deleted.
        EXPECT_EQ(filed, nullptr);

        const CMessage* kept = m_box.FindMessage(id);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetHeader()->dwFolderId, c.deleted ? CFolder::kDeleted : CFolder::kInbox);
        // The printer record counts attempts, so a failing print also leaves one entry.
        EXPECT_EQ(m_host->m_Printed.size(), c.print ? 1u : 0u);
        if (c.print) {
            EXPECT_EQ(m_host->m_Printed.front().first, "Office");
        }
        const auto outbox = OutboxKinds();
        EXPECT_EQ(outbox.first - outboxBefore.first, c.pager ? 1 : 0);
        EXPECT_EQ(outbox.second - outboxBefore.second, c.forward ? 1 : 0);
        // The call handler is asked to look for outgoing work only if this message put something
        // into the Outbox.
        EXPECT_EQ(m_services.m_nOutgoingChecks > checksBefore, c.pager || c.forward);
    }
    // The pager notice is first in the Outbox and carries this message's own caller.
    const auto* notice =
        static_cast<const COutgoing*>(m_box.GetFolder(CFolder::kOutbox)->GetChildList()[0].get());
    // The configured text is appended as it stands, so the space before "from" has to come from
    // strPagerText.
    EXPECT_EQ(notice->GetOutgoingRecord().strText, "5550123-02 from Kexora");
    ASSERT_EQ(notice->GetRecipients().size(), 1u);
    EXPECT_EQ(notice->GetRecipients()[0]->m_strAddress, "5559999");
    EXPECT_EQ(notice->GetRecipients()[0]->m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(notice->m_wStatus, COutgoing::kStatusQueued);
}

TEST_F(MessageOperationsTest, ForwardedCopyHasItsOwnFilesAndOnlyCarriablePartsGo)
{
    EditRecord(m_box, [&](MAILBOX_RECORD& rec) {
        rec.bAutoForward = TRUE;
        rec.addrForward.m_strName = "Pager";
        rec.addrForward.m_dwType = CMsgAddress::kTypeFax;
    });
    // A sound part cannot go by fax: only the image part is forwarded.
    const CIncoming* original = Receive(m_box, true, true);
    const CFolder* outbox = m_box.GetFolder(CFolder::kOutbox);
    ASSERT_EQ(outbox->GetChildList().size(), 1u);
    const auto* forwarded = static_cast<const COutgoing*>(outbox->GetChildList()[0].get());
    ASSERT_EQ(forwarded->GetChildList().size(), 1u);
    const auto* copy = static_cast<const CFax*>(forwarded->GetChildList()[0].get());
    const auto* source = static_cast<const CFax*>(original->GetChildList()[1].get());
    // With a file of its own, the forwarded copy can still be sent after the original and its file
    // are deleted.
    EXPECT_NE(copy->m_strFaxFilename, source->m_strFaxFilename);
    EXPECT_TRUE(Exists(copy->m_strFaxFilename));
    EXPECT_EQ(forwarded->GetSubject(), "Hello");
    EXPECT_EQ(forwarded->GetRecipients()[0]->m_strName, "Pager");
    EXPECT_TRUE(m_host->m_pIndex->FindEntry(3)->m_bSendNow);
    EXPECT_EQ(Files(m_box).size(), 3); // sound and image of the original, the forwarded image

    // Nothing carriable: nothing is forwarded.
    Receive(m_box, true, false);
    // The fourth file is the sound of the message just received; the forward that did not happen
    // left no copy behind.
    EXPECT_EQ(outbox->GetChildList().size(), 1u);
    EXPECT_EQ(Files(m_box).size(), 4);
}

TEST_F(MessageOperationsTest, CopyMoveDeleteAndRestoreKeepIdsFoldersAndFiles)
{
    CIncoming* incoming = Receive(m_box, true, true);
    const DWORD id = incoming->GetHeader()->dwMessageId;
    EXPECT_EQ(Files(m_box).size(), 2);

    // A copy into Drafts becomes an outgoing message with a new id and its own files.
    ASSERT_EQ(m_box.CopyMessage(id, CFolder::kDrafts), 0);
    ASSERT_EQ(Ids(m_box, CFolder::kDrafts).size(), 1u);
    const DWORD copyId = Ids(m_box, CFolder::kDrafts)[0];
    EXPECT_NE(copyId, id);
    CMessage* copy = m_box.FindMessage(copyId);
    EXPECT_EQ(copy->GetType(), 0x40000200u);
    EXPECT_EQ(copy->GetSubject(), "Hello");
    EXPECT_EQ(copy->GetChildList().size(), 2u);
    // The parts must carry the id of the copy, or they would still refer to the original message.
    for (const auto& part : copy->GetChildList())
        EXPECT_EQ(static_cast<CMsgComponent*>(part.get())->GetIds().dwMessageId, copyId);
    EXPECT_EQ(Files(m_box).size(), 4);
    // Copies into folders that cannot hold the kind are refused and leave nothing.
    EXPECT_EQ(m_box.CopyMessage(id, CFolder::kOutbox), -1);
    EXPECT_EQ(m_box.CopyMessage(copyId, CFolder::kInbox), -1);
    EXPECT_EQ(m_box.CopyMessage(999, CFolder::kDrafts), -1);
    EXPECT_EQ(Files(m_box).size(), 4);

    // Moving keeps the id; into its own folder changes nothing; the Inbox takes only incoming.
    EXPECT_EQ(m_box.MoveMessage(id, CFolder::kInbox), 0);
    EXPECT_EQ(m_box.MoveMessage(copyId, CFolder::kInbox), -1);
    EXPECT_EQ(m_box.MoveMessage(id, 8), -1); // no such folder
    ASSERT_EQ(m_box.MoveMessage(id, CFolder::kConversation), 0);
    EXPECT_EQ(Ids(m_box, CFolder::kConversation), std::vector<DWORD>{id});
    EXPECT_TRUE(Ids(m_box, CFolder::kInbox).empty());
    // An incoming message moved into Drafts is an outgoing one with the same id and its parts.
    ASSERT_EQ(m_box.MoveMessage(id, CFolder::kDrafts), 0);
    // The move into Drafts replaced the CIncoming by a new object under the same id, so the
    // message is looked up again and the old pointer must not be used from here on.
    CMessage* converted = m_box.FindMessage(id);
    EXPECT_EQ(converted->GetType(), 0x40000200u);
    EXPECT_EQ(converted->GetChildList().size(), 2u);
    EXPECT_EQ(Files(m_box).size(), 4); // the old object's files went with it

    // Delete into Deleted and restore.
    m_services.m_bShift = true;
    int result = 0;
    // Command 45202 deletes and 45209 restores, as the folders after each call show. The delete
    // stores the folder of origin in m_idPrevFolder; the restore reads it and sets it back to
    // kNone.
    ASSERT_TRUE(converted->OnCommand(nullptr, 45202, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Ids(m_box, CFolder::kDeleted), std::vector<DWORD>{id});
    EXPECT_EQ(converted->m_idPrevFolder, CFolder::kDrafts);
    EXPECT_TRUE(converted->CanUndelete());
    ASSERT_TRUE(converted->OnCommand(nullptr, 45209, &result));
    // A restored message goes to the end of its folder, behind the copy, and not back to its
    // former place.
    EXPECT_EQ(Ids(m_box, CFolder::kDrafts), (std::vector<DWORD>{copyId, id}));
    EXPECT_EQ(converted->m_idPrevFolder, CMessage::kNone);
    EXPECT_EQ(Files(m_box).size(), 4);

    // Delete twice: the second time from Deleted for good, with the files.
    converted->OnCommand(nullptr, 45202, &result);
    converted->OnCommand(nullptr, 45202, &result);
    // The second delete destroyed the object, so converted is no longer valid. Its two files went
    // too, which leaves the two of the copy.
    EXPECT_EQ(m_box.FindMessage(id), nullptr);
    EXPECT_EQ(Files(m_box).size(), 2);

    // The document on disk holds the same.
    Host().CloseAll();
    CMailboxDoc* reopened = m_host->OpenMailbox(3, FALSE);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Ids(*reopened, CFolder::kDrafts), std::vector<DWORD>{copyId});
    EXPECT_TRUE(Ids(*reopened, CFolder::kDeleted).empty());
}

TEST_F(MessageOperationsTest, RestoredInboxMessageIsNoNewArrival)
{
    EditRecord(m_box, [&](MAILBOX_RECORD& r) {
        r.bAutoPrint = TRUE;
        r.bDeleteAfterPrint = TRUE;
    });
    // Filing prints the message and moves it to Deleted within this one call, yet the returned
    // pointer stays good because the object is moved, not replaced.
    CIncoming* message = Receive(m_box, false, true);
    ASSERT_EQ(message->GetHeader()->dwFolderId, CFolder::kDeleted);
    EXPECT_EQ(m_host->m_Printed.size(), 1u);
    EXPECT_TRUE(message->Undelete());
    EXPECT_EQ(message->GetHeader()->dwFolderId, CFolder::kInbox);
    // If the restore were handled as an arrival, the message would be printed a second time and
    // sent straight back to Deleted.
    EXPECT_EQ(m_host->m_Printed.size(), 1u);
}

TEST_F(MessageOperationsTest, DeletingWithTheViewerOpenWaitsForTheViewer)
{
    CIncoming* message = Receive(m_box, true, false);
    // The name is copied, because the part that holds it is gone by the time the file is checked.
    const std::string wave =
        static_cast<CAudio*>(message->GetChildList()[0].get())->m_strWaveFilename;
    ASSERT_TRUE(message->OpenViewer(nullptr, 1, nullptr));
    // The services own the viewer and keep it after Destroy(), so the reference outlives the
    // message.
    FakeViewer& viewer = *m_services.m_Viewers.back();
    EXPECT_EQ(m_box.DeleteMessage(message), 1); // refused while the viewer is open

    const DWORD id = message->GetHeader()->dwMessageId;
    // The permanent delete only asks the viewer to close and reports success. FakeViewer counts
    // the request without acting on it, which makes the waiting state visible; Destroy() then
    // tells the message, and that completes the deletion.
    EXPECT_TRUE(message->DeletePermanently());
    EXPECT_EQ(viewer.m_nCloseRequests, 1);
    // The viewer has not closed yet: message and files are still there.
    EXPECT_EQ(m_box.FindMessage(id), message);
    EXPECT_TRUE(Exists(wave));
    viewer.Destroy();
    EXPECT_EQ(m_box.FindMessage(id), nullptr);
    EXPECT_FALSE(Exists(wave));
}

TEST_F(MessageOperationsTest, OpeningAPartMarksItsMessageReadAndOpensTheViewerOnIt)
{
    CIncoming* message = Receive(m_box, false, false);
    // The new part is tied to its message by dwMessageId alone: AddComponent() gets no message and
    // has to find it by that id.
    const COMPONENT_IDS ids{static_cast<DWORD>(m_host->m_pData->NextComponentId()),
                            message->GetHeader()->dwMessageId};
    auto owned = std::make_unique<CMsgComponent>(ids);
    CMsgComponent* part = owned.get();
    ASSERT_EQ(m_box.AddComponent(std::move(owned), FALSE), 0);
    ASSERT_TRUE(message->GetIncomingRecord()->bUnread);

    // Starting from -1 shows that the command really sets the result to 0.
    int result = -1;
    ASSERT_TRUE(part->OnCommand(ID_MESSAGE_OPEN, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(message->GetIncomingRecord()->bUnread);
    ASSERT_EQ(m_services.m_Viewers.size(), 1u);
    EXPECT_EQ(&m_services.m_Viewers[0]->m_message, message);
}

TEST_F(MessageOperationsTest, GroupMessageRecombinesIntoOneSentMailMessage)
{
    // With storing off, the delivered addresses leave the group message in the same way, but no
    // copy is made for them.
    for (BOOL storeSent : {TRUE, FALSE}) {
        SCOPED_TRACE(storeSent);
        EditRecord(m_box, [&](MAILBOX_RECORD& r) { r.bStoreSentMail = storeSent; });
        auto message = NewOutgoing(m_box, CFolder::kOutbox);
        for (const char* name : {"Ann", "Bob", "Cy"}) {
            auto address = std::make_unique<CMsgAddress>();
            address->m_strName = name;
            address->m_dwType = CMsgAddress::kTypeFax;
            message->AddRecipient(std::move(address));
        }
        // The id reserved here is the one the Sent Mail copy gets, which is why the copy is later
        // found under group.
        message->m_idGroup = static_cast<DWORD>(m_host->m_pData->NextMessageId());
        AddImage(m_box, *message);
        COutgoing* outgoing = message.get();
        const DWORD id = outgoing->GetHeader()->dwMessageId;
        const DWORD group = outgoing->m_idGroup;
        std::unique_ptr<CMessage> filed = std::move(message);
        ASSERT_EQ(m_box.AddMessage(filed), 0);
        const COutgoing::RetryPolicy policy{FALSE, 1, 1};

        EXPECT_EQ(m_box.RecombineMessage(id), -1); // nothing delivered yet
        // Ann is delivered, Bob fails under the policy and Cy is never tried, so the three
        // recipients are in three different states when the message is recombined.
        outgoing->AttemptStarted(*outgoing->GetRecipients()[0]);
        outgoing->AttemptFinished(*outgoing->GetRecipients()[0]);
        outgoing->AttemptStarted(*outgoing->GetRecipients()[1]);
        outgoing->AttemptFailed(*outgoing->GetRecipients()[1], policy, CTime(0), FALSE);
        ASSERT_EQ(m_box.RecombineMessage(id), 0);
        // Ann went to the Sent Mail copy; Bob (failed) and Cy (queued) stay.
        ASSERT_EQ(outgoing->GetRecipients().size(), 2u);
        // One failed address does not fail the whole message while another is still queued.
        EXPECT_NE(outgoing->m_wStatus, COutgoing::kStatusFailed);
        const auto* sent = dynamic_cast<const COutgoing*>(m_box.FindMessage(group));
        EXPECT_EQ(sent != nullptr, storeSent == TRUE);
        if (sent) {
            EXPECT_EQ(sent->GetHeader()->dwFolderId, CFolder::kSentMail);
            EXPECT_EQ(sent->m_wStatus, COutgoing::kStatusGroupCopy);
            // While addresses are still outstanding, the copy has the group status and points back
            // to the message it came from.
            EXPECT_EQ(sent->m_idGroupOrigin, id);
            ASSERT_EQ(sent->GetRecipients().size(), 1u);
            EXPECT_EQ(sent->GetRecipients()[0]->m_strName, "Ann");
        }

        // Ann has left the list, so 0 and 1 are now Bob and Cy. With both sent, recombining has
        // nothing left to keep and removes the message, after which outgoing is no longer valid.
        outgoing->GetRecipients()[0]->m_wStatus = COutgoing::kStatusSent;
        outgoing->GetRecipients()[1]->m_wStatus = COutgoing::kStatusSent;
        ASSERT_EQ(m_box.RecombineMessage(id), 0);
        EXPECT_EQ(m_box.FindMessage(id), nullptr);
        if (sent) {
            // The second round adds to the existing copy: Ann from the first round plus Bob and
            // Cy. The copy then counts as sent, loses its link to the origin and still has a
            // single image.
            EXPECT_EQ(sent->GetRecipients().size(), 3u);
            EXPECT_EQ(sent->m_wStatus, COutgoing::kStatusSent);
            EXPECT_EQ(sent->m_idGroupOrigin, CMessage::kNone);
            EXPECT_EQ(sent->GetChildList().size(), 1u);
        } else {
            // On this second pass Sent Mail can still hold the message of the first, so it is
            // enough that nothing exists under this group id.
            EXPECT_TRUE(Ids(m_box, CFolder::kSentMail).empty() ||
                        m_box.FindMessage(group) == nullptr);
        }
    }
}

TEST_F(MessageOperationsTest, DropRule)
{
    CIncoming* incoming = Receive(m_box, true, false);
    CMessage* outgoing = nullptr;
    {
        auto draft = NewOutgoing(m_box, CFolder::kDrafts);
        outgoing = draft.get();
        std::unique_ptr<CMessage> filed = std::move(draft);
        ASSERT_EQ(m_box.AddMessage(filed), 0);
    }
    FOLDER_RECORD record;
    struct Case
    {
        const CMessage* message;
        DWORD folder;
        BOOL allowed;
    };
    // Dropping is stricter than moving. A drop on the message's own folder is refused although
    // MoveMessage() answers 0 for it, and an incoming message may not be dropped on Sent Mail
    // although MoveMessage() can put it there.
    const Case cases[] = {
        {incoming, CFolder::kInbox, FALSE},
        {incoming, CFolder::kOutbox, FALSE},
        {incoming, CFolder::kSentMail, FALSE},
        {incoming, CFolder::kType10, FALSE},
        {incoming, 8, FALSE},
        {incoming, CFolder::kConversation, TRUE},
        {incoming, CFolder::kFaxOnDemand, FALSE},
        {incoming, CFolder::kDrafts, TRUE},
        {outgoing, CFolder::kConversation, FALSE},
        {outgoing, CFolder::kFaxOnDemand, TRUE},
        {outgoing, CFolder::kDrafts, FALSE},
        {outgoing, CFolder::kDeleted, TRUE},
    };
    for (const Case& c : cases) {
        record.dwFolderType = c.folder;
        // The target is a temporary folder that is not part of the mailbox, and just its type
        // changes between the cases.
        const CFolder target(m_context, record);
        EXPECT_EQ(m_box.CanDropMessage(c.message, &target), c.allowed)
            << c.folder << " " << c.message->GetType();
    }
}

TEST_F(MessageOperationsTest, ForwardLoops)
{
    CMailboxDoc& third = MakeMailbox(7, "Cy");
    // A later call for the same mailbox replaces its earlier target, which is how mailbox 5 is
    // turned from 3 to 7 below.
    auto forwardTo = [this](CMailboxDoc& from, DWORD to) {
        EditRecord(from, [&](MAILBOX_RECORD& r) {
            r.bAutoForward = TRUE;
            r.addrForward.SetFromMailboxId(m_context, to, CMsgAddress::kTypeMailbox);
        });
    };
    CMsgAddress toOther;
    toOther.SetFromMailboxId(m_context, 5, CMsgAddress::kTypeMailbox);
    EXPECT_FALSE(m_box.IsForwardLoop(&toOther)); // 5 does not forward
    forwardTo(m_other, 3);
    EXPECT_TRUE(m_box.IsForwardLoop(&toOther)); // 3 -> 5 -> 3
    // 5 -> 7 -> 5 never comes back to 3: the walk ends.
    forwardTo(m_other, 7);
    forwardTo(third, 5);
    // The walk goes from 5 to 7 and back to 5. It has to notice a circle that leaves out the
    // starting mailbox, or it would never end, and this circle is no loop for mailbox 3.
    EXPECT_FALSE(m_box.IsForwardLoop(&toOther));
    CMsgAddress fax;
    fax.m_dwType = CMsgAddress::kTypeFax;
    // A fax address leads out of the mailboxes, so there is no chain to follow.
    EXPECT_FALSE(m_box.IsForwardLoop(&fax));
}

TEST_F(MessageOperationsTest, DeletingDropsTheSystemMailboxsReferenceCopy)
{
    // The system mailbox is the configured one, not mailbox 0.
    ASSERT_TRUE(kxhelpSetConfigInt("", "DefaultMailboxId", 5));
    ASSERT_TRUE(
        kxhelpSetRegistryLocalBinary("", "SystemReferences", std::vector<BYTE>{1, 0, 0, 0}));
    CIncoming* message = Receive(m_box, true, false);
    const DWORD id = message->GetHeader()->dwMessageId;
    CMessage* reference = m_other.FindMessage(id);
    ASSERT_NE(reference, nullptr);
    // The copy has the id of the original and lies in mailbox 5, while its header still names
    // mailbox 3 as the owner. It has no parts, so the sound file exists once.
    EXPECT_EQ(reference->m_idHolderMailbox, 5u);
    EXPECT_EQ(reference->GetHeader()->dwMailboxId, 3u);
    EXPECT_TRUE(reference->GetChildList().empty());
    EXPECT_EQ(Files(m_box).size(), 1);

    // DeleteMessage() removes the message for good, unlike Delete(), which files it in Deleted.
    // Both message and reference are invalid afterwards.
    EXPECT_EQ(m_box.DeleteMessage(message), 0);
    EXPECT_EQ(m_other.FindMessage(id), nullptr);
    EXPECT_TRUE(Files(m_box).isEmpty());
}

TEST_F(MessageOperationsTest, OutboxOrderAndTheLegacyFaxQueue)
{
    // Pager notices go first in the Outbox, everything else behind.
    auto fax = NewOutgoing(m_box, CFolder::kOutbox);
    auto faxAddress = std::make_unique<CMsgAddress>();
    faxAddress->m_dwType = CMsgAddress::kTypeFax;
    fax->AddRecipient(std::move(faxAddress));
    const DWORD faxId = fax->GetHeader()->dwMessageId;
    ASSERT_NE(m_box.AddNewMessage(std::move(fax)), nullptr);
    // Receive() delivers a voice message, so this switch makes it produce a pager notice. The
    // notice is filed after the fax but must end up ahead of it.
    EditRecord(m_box, [&](MAILBOX_RECORD& r) { r.bPagerNotifyVoice = TRUE; });
    Receive(m_box, true, false);
    const std::vector<DWORD> outbox = Ids(m_box, CFolder::kOutbox);
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[1], faxId);

    // The old fax queue's message becomes a Drafts message; the queue goes with its files.
    FOLDER_RECORD record;
    record.dwFolderType = CFolder::kOldFaxQueue;
    record.dwMailboxId = 3;
    record.strName = "Fax Queue";
    m_box.AddFolder(std::make_unique<CFolder>(m_context, record));
    auto queued = NewOutgoing(m_box, CFolder::kOldFaxQueue);
    // The id is changed before AddImage(), which copies the message's id into the part; in the
    // other order the part would belong to the old id.
    queued->SetMessageId(1);
    const std::string queuedFile = AddImage(m_box, *queued)->m_strFaxFilename;
    ASSERT_NE(m_box.AddNewMessage(std::move(queued)), nullptr);
    const std::vector<DWORD> draftsBefore = Ids(m_box, CFolder::kDrafts);
    // The result is 1 for the message moved, and 0 further down once the queue folder is gone.
    // OpenMailbox() makes this call after every load, so a mailbox without the old folder has to
    // pass through unchanged.
    EXPECT_EQ(m_box.MoveFaxQueueToDrafts(), 1);
    EXPECT_EQ(m_box.GetFolder(CFolder::kOldFaxQueue), nullptr);
    EXPECT_EQ(m_services.m_Boxes.back(), "Fax Queue moved to Drafts folder.");
    const std::vector<DWORD> drafts = Ids(m_box, CFolder::kDrafts);
    ASSERT_EQ(drafts.size(), draftsBefore.size() + 1);
    // The moved message is appended to Drafts and is therefore the last one. Its image has a new
    // file, since the old one is removed with the queue.
    const CMessage* moved = m_box.FindMessage(drafts.back());
    ASSERT_EQ(moved->GetChildList().size(), 1u);
    EXPECT_TRUE(Exists(static_cast<const CFax*>(moved->GetChildList()[0].get())->m_strFaxFilename));
    EXPECT_FALSE(Exists(queuedFile));
    EXPECT_EQ(m_box.MoveFaxQueueToDrafts(), 0);
}

TEST_F(MessageOperationsTest, EmptyingAFolderAsksFirstAndKeepsWhatRefuses)
{
    CIncoming* first = Receive(m_box, false, true);
    Receive(m_box, false, true);
    const DWORD firstId = first->GetHeader()->dwMessageId;
    CFolder* inbox = m_box.GetFolder(CFolder::kInbox);
    ASSERT_EQ(Ids(m_box, CFolder::kInbox).size(), 2u);

    // No: nothing changes.
    m_services.m_Answers = {CStoreUser::Answer::No};
    int result = -1;
    ASSERT_TRUE(inbox->OnCommand(nullptr, ID_FOLDER_EMPTY, &result));
    // A refused question counts as a handled command: OnCommand() returns TRUE, and 1 in the
    // result tells that nothing was done.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Ids(m_box, CFolder::kInbox).size(), 2u);

    // A message whose viewer is open refuses and stays; the other goes into Deleted, and the
    // refusal is reported.
    ASSERT_TRUE(first->OpenViewer(nullptr, 1, nullptr));
    // The question from the first attempt is dropped from the record, so what is counted below
    // comes from the second attempt alone.
    m_services.m_Boxes.clear();
    m_services.m_bShift = true;
    ASSERT_TRUE(inbox->OnCommand(nullptr, ID_FOLDER_EMPTY, &result));
    // The result is 0 even though one message stayed behind; the message box is what reports it.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Ids(m_box, CFolder::kInbox), std::vector<DWORD>{firstId});
    EXPECT_EQ(Ids(m_box, CFolder::kDeleted).size(), 1u);
    ASSERT_EQ(m_services.m_Boxes.size(), 1u); // only the failure: Shift skipped the question

    int unknown = 0;
    // For a command the folder does not know, OnCommand() returns FALSE and puts -1 in the result.
    EXPECT_FALSE(inbox->OnCommand(nullptr, 45108, &unknown));
    EXPECT_EQ(unknown, -1);
}

TEST_F(MessageOperationsTest, EmptyingInTheSystemMailboxKeepsOtherMailboxesReferenceCopies)
{
    // Bob's mailbox is the system mailbox here.
    ASSERT_TRUE(kxhelpSetConfigInt("", "DefaultMailboxId", 5));
    Receive(m_other, false, true);
    CIncoming* reference = Receive(m_other, false, true);
    // Changing the owner in the header is enough to make an ordinary message of mailbox 5 look
    // like a reference copy.
    reference->GetHeader()->dwMailboxId = 3; // a copy of one of Ann's messages
    const DWORD referenceId = reference->GetHeader()->dwMessageId;

    m_services.m_bShift = true;
    // A reference copy that is kept does not count as a failure, so the answer is still TRUE.
    EXPECT_TRUE(m_other.GetFolder(CFolder::kInbox)->DeleteAllMessages());
    EXPECT_EQ(Ids(m_other, CFolder::kInbox), std::vector<DWORD>{referenceId});
}

TEST_F(MessageOperationsTest, EachActionWritesTheMailboxOnce)
{
    // A group message delivered to all: recombining files the Sent Mail copy, moves the
    // addresses there and removes the message.
    auto groupMessage = [&] {
        auto message = NewOutgoing(m_box, CFolder::kOutbox);
        for (const char* name : {"Ann", "Bob"}) {
            auto address = std::make_unique<CMsgAddress>();
            address->m_strName = name;
            address->m_dwType = CMsgAddress::kTypeFax;
            message->AddRecipient(std::move(address));
        }
        message->m_idGroup = static_cast<DWORD>(m_host->m_pData->NextMessageId());
        for (const auto& address : message->GetRecipients())
            address->m_wStatus = COutgoing::kStatusSent;
        const DWORD id = message->GetHeader()->dwMessageId;
        std::unique_ptr<CMessage> filed = std::move(message);
        EXPECT_EQ(m_box.AddMessage(filed), 0);
        return id;
    };
    // A user folder holding a message and a subfolder with another.
    auto folderTree = [&] {
        FOLDER_RECORD record;
        record.dwFolderType = 20;
        record.dwMailboxId = 3;
        record.strName = "Projects";
        auto folder = std::make_unique<CFolder>(m_context, record);
        record.dwFolderType = 21;
        record.strName = "Old";
        auto sub = std::make_unique<CFolder>(m_context, record);
        for (CFolder* holder : {folder.get(), sub.get()}) {
            CIncoming* message = Receive(m_box, true, false);
            holder->AddChild(m_box.GetFolder(CFolder::kInbox)->DetachChild(message));
        }
        folder->AddChild(std::move(sub));
        CFolder* added = folder.get();
        m_box.AddFolder(std::move(folder));
        return added;
    };
    struct Case
    {
        const char* name;
        // Preparing and acting are separate so that the saves of the setup are not counted. The
        // returned action runs after prepare has ended, so it captures its pointer or id by value.
        std::function<std::function<void()>()> prepare; // makes the target, answers the action
    };
    const Case cases[] = {
        {"delete into Deleted",
         [&] {
             CIncoming* incoming = Receive(m_box, true, false);
             return [this, incoming] {
                 const DWORD id = incoming->GetHeader()->dwMessageId;
                 ASSERT_TRUE(incoming->Delete());
                 EXPECT_EQ(m_box.FindMessage(id)->GetHeader()->dwFolderId, CFolder::kDeleted);
             };
         }},
        {"move",
         [&] {
             const DWORD id = Receive(m_box, true, false)->GetHeader()->dwMessageId;
             return [this, id] { ASSERT_EQ(m_box.MoveMessage(id, CFolder::kSentMail), 0); };
         }},
        {"copy",
         [&] {
             const DWORD id = Receive(m_box, true, true)->GetHeader()->dwMessageId;
             return [this, id] { ASSERT_EQ(m_box.CopyMessage(id, CFolder::kDrafts), 0); };
         }},
        {"recombine",
         [&] {
             const DWORD id = groupMessage();
             return [this, id] {
                 ASSERT_EQ(m_box.RecombineMessage(id), 0);
                 EXPECT_EQ(m_box.FindMessage(id), nullptr);
             };
         }},
        {"delete a folder tree",
         [&] {
             CFolder* folder = folderTree();
             return [this, folder] { ASSERT_EQ(m_box.DeleteFolder(folder), 0); };
         }},
    };
    // Recombining has to store a Sent Mail copy, or that case would make fewer changes than the
    // single save is meant to cover.
    EditRecord(m_box, [&](MAILBOX_RECORD& r) { r.bStoreSentMail = TRUE; });
    const QString file = QString::fromStdString(m_box.GetFilePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> action = c.prepare();
        // What preparing saved is on the disk before the file's place is taken.
        CSaveQueue::Instance().WaitUntilIdle();
        // The record file's place is taken by a directory: every save of the mailbox fails and
        // is reported, so the reports count the saves.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkdir(file));
        // Automatic saving is switched on only after the file's place is taken, and the failure
        // list is cleared last, so that it starts empty for the action.
        m_box.SetAutoSave(TRUE);
        m_host->m_SaveFailures.clear();

        action();
        // Saves may still be waiting in the queue when the action returns, and their failures have
        // to arrive before they are counted.
        CSaveQueue::Instance().WaitUntilIdle();
        EXPECT_EQ(m_host->m_SaveFailures.size(), 1u);

        // Automatic saving goes off before the directory is removed. Marking the mailbox modified
        // then makes the save write a real file again, which the next case needs to find and
        // remove.
        m_box.SetAutoSave(FALSE);
        ASSERT_TRUE(QDir().rmdir(file));
        m_box.SetModifiedFlag();
        ASSERT_TRUE(m_box.SaveModified());
    }
}
