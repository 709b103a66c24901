// The mailbox index file "MAILBOX.IDX": its layout in every version, the lookups and the cursor,
// and what a damaged file leaves behind.
#include "FakeStoreHost.h"
#include "platform/kxhelp/kxhelp.h"

#include <QFileInfo>

namespace {

// The first object of a class in the list carries the whole class description, 24 bytes: the
// new-class tag 0xFFFF, schema 1, the name length 18 and the name. Later objects refer back to it,
// as the second entry of kVersion3 does with 0x8001: the high bit marks a class reference and 1 is
// the first class stored.
const QByteArray kEntryClass = W(0xFFFF) + W(1) + W(18) + QByteArray("CMailboxIndexEntry");

QByteArray EntryV2(const char* path, const char* name, const char* email, unsigned id,
                   unsigned unread, unsigned unsent, unsigned time)
{
    // The leading 2 is the version of the entry, which is separate from the version 3 in the
    // header of the index file. Entries of the older index files have no such field.
    return W(2) + S(path) + S(name) + S(email) + S("") + DW(id) + W(0) + W(unread) + W(unsent) +
           DW(time);
}

// Version 3: mailbox 3 "Anna" unread and due at 1000, mailbox 0 "System".
const QByteArray kVersion3 =
    DW(0xFADEDACE) + W(3) + W(2) + kEntryClass +
    EntryV2("<<DefDir>>/00000003.mbx/00000003.mbx", "Anna", "anna@example.org", 3, 1, 1, 1000) +
    W(0x8001) + EntryV2("/elsewhere/00000000.mbx", "System", "", 0, 0, 0, 2000);

class MailboxIndexTest : public StoreTest
{
protected:
    CMailboxIndex& Index() { return m_host->GetMailboxIndex(); }
    QString IndexFile() const { return DataPath(QStringLiteral("MAILBOX.IDX")); }
    void AddEntry(DWORD id, BOOL unsent = FALSE, CTime next = CTime(0))
    {
        auto entry = std::make_unique<CMailboxIndexEntry>();
        entry->m_dwMailboxId = id;
        entry->m_bUnsent = unsent;
        entry->m_timeNextSend = next;
        Index().AddEntry(std::move(entry));
    }
    std::string Dir() const { return kxhelpGetDefaultDirectory(); }
};

} // namespace

TEST_F(MailboxIndexTest, EmptyIndexIsMagicVersionAndNoEntries)
{
    // No entry was changed, so the index is marked modified by hand before it is saved.
    Index().SetModified();
    ASSERT_TRUE(Index().Save());
    EXPECT_EQ(ReadFile(IndexFile()).toHex(), (DW(0xFADEDACE) + W(3) + W(0)).toHex());
}

TEST_F(MailboxIndexTest, CurrentVersionLoadsAndSavesTheSameBytes)
{
    WriteFile(IndexFile(), kVersion3);
    ASSERT_TRUE(Index().Load());
    EXPECT_FALSE(Index().IsModified());
    ASSERT_EQ(Index().GetCount(), 2);
    const CMailboxIndexEntry* anna = Index().FindEntry(3);
    ASSERT_NE(anna, nullptr);
    // The placeholder for the default directory is expanded on loading, while a path outside that
    // directory stays as it is. The byte comparison at the end also proves that saving puts the
    // placeholder back.
    EXPECT_EQ(anna->m_strFilename, Dir() + "/00000003.mbx/00000003.mbx");
    EXPECT_EQ(anna->m_strName, "Anna");
    EXPECT_EQ(anna->m_strEmailAddress, "anna@example.org");
    EXPECT_TRUE(anna->m_bUnread);
    EXPECT_EQ(anna->m_timeNextSend, CTime(1000));
    EXPECT_EQ(Index().GetMailboxFilename(0), "/elsewhere/00000000.mbx");
    // An id that is not in the index gives an empty name, not an error.
    EXPECT_EQ(Index().GetMailboxName(7), "");

    Index().SetModified();
    ASSERT_TRUE(Index().Save());
    EXPECT_EQ(ReadFile(IndexFile()).toHex(), kVersion3.toHex());
}

