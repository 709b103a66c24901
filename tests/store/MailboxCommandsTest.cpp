// Mailbox commands and notifications, and the message commands around them: the command range
// and its enabling rule, new messages, the pager summary and reminder, the system mailbox's
// reference copies, reading, forwarding and replying, deletion rules and printing.
#include "MailboxFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "store/CAudio.h"
#include "store/CMailboxIndex.h"
#include "store/CTextMsg.h"
#include "tests/support/EditRecord.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Drives mailbox and message commands on two mailboxes, 3 and the system mailbox 0, and judges
// them by what the folders then hold and what the fakes recorded. Messages enter through Receive
// or through a command, and Ids reads a folder back. Whatever a user, a dialog or a device would
// answer is set in m_services or m_host before the command runs, and the questions, errors and
// viewers it caused are read there afterwards. The fakes keep their records for the whole test, so
// later steps either clear them or count on from them.
class MailboxCommandsTest : public MailboxTest
{
protected:
    // Members are initialised in the order of their declaration, so mailbox 3 is made before
    // mailbox 0. The fixture holds only references to the documents.
    MailboxCommandsTest() : m_box(MakeMailbox(3, "Ann")), m_system(MakeMailbox(0, "System")) {}

    // Stores the switch as four bytes, 01 00 00 00 for on, the little-endian form of a 32-bit
    // number. A failing ASSERT_TRUE leaves only this helper, and the calling test carries on.
    static void ReferencesOn(bool on)
    {
        const std::vector<BYTE> value{static_cast<BYTE>(on ? 1 : 0), 0, 0, 0};
        ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "SystemReferences", value));
    }

    CMailboxDoc& m_box;
    CMailboxDoc& m_system;
};

} // namespace

TEST_F(MailboxCommandsTest, CommandRangeAndEnablingRule)
{
    // Of the hundred ids tried, eight are enabled: 45000, 45001, 45003, 45004 and 45007 to 45010.
    for (UINT command = 45000; command < 45100; ++command) {
        const bool enabled =
            command <= 45010 && command != 45002 && command != 45005 && command != 45006;
        EXPECT_EQ(CMailboxDoc::IsMailboxCommandEnabled(command), enabled) << command;
    }
    // The odd starting value shows that the command writes the result itself: -1 when it is
    // refused, 0 when it is handled.
    int result = 5;
    EXPECT_FALSE(m_box.OnMailboxCommand(nullptr, 45002, &result));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(m_box.OnMailboxCommand(nullptr, 45001, &result)); // no window: nothing happens
    EXPECT_EQ(result, 0);
    // Counted from this point, so that checks posted earlier do not disturb the comparison.
    const int checks = m_services.m_nOutgoingChecks;
    EXPECT_TRUE(m_box.OnMailboxCommand(nullptr, 45003, &result));
    EXPECT_EQ(m_services.m_nOutgoingChecks, checks + 1);
    EXPECT_TRUE(m_box.OnMailboxCommand(nullptr, 45000, &result));
    EXPECT_EQ(m_services.m_nPropertySheets, 1);

    // The font goes into the stored font when no window is open, and marks nothing.
    CStoreUser::WindowFont font{};
    font[0] = 12;
    m_services.m_chosenFont = font;
    // Cleared first, so that a set flag afterwards could only come from the font command.
    m_box.SetModifiedFlag(FALSE);
    EXPECT_TRUE(m_box.OnMailboxCommand(nullptr, 45004, &result));
    EXPECT_EQ(m_box.GetFont()[0], 12);
    EXPECT_FALSE(m_box.IsModified());
    // With a window open, the window takes it.
    m_services.m_windowFont = CStoreUser::WindowFont{};
    // A size other than the 12 stored above tells the two destinations apart: the document must
    // keep 12 while the window gets 14.
    font[0] = 14;
    m_services.m_chosenFont = font;
    EXPECT_TRUE(m_box.OnMailboxCommand(nullptr, 45004, &result));
    EXPECT_EQ(m_box.GetFont()[0], 12);
    EXPECT_EQ((*m_services.m_windowFont)[0], 14);
}

