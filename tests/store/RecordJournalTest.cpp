// A large mailbox's changes go to the journal beside its record file, the first change after a
// load too: the record file stays as it was until the journal is folded into it, a process killed
// after a change or during a fold reads every change back, a fold (at the limits, when quiet, at
// the close) writes what a whole save writes, and a damaged or cut journal loses nothing the
// record file and its whole entries hold, and says so.
#include "store/RecordJournal.h"

#include "MailboxFixture.h"
#include "store/CIncoming.h"
#include "store/CSaveQueue.h"
#include "store/StoreFile.h"
#include "tests/faults/WriteFaults.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bytes a whole save of the document writes.
QByteArray ContentOf(CMailboxDoc& doc)
{
    auto content = StoreArchive(QString::fromStdString(doc.GetFilePath()),
                                [&](CArchive& ar) { doc.Serialize(ar); });
    EXPECT_TRUE(content);
    return content ? content.value().ToByteArray() : QByteArray();
}

class RecordJournalTest : public MailboxTest
{
protected:
    // The system mailbox with enough messages for its changes to go to the journal.
    void SetUp() override
    {
        CMailboxDoc& system = MakeMailbox(0, "System");
        for (int i = 0; i < 24; ++i)
            Receive(system, false, false, "55501" + std::to_string(10 + i));
        m_record = QString::fromStdString(system.GetFilePath());
        Reopen();
        m_journal = recordjournal::JournalPath(m_record);
        ASSERT_FALSE(QFile::exists(m_journal));
        m_base = ReadFile(m_record);
    }

    // Closed (which folds what went to the journal) and opened again, as at a start; then a
    // change, and the journal folded: the file is what a whole save of the document writes.
    void Reopen()
    {
        Open();
        System().SetRecordQuality(std::to_string(++m_nOpened));
        System().Changed();
        CSaveQueue::Instance().WaitUntilIdle();
        System().FoldJournal();
        CSaveQueue::Instance().WaitUntilIdle();
    }
    // Closed and opened again, and left until the save queue has taken the loaded file as the
    // journal's base, as it does while the user looks at the mailbox.
    void Load()
    {
        Open();
        CSaveQueue::Instance().WaitUntilIdle();
    }
    // Closed and opened again, nothing waited for.
    void Open()
    {
        Host().CloseAll();
        ASSERT_NE(Host().OpenMailbox(0, FALSE), nullptr);
    }

    CMailboxDoc& System() { return *Host().m_Docs.at(0).doc; }
    // The document as a load reads the files now, or null when it fails.
    std::unique_ptr<CMailboxDoc> Loaded()
    {
        auto doc = std::make_unique<CMailboxDoc>(m_context, 0, FALSE);
        return doc->Load(FALSE) ? std::move(doc) : nullptr;
    }

    CIncoming* FirstInbox()
    {
        return static_cast<CIncoming*>(
            System().GetFolder(CFolder::kInbox)->GetChildList().front().get());
    }

    // The changes the tests make, each saved as the program saves a change.
    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    std::vector<Change> Changes()
    {
        return {
            {"a message marked read (or unread, once read)",
             [this] {
                 FirstInbox()->SetRead(FirstInbox()->GetIncomingRecord()->bUnread ? TRUE : FALSE);
                 System().Changed();
             }},
            {"a message filed", [this] { Receive(System(), false, false, "5550199"); }},
            {"a message deleted", [this] { ASSERT_EQ(System().DeleteMessage(FirstInbox()), 0); }},
            {"a setting changed",
             [this] {
                 System().SetRecordQuality(System().GetRecordQuality() == "Low" ? "High" : "Low");
                 System().Changed();
             }},
        };
    }

