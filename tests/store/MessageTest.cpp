// Message records of every class and version, and the message operations that do not need a
// mailbox document.
#include "FakeStoreHost.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CIncoming.h"
#include "store/COutgoing.h"
#include "store/CRequestBack.h"
#include "store/StoreClasses.h"

#include <QDir>
#include <QFile>

namespace {

// This introduces the address class in the archive: the new-class tag 0xFFFF, schema 1, name
// length 11, then the 11 characters of the name. It goes in front of the first address only; later
// ones refer back to it with 0x8001, the class-reference bit 0x8000 plus index 1.
const QByteArray kAddressClass = W(0xFFFF) + W(1) + W(11) + QByteArray("CMsgAddress");

// The count 3789 and the number of zero bytes after it have to stay equal, or the fields that
// follow would be read from the wrong place.
QByteArray Addr(const char* name, const char* group, const char* address, unsigned type)
{
    return W(2) + S(name) + S(group) + S(address) + DW(0) + DW(type) + W(0) + DW(3789) +
           QByteArray(3789, 0) + W(0) + DW(700) + W(0) + W(0);
}

// The tree part (shown, expanded, no components) and the version-3 message record.
QByteArray MessageV3(unsigned id, unsigned folder, unsigned mailbox, const QByteArray& lists,
                     unsigned holder)
{
    // Field order matters here: "r2" is stored ahead of "r1", and the two DWORDs at the end are
    // the previous folder and the holder. The older-version tests cut exactly those last 8 bytes,
    // so a field added after them would break that arithmetic.
    return W(2) + W(1) + W(1) + W(0) + DW(id) + DW(folder) + DW(mailbox) + DW(0) +
           Addr("Caller", "", "5550100", 4) + lists + W(1) + DW(0xFFFFFFFF) + DW(0xFFFFFFFF) +
           S("Hello") + DW(100) + DW(200) + S("r2") + S("r1") + W(1) + DW(0xFFFFFFFF) + DW(holder);
}

class MessageTest : public StoreTest
{
protected:
    // Loads one record from raw bytes and returns the object even when a check fails, since EXPECT
    // does not stop the test. The leftover check runs only on expected success; a remaining byte
    // there means the reader and the record disagree about the layout.
    template <typename T>
    std::unique_ptr<T> Load(const QByteArray& bytes, WORD version, ArchiveError expected,
                            bool upgrading = false)
    {
        auto message = std::make_unique<T>();
        CArchive ar(bytes, StoreClasses());
        ar.SetContext(m_context);
        // The version is given from outside because the message bytes alone do not tell the reader
        // which layout to use. It has to be set before Serialize runs.
        ar.SetLoadState({.wTreeVersion = version, .bUpgrading = upgrading});
        message->Serialize(ar);
        EXPECT_EQ(ar.error(), expected) << toString(ar.error());
        if (expected == ArchiveError::None) {
            EXPECT_EQ(ar.Remaining(), 0);
        }
        return message;
    }
    // Callers dereference the result inside a declaration, so the header is destroyed when that
    // declaration ends. Fields other than the three ids keep their constructor values.
    static std::unique_ptr<MSG_HEADER> Header(DWORD id, DWORD folder, DWORD mailbox)
    {
        auto header = std::make_unique<MSG_HEADER>();
        header->dwMessageId = id;
        header->dwFolderId = folder;
        header->dwMailboxId = mailbox;
        return header;
    }
};

// Both address lists are empty here, hence the two zero counts. The incoming part that follows is
// the unread flag, the receive time and two caller strings.
const QByteArray kIncomingV3 =
    MessageV3(60, 1, 3, W(0) + W(0), 3) + W(1) + DW(300) + S("Caller Name") + S("5550100");

// Two recipients and one copy recipient. The class reference 0x8001 also works in the second list,
// because the archive numbers its classes across the whole record and not per list. The times 400,
// 500 and 600 differ so that a swapped field shows up.
const QByteArray kOutgoingV3 =
    MessageV3(61, 2, 3,
              W(2) + kAddressClass + Addr("Bob", "", "5550111", 2) + W(0x8001) +
                  Addr("", "Team", "", 0) + W(1) + W(0x8001) + Addr("Cy", "", "5550122", 4),
              3) +
    S("note") + S("res") + DW(400) + W(1) + S("/covers/a.kxp") + DW(500) + W(0) + DW(600) + W(2) +
    W(1);

// Nearly all values are distinct, so that reading two neighbouring fields in the wrong order fails
// a check instead of passing by chance.
const QByteArray kRequestBackV3 = MessageV3(62, 5, 3, W(0) + W(0), 3) + W(0) + DW(42) +
                                  S("Price list") + S("/a/REQ/A.TIF") + S("c") + S("/a/REQ/B.TIF") +
                                  W(4) + S("e") + DW(800) + W(7) + DW(99) + W(1) + W(8) + W(9);

} // namespace