TEST_F(MailboxIndexTest, OlderIndexesHandTheirCountersToTheGlobalData)
{
    // Old entries hold only path, name and id, and their backslashes become forward slashes on
    // loading. The fields they lack get defaults: no unread mail, but unsent set and a pager
    // countdown of 0xFFFF.
    const QByteArray oldEntry = S("<<DefDir>>\\00000003.mbx\\00000003.mbx") + S("Anna") + DW(3);
    const QByteArray counters = DW(60) + DW(500) + DW(40) + W(9);
    struct Case
    {
        const char* name;
        QByteArray file;
        WORD numberLength;
    };
    // A version 2 file has the magic, its version and the number length 2 ahead of the counters. A
    // version 1 file starts directly with the counters, and its number length comes out as 1.
    const Case cases[] = {
        {"version 2", DW(0xFADEDACE) + W(2) + W(2) + counters + W(1) + kEntryClass + oldEntry, 2},
        {"version 1", counters + W(1) + kEntryClass + oldEntry, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases carry the same counters, so without this reset the second could pass on
        // values left by the first.
        m_host->GetMailboxData().SetDefaults();
        WriteFile(IndexFile(), c.file);
        ASSERT_TRUE(Index().Load());
        ASSERT_EQ(Index().GetCount(), 1);
        const CMailboxIndexEntry* entry = Index().FindEntry(3);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_strFilename, Dir() + "/00000003.mbx/00000003.mbx");
        EXPECT_EQ(entry->m_wPagerCountdown, 0xFFFF);
        EXPECT_FALSE(entry->m_bUnread);
        EXPECT_TRUE(entry->m_bUnsent);
        const CMailboxData& data = m_host->GetMailboxData();
        EXPECT_EQ(data.GetFirstCounter(), 60);
        EXPECT_EQ(data.GetMessageIdCounter(), 500);
        EXPECT_EQ(data.GetComponentIdCounter(), 40);
        EXPECT_EQ(data.GetReserved1(), 9);
        EXPECT_EQ(data.GetMailboxNumberLength(), c.numberLength);
        EXPECT_TRUE(data.IsModified());
        // The next save writes the current version.
        EXPECT_TRUE(Index().IsModified());
        ASSERT_TRUE(Index().Save());
        // Six bytes cover the magic (4) and the version (2).
        EXPECT_EQ(ReadFile(IndexFile()).left(6).toHex(), (DW(0xFADEDACE) + W(3)).toHex());
    }
}

TEST_F(MailboxIndexTest, ChangesSaveAtOnceUnlessNothingChanges)
{
    AddEntry(5);
    ASSERT_TRUE(QFileInfo::exists(IndexFile()));
    // With the file removed, its absence shows that none of the next three calls saved: two set
    // the value already there and one names an unknown id. The first real change brings the file
    // back.
    ASSERT_TRUE(QFile::remove(IndexFile()));
    Index().SetUnread(5, FALSE);
    Index().SetNextSendTime(5, CTime(0));
    EXPECT_EQ(Index().RemoveEntry(6), -1);
    EXPECT_FALSE(QFileInfo::exists(IndexFile()));
    Index().SetUnread(5, TRUE);
    EXPECT_TRUE(QFileInfo::exists(IndexFile()));
    EXPECT_TRUE(Index().GetUnread(5));
    EXPECT_TRUE(Index().AnyUnreadMail());
}