    // Runs change in a forked child, which waits for its saves, then does what then does and is
    // killed; the content the change made (empty when the child did not end so).
    QByteArray InAKilledChild(const std::function<void()>& change,
                              const std::function<void()>& then)
    {
        const QString expectedFile = m_record + QStringLiteral(".expected");
        const pid_t child = ::fork();
        if (child == 0) {
            change();
            CSaveQueue::Instance().WaitUntilIdle();
            WriteFile(expectedFile, ContentOf(System()));
            then();
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        const bool killed = child > 0 && ::waitpid(child, &status, 0) == child &&
                            WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const QByteArray expected = ReadFile(expectedFile);
        QFile::remove(expectedFile);
        return killed ? expected : QByteArray();
    }

    int m_nOpened = 0;
    QString m_record;
    QString m_journal;
    QByteArray m_base;
};

} // namespace

TEST_F(RecordJournalTest, AChangeGoesToTheJournalAndAKilledProcessReadsItBack)
{
    // The journal over a fold's file; over the file as a load found it; and over it at once after
    // the load, before the save queue has found the file to hold what was loaded.
    enum class Base
    {
        Fold,
        Loaded,
        AtOnce
    };
    for (const auto& [base, what] :
         {std::pair{Base::Fold, ""}, std::pair{Base::Loaded, ", first after the load"},
          std::pair{Base::AtOnce, ", at once after the load"}}) {
        for (const Change& change : Changes()) {
            SCOPED_TRACE(std::string(change.what) + what);
            if (base == Base::Fold) {
                Reopen();
            } else {
                Load();
            }
            const QByteArray before = ReadFile(m_record);
            const bool bAtOnce = base == Base::AtOnce;
            // The change and its save; then the process is killed before anything folds it.
            const QByteArray expected = InAKilledChild(
                [&] {
                    if (bAtOnce)
                        Open();
                    change.make();
                },
                [] {});
            ASSERT_FALSE(expected.isEmpty());
            // The record file as it was; the journal holds about as much as the change.
            EXPECT_EQ(ReadFile(m_record), before);
            ASSERT_TRUE(QFile::exists(m_journal));
            EXPECT_LT(QFile(m_journal).size(), 8 * 1024);

            std::unique_ptr<CMailboxDoc> doc = Loaded();
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(ContentOf(*doc), expected);
            EXPECT_TRUE(m_services.m_Errors.empty()) << m_services.m_Errors.front();
            doc.reset();
            // Closing the document that read the journal folded it.
            EXPECT_FALSE(QFile::exists(m_journal));
            EXPECT_EQ(ReadFile(m_record), expected);
        }
    }
}

TEST_F(RecordJournalTest, ALoadedFileIsTheJournalsBaseOnlyWhereItHoldsExactlyWhatWasLoaded)
{
    auto content = StoreArchive(m_record, [&](CArchive& ar) { System().Serialize(ar); });
    ASSERT_TRUE(content);
    ASSERT_EQ(content.value().ToByteArray(), m_base);
    const std::atomic<bool> going = false;
    struct Case
    {
        const char* what;
        QByteArray file;
        bool base;
    };
    QByteArray flipped = m_base;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 1);
    QByteArray lastFlipped = m_base;
    lastFlipped[lastFlipped.size() - 1] = static_cast<char>(lastFlipped.back() ^ 1);
    for (const Case& c : {Case{"the same bytes", m_base, true},
                          Case{"a byte in the middle changed", flipped, false},
                          Case{"the last byte changed", lastFlipped, false},
                          Case{"cut short", m_base.left(m_base.size() - 1), false},
                          Case{"one byte more", m_base + QByteArray(1, '\0'), false},
                          Case{"empty", QByteArray(), false}}) {
        SCOPED_TRACE(c.what);
        WriteFile(m_record, c.file);
        const std::optional<QByteArray> header =
            recordjournal::HeaderIfFileHolds(m_record, content.value(), going);
        ASSERT_EQ(header.has_value(), c.base);
        if (header) {
            EXPECT_EQ(*header, recordjournal::HeaderFor(content.value()));
        }
    }
    // Given up; and no file at all.
    const std::atomic<bool> stopped = true;
    EXPECT_FALSE(recordjournal::HeaderIfFileHolds(m_record, content.value(), stopped));
    QFile::remove(m_record);
    EXPECT_FALSE(recordjournal::HeaderIfFileHolds(m_record, content.value(), going));
    WriteFile(m_record, m_base);
}