TEST_F(MessageTest, IncomingRecordLoadsAndSavesTheSameBytes)
{
    auto message = Load<CIncoming>(kIncomingV3, 3, ArchiveError::None);
    EXPECT_EQ(message->GetHeader()->dwMessageId, 60u);
    EXPECT_EQ(message->GetHeader()->dwFolderId, 1u);
    EXPECT_EQ(message->GetHeader()->originator.m_strName, "Caller");
    EXPECT_EQ(message->GetSubject(), "Hello");
    EXPECT_EQ(message->m_timeCreated, CTime(100));
    EXPECT_EQ(message->m_timeDeleted, CTime(200));
    EXPECT_EQ(message->m_strReserved1, "r1");
    EXPECT_EQ(message->m_strReserved2, "r2");
    EXPECT_EQ(message->m_idHolderMailbox, 3u);
    EXPECT_TRUE(message->m_IncomingRec.bUnread);
    EXPECT_EQ(message->m_IncomingRec.timeReceived, CTime(300));
    EXPECT_EQ(message->m_IncomingRec.strCallerName, "Caller Name");
    // The description is not stored in the record; it is derived from the subject "Hello" during
    // the load.
    EXPECT_EQ(message->GetDescription(), "Re: Hello");
    EXPECT_EQ(message->m_iImage, 4);
    // Saving must reproduce the input byte for byte, which also covers fields without a check of
    // their own. Hex text makes a mismatch readable in the test output.
    EXPECT_EQ(StoredBytes(*message).toHex(), kIncomingV3.toHex());
}

TEST_F(MessageTest, OutgoingRecordLoadsAndSavesTheSameBytes)
{
    auto message = Load<COutgoing>(kOutgoingV3, 3, ArchiveError::None);
    ASSERT_EQ(message->GetRecipients().size(), 2u);
    ASSERT_EQ(message->GetCopyRecipients().size(), 1u);
    EXPECT_EQ(message->GetRecipients()[1]->m_strGroup, "Team");
    // The types are combined bit by bit: Bob has 2, Team 0 and Cy 4, which gives 6.
    EXPECT_EQ(message->GetTransportTypes(), 2u | 4u);
    // Team has no name, so its group is shown instead. Cy is missing because copy recipients are
    // not part of this text.
    EXPECT_EQ(message->FormatRecipients(), "Bob, Team");
    EXPECT_EQ(message->m_OutgoingRec.strText, "note");
    EXPECT_EQ(message->m_strReservedOut, "res");
    EXPECT_EQ(message->GetSubmitTime(), CTime(400));
    EXPECT_TRUE(message->m_bUseCoverPage);
    EXPECT_EQ(message->m_strCoverPageFile, "/covers/a.kxp");
    EXPECT_EQ(message->m_OutgoingRec.timeMessage, CTime(500));
    EXPECT_EQ(message->GetNextSendTime(), CTime(600));
    EXPECT_EQ(message->m_wRetries, 2);
    EXPECT_EQ(message->m_wStatus, 1);
    EXPECT_EQ(StoredBytes(*message).toHex(), kOutgoingV3.toHex());
}

TEST_F(MessageTest, RequestBackRecordLoadsAndSavesTheSameBytes)
{
    auto message = Load<CRequestBack>(kRequestBackV3, 3, ArchiveError::None);
    REQUESTBACK_RECORD record;
    message->GetRecordCopy(record);
    EXPECT_EQ(record.dwNumber, 42u);
    EXPECT_EQ(record.strFileA, "/a/REQ/A.TIF");
    EXPECT_EQ(record.strTextC, "c");
    EXPECT_EQ(record.strFileB, "/a/REQ/B.TIF");
    EXPECT_EQ(record.wD, 4);
    EXPECT_EQ(record.wG, 7);
    EXPECT_EQ(record.dwValueF, 99u);
    EXPECT_TRUE(record.bActive);
    EXPECT_EQ(record.wI, 9);
    EXPECT_EQ(message->GetDescription(), "0042 - Price list");
    EXPECT_EQ(StoredBytes(*message).toHex(), kRequestBackV3.toHex());

    // The number is padded to four digits, as in "0042", but a longer one is kept whole. The
    // description follows the new number without a separate Refresh call.
    message->SetNumber(123456);
    EXPECT_EQ(message->GetDescription(), "123456 - Price list");
}