TEST_F(MailboxIndexTest, NextMailboxToSendIsTheFirstWithTheEarliestFlaggedTime)
{
    EXPECT_EQ(Index().GetNextMailboxToSend(), -1);
    // Mailbox 1 has the earliest time of all but is not flagged as unsent, so it must be passed
    // over. Mailboxes 3 and 4 tie at 300, and the one added first wins.
    AddEntry(1, FALSE, CTime(10));
    AddEntry(2, TRUE, CTime(500));
    AddEntry(3, TRUE, CTime(300));
    AddEntry(4, TRUE, CTime(300));
    EXPECT_EQ(Index().GetNextMailboxToSend(), 3);
    EXPECT_EQ(Index().GetEarliestSendTime(), CTime(300));
    for (DWORD id : {2u, 3u, 4u})
        Index().SetUnsent(id, FALSE);
    EXPECT_EQ(Index().GetNextMailboxToSend(), -1);
    EXPECT_FALSE(Index().AnyUnsentMail());
}

TEST_F(MailboxIndexTest, CursorWrapsBothWays)
{
    for (DWORD id : {4u, 7u, 9u})
        AddEntry(id);
    // From 9, the last entry, next wraps to 4 and previous wraps back to 9. One more step back
    // lands on 7, and the next step forward returns to 9.
    ASSERT_TRUE(Index().SelectEntry(9));
    Index().MoveNext();
    EXPECT_EQ(Index().GetCurrentEntry()->m_dwMailboxId, 4u);
    Index().MovePrev();
    EXPECT_EQ(Index().GetCurrentEntry()->m_dwMailboxId, 9u);
    Index().MovePrev();
    Index().MoveNext();
    EXPECT_EQ(Index().GetCurrentEntry()->m_dwMailboxId, 9u);
    EXPECT_TRUE(Index().IsCurrentLast());
    EXPECT_FALSE(Index().SelectEntry(5));

    std::vector<DWORD> walk;
    // Position 0 lies before the first entry, so one MoveNext() is needed to reach it. The loop
    // tests at its end, because the walk starts on the first entry and stops when MoveNext() wraps
    // from 9 back to 4.
    Index().SetPosition(0);
    Index().MoveNext();
    do {
        walk.push_back(Index().GetCurrentEntry()->m_dwMailboxId);
        Index().MoveNext();
    } while (!Index().IsCurrentFirst());
    EXPECT_EQ(walk, (std::vector<DWORD>{4, 7, 9}));
}

TEST_F(MailboxIndexTest, NumbersRunOutAtTheNumberLength)
{
    // Ids 0 to 8 leave 9 as the last number of one digit. Once 9 is taken the next free id is 10,
    // which is too long for length 1; the length itself stays usable until an entry with id 10
    // exists.
    for (DWORD id = 0; id < 9; ++id)
        AddEntry(id);
    EXPECT_TRUE(Index().HasFreeNumber());
    AddEntry(9);
    EXPECT_FALSE(Index().HasFreeNumber());
    EXPECT_EQ(Index().GetFreeMailboxId(), 10u);
    EXPECT_TRUE(Index().CanUseNumberLength(1));
    AddEntry(10);
    EXPECT_FALSE(Index().CanUseNumberLength(1));
}

TEST_F(MailboxIndexTest, DamagedFilesAreReportedAndNeitherTrustedNorOverwritten)
{
    // A good load first puts two entries in memory, against which each failed load is compared.
    WriteFile(IndexFile(), kVersion3);
    ASSERT_TRUE(Index().Load());

    std::vector<QByteArray> damaged;
    // Every proper prefix is tried, from the empty file up to the one that lacks just the last
    // byte.
    for (qsizetype cut = 0; cut < kVersion3.size(); ++cut)
        damaged.push_back(kVersion3.left(cut));
    // Each call changes a fresh copy, so the damages do not add up. The offsets follow from the
    // layout: magic at 0, version at 4, count at 6, class description at 8, first entry at 32.
    const auto changed = [](qsizetype at, char value) {
        QByteArray bytes = kVersion3;
        bytes[at] = value;
        return bytes;
    };
    damaged.push_back(changed(4, 9));           // index version 9
    damaged.push_back(changed(6, 0x7F));        // list count beyond the data
    damaged.push_back(changed(8, 0x7F));        // class tag refers to nothing
    damaged.push_back(changed(10, 2));          // schema 2
    damaged.push_back(changed(14, 'X'));        // class name
    damaged.push_back(changed(32, 5));          // entry version 5
    damaged.push_back(changed(34, char(0xF0))); // path length beyond the data
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        WriteFile(IndexFile(), damaged[i]);
        auto result = Index().Load();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().cause, StoreFileError::Cause::Damaged);
        // The entries in memory stay, and no change writes over the damaged file.
        EXPECT_EQ(Index().GetCount(), 2);
        // Two real changes, each of which would normally save at once. The second restores the
        // value, so the next pass starts from the same entries.
        Index().SetUnread(0, TRUE);
        Index().SetUnread(0, FALSE);
        EXPECT_EQ(ReadFile(IndexFile()), damaged[i]);
    }
    // The refused saves are not silent: they reach the host's failure list.
    EXPECT_FALSE(m_host->m_SaveFailures.empty());
}