TEST_F(MailboxCommandsTest, NewMessageInDraftsOpensTheComposer)
{
    int result = -1;
    EXPECT_TRUE(m_box.OnMailboxCommand(nullptr, 45008, &result));
    EXPECT_EQ(result, 0);
    const std::vector<DWORD> drafts = Ids(m_box, CFolder::kDrafts);
    ASSERT_EQ(drafts.size(), 1u);
    const auto* message = static_cast<const COutgoing*>(m_box.FindMessage(drafts[0]));
    EXPECT_EQ(message->GetHeader()->originator.m_strName, "Ann");
    ASSERT_NE(message->GetViewer(), nullptr);
    // The viewer made last must have been sent exactly one command, 45210, as part of opening the
    // draft.
    EXPECT_EQ(m_services.m_Viewers.back()->m_Commands, std::vector<UINT>{45210});
}

TEST_F(MailboxCommandsTest, PagerSummaryAndReminder)
{
    EditRecord(m_box, [&](MAILBOX_RECORD& rec) {
        // The leading blank is the only separator between the code and the text on the page, as
        // the expected "999-003-0100 call" shows.
        rec.strPagerText = " call";
        rec.strPagerNumber = "5559999";
    });
    // Three messages with sound and one with an image stay unread. The fifth has both parts but is
    // marked read, so the summary must count 4, not 5.
    for (int i = 0; i < 3; ++i)
        Receive(m_box, true, false);
    Receive(m_box, false, true);
    CIncoming* read = Receive(m_box, true, true);
    read->SetRead(TRUE);
    std::string summary;
    EXPECT_EQ(m_box.BuildPagerSummary(summary), 4);
    EXPECT_EQ(summary, "999-003-0100 call");
    EXPECT_TRUE(Ids(m_box, CFolder::kOutbox).empty()); // no notice switches on

    // An explicit call queues the reminder although arrivals queued nothing, and its text must be
    // the same summary that was built above.
    m_box.QueuePagerMessage();
    const std::vector<DWORD> outbox = Ids(m_box, CFolder::kOutbox);
    ASSERT_EQ(outbox.size(), 1u);
    auto* reminder = static_cast<COutgoing*>(m_box.FindMessage(outbox[0]));
    EXPECT_EQ(reminder->m_OutgoingRec.strText, summary);
    EXPECT_EQ(reminder->GetTransportTypes(), CMsgAddress::kTypePager);
    EXPECT_TRUE(reminder->IsPrepared());
    EXPECT_FALSE(reminder->OpenViewer(nullptr, 1, nullptr)); // pager notices have no viewer

    m_services.m_bPager = false;
    m_box.QueuePagerMessage();
    // Without pager support the second call adds nothing, so the one reminder from before is still
    // alone.
    EXPECT_EQ(Ids(m_box, CFolder::kOutbox).size(), 1u);
}

TEST_F(MailboxCommandsTest, ANewVoiceMessagePagesItsCodeAndThePagerText)
{
    struct Case
    {
        const char* name;
        BOOL notifyVoice;
        BOOL notifyFax;
        BOOL withCallerId;
        bool image;
        std::string callerNumber;
        const char* text; // the page queued, none when empty
    };
    // The code ends in 1 for sound alone and in 2 for the message that also has an image. A
    // caller's number goes in front of a shortened code, "5551234-01"; with no number the full
    // "0000001" is used even though the switch is on.
    const Case cases[] = {
        {"voice message", TRUE, FALSE, FALSE, false, "5551234", "0000001 call"},
        {"with the caller's number", TRUE, FALSE, TRUE, false, "5551234", "5551234-01 call"},
        {"no caller id to put in front", TRUE, FALSE, TRUE, false, "", "0000001 call"},
        {"voice and fax: the fax code", TRUE, TRUE, FALSE, true, "5551234", "0000002 call"},
        {"voice notices off", FALSE, TRUE, FALSE, false, "5551234", ""},
    };
    // Each case gets a mailbox of its own, numbered 10 to 14, so its outbox starts empty and holds
    // only that case's page.
    DWORD mailboxId = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMailboxDoc& box = MakeMailbox(mailboxId++, "Bob");
        EditRecord(box, [&](MAILBOX_RECORD& rec) {
            rec.strPagerText = " call";
            rec.strPagerNumber = "5559999";
            rec.bPagerNotifyVoice = c.notifyVoice;
            rec.bPagerNotifyFax = c.notifyFax;
            rec.bPagerNotifyWithCallerId = c.withCallerId;
        });
        // The page is queued while the message arrives, so the record has to be edited before this
        // call.
        Receive(box, true, c.image, c.callerNumber);
        const std::vector<DWORD> outbox = Ids(box, CFolder::kOutbox);
        if (*c.text == '\0') {
            EXPECT_TRUE(outbox.empty());
            continue;
        }
        ASSERT_EQ(outbox.size(), 1u);
        const auto* page = static_cast<const COutgoing*>(box.FindMessage(outbox[0]));
        EXPECT_EQ(page->m_OutgoingRec.strText, c.text);
        ASSERT_EQ(page->GetRecipients().size(), 1u);
        EXPECT_EQ(page->GetRecipients()[0]->m_strAddress, "5559999");
        EXPECT_EQ(page->GetTransportTypes(), CMsgAddress::kTypePager);
    }
}