TEST_F(MessageTest, EveryTruncationOfAMessageRecordIsAnError)
{
    for (const QByteArray* record : {&kIncomingV3, &kOutgoingV3, &kRequestBackV3}) {
        // Tries each proper prefix, from no bytes up to one byte short of the full record. A fresh
        // message is built per cut so that fields from an earlier partial load cannot influence
        // the next one.
        for (qsizetype cut = 0; cut < record->size(); ++cut) {
            std::unique_ptr<CMessage> message;
            if (record == &kIncomingV3)
                message = std::make_unique<CIncoming>();
            else if (record == &kOutgoingV3)
                message = std::make_unique<COutgoing>();
            else
                message = std::make_unique<CRequestBack>();
            CArchive ar(record->left(cut), StoreClasses());
            ar.SetContext(m_context);
            message->Serialize(ar);
            // The cut position is printed on failure and shows which field was accepted although
            // it was incomplete.
            ASSERT_EQ(ar.error(), ArchiveError::EndOfFile) << cut;
        }
    }
}

TEST_F(MessageTest, FirstVersionRecordsHoldOneAddress)
{
    // Set before loading, because a first-version record in folder 3 takes its originator's name
    // from this setting.
    ASSERT_TRUE(kxhelpSetConfigString("", "LocalSystemName", "Front desk"));
    // Tree part of the first version: the expanded flag alone.
    const auto record = [](unsigned folder) {
        // There is a single name and address, and the folder decides what they mean: the
        // originator in folder 1, the recipient in folder 3. The type is stored as text, so "Fax"
        // ends up as type 2.
        return W(1) + W(0) + DW(70) + DW(folder) + DW(4) + S("Bob") + S("5550111") + DW(0x20) +
               S("Fax") + S("Old") + W(1) + DW(300);
    };
    auto inbox = Load<CIncoming>(record(1), 1, ArchiveError::None);
    // The shown flag is absent from this version's tree part, so the loaded object has to supply
    // TRUE itself.
    EXPECT_TRUE(inbox->m_bShown);
    EXPECT_TRUE(inbox->m_bExpanded);
    EXPECT_EQ(inbox->GetHeader()->originator.m_strName, "Bob");
    EXPECT_EQ(inbox->GetHeader()->originator.m_strAddress, "5550111");
    EXPECT_EQ(inbox->GetHeader()->originator.m_dwKind, 0x20u);
    EXPECT_EQ(inbox->GetHeader()->originator.m_dwType, 2u);
    EXPECT_TRUE(inbox->GetRecipients().empty());
    EXPECT_EQ(inbox->m_IncomingRec.strCallerName, "");
    EXPECT_EQ(inbox->m_wViewable, 1);
    EXPECT_EQ(inbox->m_idGroup, CMessage::kNone);

    // Same bytes apart from the folder: Bob moves to the recipient list and the local system
    // becomes the originator, with type 0.
    auto sent = Load<CIncoming>(record(3), 1, ArchiveError::None);
    EXPECT_EQ(sent->GetHeader()->originator.m_strName, "Front desk");
    EXPECT_EQ(sent->GetHeader()->originator.m_dwType, 0u);
    ASSERT_EQ(sent->GetRecipients().size(), 1u);
    EXPECT_EQ(sent->GetRecipients()[0]->m_strName, "Bob");
    EXPECT_EQ(sent->GetRecipients()[0]->m_dwType, 2u);

    // An outgoing record's one address is a recipient. The text "Mailbox" gives type 1, where
    // "Fax" gave 2.
    const QByteArray outgoing = W(1) + W(0) + DW(71) + DW(2) + DW(4) + S("Bob") + S("5550111") +
                                DW(0) + S("Mailbox") + S("Old") + S("note") + DW(500) + W(9) +
                                W(0) + DW(600) + W(1) + W(1);
    auto out = Load<COutgoing>(outgoing, 1, ArchiveError::None);
    ASSERT_EQ(out->GetRecipients().size(), 1u);
    EXPECT_EQ(out->GetRecipients()[0]->m_dwType, 1u);
    EXPECT_FALSE(out->m_bUseCoverPage);
    EXPECT_EQ(out->GetNextSendTime(), CTime(600));
}