TEST_F(RecordJournalTest, AFoldWritesWhatAWholeSaveWritesAndRemovesTheJournal)
{
    for (const Change& change : Changes()) {
        change.make();
        CSaveQueue::Instance().WaitUntilIdle();
    }
    EXPECT_EQ(ReadFile(m_record), m_base);
    ASSERT_TRUE(QFile::exists(m_journal));
    const QByteArray expected = ContentOf(System());
    Host().CloseAll();
    EXPECT_FALSE(QFile::exists(m_journal));
    EXPECT_EQ(ReadFile(m_record), expected);
}

TEST_F(RecordJournalTest, AJournalThatGrewBeyondItsShareIsFoldedAtTheNextChange)
{
    // Each change moves the bytes after it; enough of them make the next save a whole one.
    for (int i = 0; i < 200 && QFile::exists(m_journal) == (i > 0); ++i) {
        Receive(System(), false, false, "5550200");
        CSaveQueue::Instance().WaitUntilIdle();
    }
    EXPECT_FALSE(QFile::exists(m_journal));
    EXPECT_EQ(ReadFile(m_record), ContentOf(System()));
}

TEST_F(RecordJournalTest, AQuietJournalIsFoldedInTheBackgroundAndTheChangesGoOnAfterIt)
{
    Load();
    for (const Change& change : Changes()) {
        change.make();
        CSaveQueue::Instance().WaitUntilIdle();
    }
    ASSERT_TRUE(QFile::exists(m_journal));
    // Not while a call is up.
    m_services.m_bIdle = false;
    System().FoldJournal();
    CSaveQueue::Instance().WaitUntilIdle();
    EXPECT_TRUE(QFile::exists(m_journal));
    m_services.m_bIdle = true;
    System().FoldJournal();
    CSaveQueue::Instance().WaitUntilIdle();
    EXPECT_FALSE(QFile::exists(m_journal));
    EXPECT_EQ(ReadFile(m_record), ContentOf(System()));
    EXPECT_FALSE(System().IsModified());
    // The next change goes to a journal over the folded file.
    const QByteArray folded = ReadFile(m_record);
    Receive(System(), false, false, "5550400");
    CSaveQueue::Instance().WaitUntilIdle();
    EXPECT_EQ(ReadFile(m_record), folded);
    ASSERT_TRUE(QFile::exists(m_journal));
    EXPECT_LT(QFile(m_journal).size(), 8 * 1024);
    std::unique_ptr<CMailboxDoc> doc = Loaded();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ContentOf(*doc), ContentOf(System()));
    EXPECT_TRUE(m_services.m_Errors.empty()) << m_services.m_Errors.front();
    EXPECT_TRUE(m_host->m_SaveFailures.empty());
}

TEST_F(RecordJournalTest, AProcessKilledDuringAFoldLosesNoChangeAndLeavesNoJournal)
{
    enum class Kill
    {
        Written,      // once the fold was written
        HandedOver,   // right after handing it over
        BeforeRemoval // between the folded file's rename and the journal's removal
    };
    struct Case
    {
        const char* what;
        Kill kill;
    };
    for (const Case c : {Case{"killed once the fold was written", Kill::Written},
                         Case{"killed right after handing it over", Kill::HandedOver},
                         Case{"killed right after handing it over, again", Kill::HandedOver},
                         Case{"killed before the journal's removal", Kill::BeforeRemoval}}) {
        SCOPED_TRACE(c.what);
        Load();
        m_services.m_Errors.clear();
        const QByteArray expected = InAKilledChild(
            [this] {
                for (const Change& change : Changes())
                    change.make();
            },
            [&] {
                // The fold leaves the journal as it is until it removes it: put back, it is what
                // a kill after the rename leaves.
                const QByteArray journal = ReadFile(m_journal);
                System().FoldJournal();
                if (c.kill != Kill::HandedOver)
                    CSaveQueue::Instance().WaitUntilIdle();
                if (c.kill == Kill::BeforeRemoval)
                    WriteFile(m_journal, journal);
            });
        ASSERT_FALSE(expected.isEmpty());
        if (c.kill != Kill::HandedOver) {
            EXPECT_EQ(ReadFile(m_record), expected);
            EXPECT_EQ(QFile::exists(m_journal), c.kill == Kill::BeforeRemoval);
        }
        std::unique_ptr<CMailboxDoc> doc = Loaded();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(ContentOf(*doc), expected);
        // Silently: a journal the file already holds goes with the load.
        EXPECT_TRUE(m_services.m_Errors.empty()) << m_services.m_Errors.front();
        EXPECT_FALSE(QFile::exists(m_journal + QStringLiteral(".damaged")));
        if (c.kill != Kill::HandedOver) {
            EXPECT_FALSE(QFile::exists(m_journal));
            EXPECT_FALSE(doc->IsModified());
        }
    }
}