TEST_F(MailboxCommandsTest, SystemMailboxKeepsReferenceCopiesWhileSwitchedOn)
{
    // The switch must be on before the message arrives, because the copy is expected right after
    // Receive, without an explicit synchronisation.
    ReferencesOn(true);
    EditRecord(m_box, [&](MAILBOX_RECORD& r) { r.bPagerNotifyVoice = TRUE; });
    CIncoming* message = Receive(m_box, true, false);
    const DWORD id = message->GetHeader()->dwMessageId;
    // The copy carries the original's message id, so the same id finds one object in each mailbox.
    CMessage* reference = m_system.FindMessage(id);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetHeader()->dwFolderId, CFolder::kInbox);
    // This field tells which mailbox holds the copy, here 0, whereas the header's mailbox id goes
    // on naming the owner, as the notice below shows with 3.
    EXPECT_EQ(reference->m_idHolderMailbox, 0u);
    // The copy was no new arrival of the system mailbox: no pager notice of its own there, only
    // the copy of mailbox 3's notice.
    const std::vector<DWORD> notices = Ids(m_box, CFolder::kOutbox);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(Ids(m_system, CFolder::kOutbox), notices);
    EXPECT_EQ(m_system.FindMessage(notices[0])->GetHeader()->dwMailboxId, 3u);
    // Its commands belong to the owner.
    BOOL enabled = TRUE;
    // The return value says that the command is known, the second argument whether it is enabled.
    // Starting from TRUE shows that the query clears it.
    EXPECT_TRUE(reference->QueryCommand(45203, &enabled));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(reference->QueryCommand(45202, &enabled));
    EXPECT_FALSE(enabled);
    // The copy follows the original.
    message->SetRead(TRUE);
    // The pointer fetched before the change is used again, so the copy must be updated in place
    // and not replaced by a new object.
    EXPECT_FALSE(static_cast<CIncoming*>(reference)->m_IncomingRec.bUnread);
    // Opening the copy opens the real message.
    ASSERT_TRUE(reference->OpenViewer(nullptr, 1, nullptr));
    EXPECT_NE(message->GetViewer(), nullptr);
    EXPECT_EQ(reference->GetViewer(), nullptr);
    message->ReleaseViewer();
    EXPECT_EQ(message->GetViewer(), nullptr);

    // Synchronising the system mailbox itself changes nothing; switched off, the copies go.
    CMailboxDoc::SyncSystemReferences(m_context, 0);
    EXPECT_NE(m_system.FindMessage(id), nullptr);
    ReferencesOn(false);
    // The call names the owning mailbox, 3, whose copies are then taken out of mailbox 0. The
    // pointer to the copy must not be used after this.
    CMailboxDoc::SyncSystemReferences(m_context, 3);
    EXPECT_EQ(m_system.FindMessage(id), nullptr);
    EXPECT_FALSE(Files(m_box).isEmpty()); // the files stay with the original
}