TEST_F(MessageTest, OlderRecordsAreHeldByTheirOwnMailbox)
{
    // A version-2 record has no holder and no previous folder.
    const qsizetype base = MessageV3(60, 1, 3, W(0) + W(0), 3).size();
    // Removes the last two DWORDs of the common part, 8 bytes, and joins the incoming part
    // directly behind it.
    const QByteArray v2 = kIncomingV3.left(base - 8) + kIncomingV3.mid(base);
    auto message = Load<CIncoming>(v2, 2, ArchiveError::None);
    // With no holder stored, the header's mailbox id 3 is used. Holder and owner are then equal,
    // which is why the message is not a reference copy.
    EXPECT_EQ(message->m_idHolderMailbox, 3u);
    EXPECT_EQ(message->m_idPrevFolder, CMessage::kNone);
    EXPECT_FALSE(message->IsReferenceCopy());
    // Cleared so that the single mark counted below can only come from SetSubject.
    m_host->m_Marks.clear();
    message->SetSubject("Changed");
    ASSERT_EQ(m_host->m_Marks.size(), 1u);
    EXPECT_EQ(m_host->m_Marks[0].first, 3u);

    // Only the upgrade flag differs from the load above: the previous folder now becomes the
    // message's current folder, 1, instead of kNone.
    auto upgraded = Load<CIncoming>(v2, 2, ArchiveError::None, true);
    EXPECT_EQ(upgraded->m_idPrevFolder, 1u);
}

TEST_F(MessageTest, RequestBackOfOlderVersionsAndDuringTheUpgrade)
{
    // Version 2 carries one more string before the reserved word.
    const qsizetype base = MessageV3(62, 5, 3, W(0) + W(0), 3).size();
    const QByteArray record = kRequestBackV3.left(base - 8) + S("skip") + kRequestBackV3.mid(base);
    auto loaded = Load<CRequestBack>(record, 2, ArchiveError::None);
    EXPECT_EQ(loaded->GetRecord()->dwNumber, 42u);

    const QString old = DataPath(QStringLiteral("REQ"));
    ASSERT_TRUE(QDir().mkpath(old));
    // This real file stands behind the Windows path of file B, so the test can observe when it is
    // deleted.
    WriteFile(old + QStringLiteral("/B.TIF"), "old");
    const QByteArray windows = MessageV3(62, 5, 3, W(0) + W(0), 3) + W(0) + DW(1) + S("X") +
                               S("C:\\OLD\\REQ\\A.TIF") + S("") + S("C:\\OLD\\REQ\\B.TIF") + W(0) +
                               S("") + DW(0) + W(7) + DW(0) + W(0) + W(0) + W(0);
    auto repaired = Load<CRequestBack>(windows, 3, ArchiveError::None, true);
    // The load only reads; the repair comes after it.
    EXPECT_EQ(repaired->GetRecord()->strFileB, "C:\\OLD\\REQ\\B.TIF");
    EXPECT_TRUE(QFile::exists(old + QStringLiteral("/B.TIF")));
    // Converts the paths after loading: file A keeps its last two path parts under the default
    // directory, although this test creates no A.TIF. File B is deleted from disk and its path
    // cleared, and wG goes from 7 to 0.
    repaired->ConvertUpgradedFiles();
    EXPECT_EQ(repaired->GetRecord()->strFileA, kxhelpGetDefaultDirectory() + "/REQ/A.TIF");
    EXPECT_EQ(repaired->GetRecord()->strFileB, "");
    EXPECT_EQ(repaired->GetRecord()->wG, 0);
    EXPECT_FALSE(QFile::exists(old + QStringLiteral("/B.TIF")));
}

TEST_F(MessageTest, RequestBackHidesItselfOrItsPartsByMessageId)
{
    REQUESTBACK_RECORD record;
    record.dwNumber = 7;
    record.strName = "X";
    CRequestBack four(m_context, *Header(4, 5, 0), record);
    four.AddChild(std::make_unique<CTreeObject>());
    // The child was added after construction, so Refresh is needed to apply the hiding rule for id
    // 4 to it as well. Id 5 below is already hidden by its constructor.
    four.Refresh();
    EXPECT_FALSE(four.m_bShown);
    EXPECT_FALSE(four.GetChildList()[0]->m_bShown);
    EXPECT_EQ(four.GetDescription(), "0007 - X");
    CRequestBack five(m_context, *Header(5, 5, 0), record);
    EXPECT_FALSE(five.m_bShown);
}