TEST_F(RecordJournalTest, AJournalOverAnotherStateIsKeptUnlessTheFileHoldsEveryChangeOfIt)
{
    // Four changes in the journal over the file before them, the states after each kept.
    std::vector<QByteArray> states{ContentOf(System())};
    for (const Change& change : Changes()) {
        change.make();
        CSaveQueue::Instance().WaitUntilIdle();
        states.push_back(ContentOf(System()));
    }
    const QByteArray journal = ReadFile(m_journal);
    Host().CloseAll();
    struct Case
    {
        const char* what;
        QByteArray record;
        bool folded;
    };
    QByteArray otherByte = states.back();
    otherByte[16] = static_cast<char>(otherByte[16] ^ 1);
    for (const Case& c : {Case{"the state after every change", states.back(), true},
                          Case{"after every change, a byte elsewhere changed", otherByte, true},
                          Case{"the state after two of them", states[2], false},
                          Case{"after three of them", states[3], false}}) {
        SCOPED_TRACE(c.what);
        m_services.m_Errors.clear();
        WriteFile(m_record, c.record);
        WriteFile(m_journal, journal);
        std::unique_ptr<CMailboxDoc> doc = Loaded();
        if (c.folded) {
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(ContentOf(*doc), c.record);
            EXPECT_TRUE(m_services.m_Errors.empty());
            EXPECT_FALSE(QFile::exists(m_journal));
        } else {
            ASSERT_EQ(m_services.m_Errors.size(), 1u);
            EXPECT_NE(m_services.m_Errors.front().find("another state"), std::string::npos);
            EXPECT_EQ(ReadFile(m_journal + QStringLiteral(".damaged")), journal);
        }
        doc.reset();
        QFile::remove(m_journal + QStringLiteral(".damaged"));
    }
}