TEST_F(MailboxCommandsTest, PlayingMarksReadOnlyWhatCouldBeHeard)
{
    struct Case
    {
        const char* name;
        CStoreHost::Playback playback;
        bool read;
        std::vector<UINT> warnings;
    };
    const Case cases[] = {
        {"started", CStoreHost::Playback::Started, true, {}},
        {"no sound device", CStoreHost::Playback::NoSoundDevice, false, {IDS_RA_NO_SOUND_DEVICE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host lives through both cases and the whole list is compared, so the warnings of the
        // case before must go first.
        m_host->m_Warnings.clear();
        m_host->m_playback = c.playback;
        CIncoming* message = Receive(m_box, true, false);
        auto* sound = message->FindFirstComponent<CAudio>();
        ASSERT_NE(sound, nullptr);
        int result = -1;
        ASSERT_TRUE(sound->OnCommand(ID_SOUND_PLAY, &result));
        EXPECT_EQ(message->m_IncomingRec.bUnread, !c.read);
        EXPECT_EQ(m_host->m_Warnings, c.warnings);
    }
}

TEST_F(MailboxCommandsTest, ForwardAndReplyGoThroughDrafts)
{
    CIncoming* message = Receive(m_box, true, false);
    ASSERT_TRUE(message->Forward(nullptr));
    std::vector<DWORD> drafts = Ids(m_box, CFolder::kDrafts);
    ASSERT_EQ(drafts.size(), 1u);
    const CMessage* forward = m_box.FindMessage(drafts[0]);
    EXPECT_EQ(forward->GetSubject(), "Hello");
    // A new text part first, then the copied sound.
    ASSERT_EQ(forward->GetChildList().size(), 2u);
    // The cast to CTextMsg below depends on the first child being a text part, which this type
    // value marks.
    EXPECT_EQ(forward->GetChildList()[0]->GetType(), 0x80200000u);
    // The new text part's file is an empty rich-text document, which the editor opens.
    TEXT_RECORD text;
    static_cast<const CTextMsg*>(forward->GetChildList()[0].get())->GetTextRecordCopy(text);
    QFile rtf(QString::fromStdString(text.strRtfFilename));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf1"));
    EXPECT_EQ(forward->GetChildList()[1]->GetType(), 0x80020000u);
    EXPECT_TRUE(forward->GetRecipients().empty());

    // A telephone sender: the reply-address dialog decides; cancelled, nothing changes.
    EXPECT_FALSE(message->Reply(nullptr));
    EXPECT_EQ(Ids(m_box, CFolder::kDrafts).size(), 1u);
    m_services.m_reply = CStoreUser::ReplyAddress{"Carl", "5550199", TRUE};
    ASSERT_TRUE(message->Reply(nullptr));
    // Reply also writes the dialog's answer back into the received message's sender; it does not
    // merely address the draft.
    EXPECT_EQ(message->GetHeader()->originator.m_strName, "Carl");
    EXPECT_EQ(message->GetHeader()->originator.m_dwKind, 0x80000000u);
    drafts = Ids(m_box, CFolder::kDrafts);
    ASSERT_EQ(drafts.size(), 2u);
    // Ids lists the forward made earlier first, so the reply is the second draft.
    const CMessage* reply = m_box.FindMessage(drafts[1]);
    ASSERT_EQ(reply->GetRecipients().size(), 1u);
    EXPECT_EQ(reply->GetRecipients()[0]->m_strAddress, "5550199");
    // Unlike the forward, the reply does not take the sound along.
    ASSERT_EQ(reply->GetChildList().size(), 1u); // its new text part
    EXPECT_EQ(reply->GetChildList()[0]->GetType(), 0x80200000u);
    EXPECT_EQ(reply->GetSubject(), "Hello");

    // Opening marks read.
    int result = -1;
    // Forwarding and replying have left the message unread; it is the open command below that
    // changes this.
    EXPECT_TRUE(message->m_IncomingRec.bUnread);
    EXPECT_TRUE(message->OnCommand(nullptr, 45204, &result));
    EXPECT_FALSE(message->m_IncomingRec.bUnread);
    EXPECT_EQ(m_box.CountUnreadMessages(), 0);
    // Three messages are in the mailbox by now, but the two drafts are not counted.
    EXPECT_EQ(m_box.CountMessages(), 1);
}

TEST_F(MailboxCommandsTest, DeletionRules)
{
    CIncoming* message = Receive(m_box, true, false);
    const DWORD id = message->GetHeader()->dwMessageId;
    // Two different texts let the recorded box tell which question was asked.
    m_host->m_Strings[IDS_CONFIRM_DELETE] = "delete for good?";
    m_host->m_Strings[IDS_CONFIRM_MOVE_TO_DELETED] = "move to Deleted?";
    // No: nothing happens. The question says where an Inbox message goes.
    m_services.m_Answers = {CStoreUser::Answer::No};
    EXPECT_FALSE(message->ConfirmDelete(nullptr));
    EXPECT_FALSE(message->m_bDeleting);
    EXPECT_EQ(m_services.m_Boxes.back(), "move to Deleted?");
    // The phone caller's message cannot be deleted.
    message->m_bPhoneLock = TRUE;
    EXPECT_FALSE(message->ConfirmDelete(nullptr));
    // The lock holds in Delete itself too, not just in the question before it.
    EXPECT_FALSE(message->Delete());
    EXPECT_EQ(message->GetHeader()->dwFolderId, CFolder::kInbox);
    // The voice menu's delete lifts its own lock for the attempt.
    EXPECT_TRUE(message->RequestDelete());
    // The test never clears the lock, so the move succeeds with it still set by the caller.
    EXPECT_EQ(message->GetHeader()->dwFolderId, CFolder::kDeleted);
    // In the Deleted folder it would go for good, and the question says so.
    m_services.m_Answers = {CStoreUser::Answer::No};
    EXPECT_FALSE(message->ConfirmDelete(nullptr));
    EXPECT_EQ(m_services.m_Boxes.back(), "delete for good?");

    // Message id 4 always goes for good.
    CIncoming* four = Receive(m_box, true, false);
    // The id is changed while the message is in the Inbox, where Delete would otherwise move it to
    // Deleted and leave it findable, as happened to the first message. The pointer must not be
    // used after the deletion.
    four->SetMessageId(4);
    EXPECT_TRUE(four->Delete());
    EXPECT_EQ(m_box.FindMessage(4), nullptr);
    EXPECT_NE(m_box.FindMessage(id), nullptr);
}

TEST_F(MailboxCommandsTest, PrintingAndTransportChecks)
{
    m_host->m_Strings[17002] = "Kexora Fax";
    // This text is formatted twice. With a number length of 1 the first pass gives "mailbox %01lu:
    // no printing on %s"; the second fills in 3 and the printer's name.
    m_host->m_Strings[9678] = "mailbox %%0%dlu: no printing on %%s";
    CIncoming* message = Receive(m_box, true, true);
    // The name matches string 17002 although the letter case differs, and the error repeats it as
    // the caller spelled it.
    EXPECT_FALSE(message->Print("kexora fax"));
    ASSERT_EQ(m_services.m_Errors.size(), 1u);
    EXPECT_EQ(m_services.m_Errors[0], "mailbox 3: no printing on kexora fax");
    EXPECT_TRUE(m_host->m_Printed.empty());
    // The sound part never prints, and is not reported.
    EXPECT_FALSE(message->Print("Office"));
    // Print answers false because one part could not be printed, yet the image part still reached
    // the printer.
    ASSERT_EQ(m_host->m_Printed.size(), 1u);
    EXPECT_EQ(m_host->m_Printed[0].first, "Office");
    EXPECT_EQ(m_services.m_Errors.size(), 1u);

    struct Case
    {
        DWORD types;
        int code;
    };
    for (const Case c : {Case{CMsgAddress::kTypeMailbox, 0}, Case{CMsgAddress::kTypeFax, 2},
                         Case{CMsgAddress::kTypeMailboxEmail, 0}}) {
        EXPECT_EQ(message->CheckTransport(c.types), c.code) << c.types;
    }
    m_host->m_bVoiceDelivery = true;
    CIncoming* mixed = Receive(m_box, true, true); // its sound part can go by fax now
    // The same mix of sound and image gave 2 above, while voice delivery was off.
    EXPECT_EQ(mixed->CheckTransport(CMsgAddress::kTypeFax), 1);
}

TEST_F(MailboxCommandsTest, RecordingASoundPartInDrafts)
{
    auto draft = NewOutgoing(m_box, CFolder::kDrafts);
    // The plain pointer is taken before ownership moves away, since the test goes on using the
    // message after AddMessage has filed it.
    COutgoing* message = draft.get();
    std::unique_ptr<CMessage> filed = std::move(draft);
    ASSERT_EQ(m_box.AddMessage(filed), 0);
    int result = 0;
    // No recording has been set yet, so the fake dialog answers as if cancelled, and the result
    // changes from 0 to 1 without adding a part.
    EXPECT_TRUE(message->OnCommand(nullptr, 45212, &result));
    EXPECT_EQ(result, 1); // cancelled
    const QString recording = DataPath("recorded.wav");
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();
    m_services.m_recording = recording.toStdString();
    EXPECT_TRUE(message->OnCommand(nullptr, 45212, &result));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(message->GetChildList().size(), 1u);
    const auto* sound = dynamic_cast<const CAudio*>(message->GetChildList()[0].get());
    ASSERT_NE(sound, nullptr);
    // The recording is moved, not copied: the source path is gone, and the part names a file of
    // its own, the only one the mailbox has.
    EXPECT_FALSE(QFileInfo::exists(recording));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(sound->m_strWaveFilename)));
    EXPECT_EQ(Files(m_box).size(), 1);
}