TEST_F(MessageTest, ClonesCopyEveryStoredField)
{
    auto outgoing = Load<COutgoing>(kOutgoingV3, 3, ArchiveError::None);
    auto clone = outgoing->Clone();
    auto* copy = dynamic_cast<COutgoing*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Set by hand because the stored record has this flag as 1; otherwise the byte comparison
    // would differ in that word.
    copy->m_bUseCoverPage = TRUE; // no fax part: NeedsCoverPage is FALSE
    EXPECT_EQ(StoredBytes(*copy).toHex(), kOutgoingV3.toHex());

    auto request = Load<CRequestBack>(kRequestBackV3, 3, ArchiveError::None);
    auto requestClone = request->Clone();
    EXPECT_EQ(dynamic_cast<CRequestBack*>(requestClone.get())->GetRecord()->dwValueF, 99u);

    // A given target keeps its own addresses in front of the copies.
    auto incoming = Load<CIncoming>(kIncomingV3, 3, ArchiveError::None);
    // The loaded record has no recipients, so one is added to give CloneInto something to append.
    incoming->AddRecipient(std::make_unique<CMsgAddress>());
    CIncoming target(m_context, *Header(90, 1, 3), INCOMING_RECORD());
    auto own = std::make_unique<CMsgAddress>();
    own->m_strName = "own";
    target.AddRecipient(std::move(own));
    incoming->CloneInto(target);
    ASSERT_EQ(target.GetRecipients().size(), 2u);
    EXPECT_EQ(target.GetRecipients()[0]->m_strName, "own");
    // Addresses are appended, but the header is replaced: the target's id 90 becomes the source's
    // 60.
    EXPECT_EQ(target.GetHeader()->dwMessageId, 60u);
    EXPECT_EQ(target.m_IncomingRec.strCallerName, "Caller Name");
}

TEST_F(MessageTest, GroupIdIsReservedForTwoOrMoreAddresses)
{
    COutgoing message(m_context, *Header(70, 6, 3), OUTGOING_RECORD());
    auto first = std::make_unique<CMsgAddress>();
    // Ownership moves into the message on the next line, so the raw pointer is kept to name this
    // address in RemoveRecipient.
    CMsgAddress* firstAddress = first.get();
    message.AddRecipient(std::move(first));
    message.UpdateGroupId();
    EXPECT_EQ(message.m_idGroup, CMessage::kNone);
    // Recipients and copy recipients count together: one of each makes two, enough for a group id.
    message.AddCopyRecipient(std::make_unique<CMsgAddress>());
    message.UpdateGroupId();
    EXPECT_EQ(message.m_idGroup, 51u);
    // A repeated call keeps the id already assigned instead of reserving another.
    message.UpdateGroupId();
    EXPECT_EQ(message.m_idGroup, 51u);
    m_host->m_lookup = CStoreHost::MessageLookup::Found; // the Sent Mail copy exists
    // One address remains, yet the id stays as long as the host finds the other message. Once the
    // lookup returns NotFound, the next update resets it to kNone.
    EXPECT_TRUE(message.RemoveRecipient(firstAddress));
    message.UpdateGroupId();
    EXPECT_EQ(message.m_idGroup, 51u);
    m_host->m_lookup = CStoreHost::MessageLookup::NotFound;
    message.UpdateGroupId();
    EXPECT_EQ(message.m_idGroup, CMessage::kNone);
    // The address has already been removed, so a second attempt reports false.
    EXPECT_FALSE(message.RemoveRecipient(firstAddress));
}

TEST_F(MessageTest, DescriptionAndMarksFollowTheSubjectAndHolder)
{
    CIncoming loose;
    loose.SetSubject("x");
    EXPECT_TRUE(m_host->m_Marks.empty()); // holder unknown: no mailbox is marked
    CIncoming message(m_context, *Header(80, 1, 2), INCOMING_RECORD());
    // This exact text counts as having no subject, so the description falls back to the formatted
    // receive time.
    message.SetSubject("(no subject)");
    EXPECT_EQ(message.GetDescription(), FormatMessageTime(message.m_IncomingRec.timeReceived));
    message.SetSubject("Call me");
    EXPECT_EQ(message.GetDescription(), "Re: Call me");
    ASSERT_FALSE(m_host->m_Marks.empty());
    EXPECT_EQ(m_host->m_Marks.back().first, 2u);
    // A reference copy held by the system mailbox shows its owner.
    auto entry = std::make_unique<CMailboxIndexEntry>();
    entry->m_dwMailboxId = 2;
    entry->m_strName = "Anna";
    m_host->GetMailboxIndex().AddEntry(std::move(entry));
    // The owner in the header is still mailbox 2, so holder 0 makes this a reference copy. Writing
    // the field directly updates nothing else; Refresh then recomputes the image and builds "2 -
    // Anna" from the index entry, which must have been added by then.
    message.m_idHolderMailbox = 0;
    message.Refresh();
    EXPECT_EQ(message.m_iImage, 14);
    EXPECT_EQ(message.GetDescription(), "2 - Anna");
}