// A journal of four changes with a byte flipped and cut at every position near an entry's head
// and end and at a stride through the bytes between: the load has the record file's content with
// every entry that ends before the damage, and reports the damage with the journal kept byte for
// byte; a cut at an entry's end is the state after the entries before it, as after a kill before
// the next.
TEST_F(RecordJournalTest, NoDamagedJournalLosesWhatTheRecordFileAndItsWholeEntriesHold)
{
    std::vector<QByteArray> states{ContentOf(System())};
    std::vector<qsizetype> ends;
    for (const Change& change : Changes()) {
        change.make();
        CSaveQueue::Instance().WaitUntilIdle();
        states.push_back(ContentOf(System()));
        ends.push_back(QFile(m_journal).size());
    }
    const QByteArray journal = ReadFile(m_journal);
    ASSERT_EQ(ends.back(), journal.size());
    // The entries wholly before a position.
    const auto wholeBefore = [&](qsizetype at) {
        return std::size_t(
            std::count_if(ends.begin(), ends.end(), [&](qsizetype end) { return end <= at; }));
    };
    struct Case
    {
        std::string what;
        QByteArray bytes;
        std::size_t entries; // those the load must apply
        bool reported;       // whether the load must report damage
    };
    std::vector<Case> cases;
    // Every position near the start and the end of an entry (its head and its hash); a stride
    // through what lies between (the bytes of an edit, taken as they stand).
    const auto looked = [&](qsizetype at) {
        constexpr qsizetype kNear = 64;
        if (at < kNear || at % 127 == 0)
            return true;
        return std::any_of(ends.begin(), ends.end(),
                           [&](qsizetype end) { return std::abs(at - end) < kNear; });
    };
    for (qsizetype at = 0; at < journal.size(); ++at) {
        if (!looked(at))
            continue;
        QByteArray bytes = journal;
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        cases.push_back({"byte " + std::to_string(at) + " flipped", bytes, wholeBefore(at), true});
        // The journal's opening alone holds no change either.
        const bool atAnEnd = at == 0 || at == journal.indexOf("KXJE") ||
                             std::find(ends.begin(), ends.end(), at) != ends.end();
        cases.push_back(
            {"cut at " + std::to_string(at), journal.left(at), wholeBefore(at), !atAnEnd});
    }
    int lost = 0;
    int reported = 0;
    for (const Case& c : cases) {
        m_services.m_Errors.clear();
        WriteFile(m_journal, c.bytes);
        auto doc = std::make_unique<CMailboxDoc>(m_context, 0, FALSE);
        const bool loaded = doc->Load(FALSE);
        const QString kept = m_journal + QStringLiteral(".damaged");
        const bool whole = loaded && ContentOf(*doc) == states[c.entries];
        const bool told = m_services.m_Errors.size() == 1 && ReadFile(kept) == c.bytes;
        const bool silent = m_services.m_Errors.empty() && !QFile::exists(kept);
        const bool recordKept = ReadFile(m_record) == m_base;
        if (!whole || !recordKept || !(c.reported ? told : silent)) {
            ++lost;
            ADD_FAILURE() << c.what << ": the load lost what it should have kept";
        }
        reported += told ? 1 : 0;
        // Its close folds what it read; the next case reads the record file as it was.
        QFile::remove(kept);
        QFile::remove(m_journal);
        doc.reset();
        if (ReadFile(m_record) != m_base)
            WriteFile(m_record, m_base);
    }
    std::cout << "journal (" << journal.size() << " bytes, " << ends.size()
              << " entries): " << cases.size() << " tried, " << reported << " reported and kept, "
              << lost << " lost\n";
    EXPECT_EQ(lost, 0);
}

TEST_F(RecordJournalTest, AFailedAppendLeavesTheJournalAsItWasAndTheNextSaveWritesTheWholeFile)
{
    struct Case
    {
        long nth; // the append's write, or its flush
        int error;
    };
    for (const Case c : {Case{1, EIO}, Case{2, EIO}, Case{1, ENOSPC}, Case{2, ENOSPC}}) {
        SCOPED_TRACE(std::to_string(c.nth) + " " + std::to_string(c.error));
        Reopen();
        Receive(System(), false, false, "5550300");
        CSaveQueue::Instance().WaitUntilIdle();
        const QByteArray journal = ReadFile(m_journal);
        ASSERT_FALSE(journal.isEmpty());
        m_host->m_SaveFailures.clear();
        kxFaultArm(QFile::encodeName(QFileInfo(m_journal).path()).constData(), c.nth, c.error);
        System().SetRecordQuality("failing " + std::to_string(c.nth + c.error));
        System().Changed();
        CSaveQueue::Instance().WaitUntilIdle();
        kxFaultDisarm();
        EXPECT_FALSE(m_host->m_SaveFailures.empty());
        // Nothing of the failed append stays for a later one to follow.
        if (QFile::exists(m_journal)) {
            EXPECT_EQ(ReadFile(m_journal), journal);
        }
        ASSERT_TRUE(System().SaveModified());
        EXPECT_FALSE(QFile::exists(m_journal));
        EXPECT_EQ(ReadFile(m_record), ContentOf(System()));
    }
}