TEST_F(MailboxIndexTest, EverySingleByteChangeLoadsAWholeIndexOrIsDamaged)
{
    for (qsizetype at = 0; at < kVersion3.size(); ++at) {
        for (char value : {char(0), char(1), char(0x7F), char(0x80), char(0xFF)}) {
            QByteArray bytes = kVersion3;
            bytes[at] = value;
            SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(int(value)));
            WriteFile(IndexFile(), bytes);
            auto result = Index().Load();
            if (!result) {
                EXPECT_EQ(result.error().cause, StoreFileError::Cause::Damaged);
                continue;
            }
            // What loads holds as many entries as the file's count says, each one whole.
            const int count =
                static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8;
            EXPECT_EQ(Index().GetCount(), count);
            for (const auto& entry : Index().GetEntries())
                EXPECT_FALSE(entry->m_strFilename.empty());
        }
    }
}

TEST_F(MailboxIndexTest, OldIndexBesideHigherCountersKeepsTheHigherOnes)
{
    const QByteArray oldEntry = S("<<DefDir>>\\00000003.mbx\\00000003.mbx") + S("Anna") + DW(3);
    // Builds a version 2 index with number length 2, one entry and the given counters.
    auto oldIndex = [&](LONG first, LONG messageId, LONG componentId) {
        return DW(0xFADEDACE) + W(2) + W(2) + DW(first) + DW(messageId) + DW(componentId) + W(0) +
               W(1) + kEntryClass + oldEntry;
    };
    struct Case
    {
        const char* name;
        LONG first, messageId, componentId; // in the old index
        LONG wantFirst, wantMessageId, wantComponentId;
    };
    // The global data counts 200, 1234 and 300 before the index loads.
    const Case cases[] = {
        {"every counter of the index lower", 60, 100, 40, 200, 1234, 300},
        {"first counter higher in the index", 900, 100, 40, 900, 1234, 300},
        {"message counter higher in the index", 60, 5000, 40, 200, 5000, 300},
        {"component counter higher in the index", 60, 100, 7000, 200, 1234, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMailboxData& data = m_host->GetMailboxData();
        // Counters only rise when an old index is loaded, so each case has to go back to defaults
        // before it sets the starting values.
        data.SetDefaults();
        data.SetCountersFromOldIndex(200, 1234, 300, 0);
        WriteFile(IndexFile(), oldIndex(c.first, c.messageId, c.componentId));
        ASSERT_TRUE(Index().Load());
        // Each counter is compared separately. With 900, 100 and 40 in the index against 200, 1234
        // and 300, the result is 900, 1234 and 300.
        EXPECT_EQ(data.GetFirstCounter(), c.wantFirst);
        EXPECT_EQ(data.GetMessageIdCounter(), c.wantMessageId);
        EXPECT_EQ(data.GetComponentIdCounter(), c.wantComponentId);
        // A lower counter would hand out ids that existing messages may already have.
        EXPECT_GT(data.NextMessageId(), 1234);
    }
}
