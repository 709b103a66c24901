// Fax and pager calls end to end over the virtual line with the far end's session logic, the
// outgoing check on a clock the test runs, and the transports' bookkeeping in real mailboxes.
#include "calls/CCallClock.h"
#include "calls/FaxTransport.h"
#include "calls/MailboxTransport.h"
#include "calls/PagerTransport.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/EditRecord.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <climits>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The flushes of the call log's write-ahead log in this process: at most one for each
// transaction the log commits.
std::atomic<int> g_callLogFlushes{0};

// The kernel's /proc/self/fd link turns the descriptor back into a path, which is then matched by
// its ending. A descriptor that cannot be resolved counts nothing, so a sync in this process of a
// file other than the write-ahead log goes through uncounted.
void countCallLogFlush(int fd)
{
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the text is bounded by the length it returns and not
    // read as a C string.
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof(target) - 1);
    // The test for n > 0 comes first because a failed readlink gives -1, which the cast to size_t
    // would turn into an enormous length.
    if (n > 0 && std::string_view(target, static_cast<size_t>(n)).ends_with("/CALLLOG.DB-wal"))
        ++g_callLogFlushes;
}

} // namespace

// The flushes on their way to the kernel, counted (SQLite's file layer calls fdatasync, or fsync
// where the file grew, and finds them here before the C library's).
extern "C" int fdatasync(int fd)
{
    countCallLogFlush(fd);
    // The raw system call is needed here: calling fdatasync by name would come back to this
    // function and recurse without end. syscall sets errno and returns -1 on failure, so callers
    // see the C library's own conventions.
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

// Both functions have to count, since a flush may arrive through either. A flush calls one of
// them, and neither calls the other, so it is counted once.
extern "C" int fsync(int fd)
{
    countCallLogFlush(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// Fax pages with a different pattern on each, so that pages can be told apart.
bool writePages(const QString& path, int pages)
{
    std::vector<QImage> images;
    // Page 0 gets a block of rows 100 to 299 and columns 200 to 1199, page 1 one of rows 150 to
    // 349 and columns 200 to 1299. Position and width both differ, so swapped, repeated or lost
    // pages show up when the pages are compared in order.
    for (int page = 0; page < pages; ++page) {
        QImage image = kx::CFaxImage::Blank(kx::FaxResolution::Fine, 800);
        for (int y = 100 + page * 50; y < 300 + page * 50; ++y) {
            uchar* row = image.scanLine(y);
            // Pixels are packed eight to a byte with the leftmost in the highest bit. Column 200
            // is bit 0x80 of byte 25, and column 203 is bit 0x10 of the same byte.
            for (int x = 200; x < 1200 + page * 100; ++x)
                row[x / 8] |= uchar(0x80 >> (x % 8));
        }
        images.push_back(std::move(image));
    }
    return kx::CFaxTiffWriter::Write(path, images, kx::FaxCompression::G4).ok();
}

// Gives the pages in file order. A file that cannot be opened gives an empty list and a page that
// cannot be read is left out, so a caller notices either by the number of pages.
std::vector<QImage> readPages(const QString& path)
{
    std::vector<QImage> pages;
    auto reader = kx::CFaxTiffReader::Open(path);
    if (!reader.ok())
        return pages;
    for (int i = 0; i < reader.value()->PageCount(); ++i) {
        auto page = reader.value()->ReadPage(i);
        // Every page is brought to the same one-bit format because images of different formats do
        // not compare equal, even when they show the same picture.
        if (page.ok())
            pages.push_back(page.value().convertToFormat(QImage::Format_Mono));
    }
    return pages;
}

// Answers every call at once as the far end's call announces it: a fax call goes to fax
// reception, a voice call waits on the line (where a fax tone moves it to reception).
class AnswerState : public CCallState
{
public:
    // Works through the steps of an answer in order: pick up, mark the call as incoming, choose
    // mailbox 1, and only then switch states, so that the next state starts with the mailbox set.
    // The checks are EXPECT and not ASSERT because ASSERT cannot be used in a function that
    // returns a value.
    int OnRing(CCallHandler& handler, WORD, QRVCall*) override
    {
        EXPECT_EQ(handler.GetHost().GetKexoraLine()->Pickup(0), QRV_OK);
        handler.SetCallDirection(CCallHandler::kIncoming);
        EXPECT_TRUE(handler.SetActiveMailbox(1));
        handler.SwitchStates(m_bFax ? CH_STATE_RECEIVE_FAX : CH_STATE_HANDS_FREE);
        return kSuccess;
    }
    // Decides where the next call goes. A test sets it before the call arrives, as it is read
    // once, while the ring is handled.
    bool m_bFax = true;
};

// Holds what the fax and pager tests share: mailbox 1, opened once and kept open, and the far ends
// a test has started. Tests queue a message, move the clock with tick or tickUntil until the
// outgoing check dials, and then read the result back from the mailbox, the panel and the call
// log.
class FaxCallTest : public ClockedCallHandlerTest
{
protected:
    // Opens mailbox 1 at the first use and returns the same document afterwards, so there is one
    // OpenMailbox for the one CloseMailbox in TearDown.
    CMailboxDoc& mailbox()
    {
        if (!m_pMailbox)
            m_pMailbox = m_app->OpenMailbox(1, FALSE);
        return *m_pMailbox;
    }
    void TearDown() override
    {
        // The mailbox is closed before the base class tears down, because closing goes through
        // m_app. A test that never called mailbox() has nothing to close.
        if (m_pMailbox)
            m_app->CloseMailbox(1);
        ClockedCallHandlerTest::TearDown();
    }
    // Starts a far end and keeps it until the fixture goes. The reference stays valid when further
    // far ends are added: the vector may move its unique_ptrs, but not the sessions they point to.
    CFarEndSession& farEnd(const FarEndScript& script)
    {
        m_sessions.push_back(std::make_unique<CFarEndSession>(script));
        EXPECT_TRUE(m_sessions.back()->start(socketPath()).ok());
        // A session that is already over, for instance because it failed to start, will not come
        // to wait on the line. It is returned at once for the test to judge by its outcome.
        if (m_sessions.back()->isFinished())
            return *m_sessions.back();
        // An answering far end waits on the line before the system dials.
        auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
        // Only an answering far end is waited for. A calling one starts the call itself, and the
        // test waits for that call to finish.
        if (script.m_role == FarEndScript::Role::Answer) {
            EXPECT_TRUE(kx::test::waitFor([&] { return line.value()->isFarEndWaiting(); }));
        }
        return *m_sessions.back();
    }
    // An Outbox fax of mailbox 1 with the pages of the file, to the numbers given.
    DWORD queueFax(const QString& pages, const std::vector<std::string>& numbers)
    {
        auto message =
            mailbox().NewOutgoing(CFolder::kOutbox, CMsgAddress::kTypeFax, "", m_clock.Now());
        message->SetSubject("Quarterly figures");
        for (const std::string& number : numbers) {
            auto address = std::make_unique<CMsgAddress>();
            address->m_strName = "Far " + number;
            address->m_strAddress = number;
            address->m_dwType = CMsgAddress::kTypeFax;
            address->m_dwKind = 0x80000000;
            address->m_wStatus = COutgoing::kStatusQueued;
            // The send time is the test clock's present, so the recipient is due at the first
            // outgoing check after the message is stored. Start the answering far end before
            // calling queueFax.
            address->SetSendTime(m_clock.Now());
            message->AddRecipient(std::move(address));
        }
        message->UpdateGroupId();
        COMPONENT_IDS ids{
            static_cast<DWORD>(m_app->GetStoreContext().Host().GetMailboxData().NextComponentId()),
            message->GetHeader()->dwMessageId};
        auto fax = std::make_unique<CFax>(ids);
        const std::string copy = *mailbox().GetUniqueFilename("TIF");
        // QFile::copy refuses to overwrite, so whatever stands under the unique name has to go
        // first. The message gets a copy of its own, which leaves the test's file in place to
        // compare the received pages with.
        QFile::remove(QString::fromStdString(copy));
        EXPECT_TRUE(QFile::copy(pages, QString::fromStdString(copy)));
        fax->SetPath(copy);
        message->AddChild(std::move(fax));
        message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeMessage);
        // The id has to be read before the message is moved into the mailbox; afterwards the local
        // pointer is null.
        const DWORD id = message->GetHeader()->dwMessageId;
        EXPECT_NE(mailbox().AddNewMessage(std::move(message)), nullptr);
        return id;
    }
    // Null when the id is not found or belongs to a message of another kind. Tests look the
    // message up again after each attempt instead of holding on to the pointer while calls change
    // the mailbox.
    COutgoing* outgoing(DWORD id) { return dynamic_cast<COutgoing*>(mailbox().FindMessage(id)); }
    // Collects the recipients of all messages in Sent Mail into one list, so the result is the
    // same whether two recipients were filed in one message or in two. The pointers belong to
    // those messages and last only as long as they do.
    std::vector<const CMsgAddress*> sentAddresses()
    {
        std::vector<const CMsgAddress*> addresses;
        CFolder* sent = mailbox().GetFolder(CFolder::kSentMail);
        // GetNextMessage moves pos on itself, which is why the loop has no step of its own.
        for (auto pos = sent->GetFirstMessagePosition(); pos != CFolder::kEnd;)
            for (const auto& a : sent->GetNextMessage(pos)->GetRecipients())
                addresses.push_back(a.get());
        return addresses;
    }
    // Replaces the state that waits for calls, before Start puts the handler to work. The handler
    // takes ownership of the state; the plain pointer returned is for changing m_bFax between
    // calls and must not be used once the handler has been destroyed.
    AnswerState* startWithAnswerState()
    {
        auto state = std::make_unique<AnswerState>();
        AnswerState* answer = state.get();
        m_handler->InstallState(CH_STATE_WAITING_FOR_CALL, std::move(state));
        EXPECT_TRUE(m_handler->Start());
        return answer;
    }

    CMailboxDoc* m_pMailbox = nullptr;
    std::vector<std::unique_ptr<CFarEndSession>> m_sessions;
};

// Null unless the Inbox holds exactly one message and it is an incoming one, so a missing fax and
// a duplicate both fail the caller's check.
const CIncoming* onlyInboxMessage(CMailboxDoc& mailbox)
{
    const CFolder* inbox = mailbox.GetFolder(CFolder::kInbox);
    if (!inbox || inbox->GetChildList().size() != 1)
        return nullptr;
    return dynamic_cast<const CIncoming*>(inbox->GetChildList().front().get());
}

} // namespace

TEST_F(FaxCallTest, AFaxCallAndAVoiceCallThatTurnsIntoAFaxBecomeInboxFaxes)
{
    const QString pages = m_dir.Path("two.tif");
    ASSERT_TRUE(writePages(pages, 2));
    AnswerState* answer = startWithAnswerState();
    // The three cases run one after the other on the same handler and mailbox. Each therefore
    // measures flushes from its own starting count and empties the mailbox at its end.
    struct Case
    {
        const char* what;
        bool faxCall;
        bool program; // the kexora-line program calls, not its session logic in this process
    };
    for (const Case& c :
         {Case{"fax call", true, false}, Case{"voice call with a fax tone", false, false},
          Case{"fax call from the kexora-line program", true, true}}) {
        SCOPED_TRACE(c.what);
        // The counter runs for the whole process and is not reset, so the case compares against
        // its value before the call.
        const int flushesBefore = g_callLogFlushes;
        m_panel.m_bAdvancedSkin = !c.faxCall;
        answer->m_bFax = c.faxCall;
        if (c.program) {
            QProcess caller;
            caller.setProcessChannelMode(QProcess::MergedChannels);
            // The runtime directory is the one the handler's socket is in, so the separate program
            // reaches the line this process serves.
            caller.start(KEXORA_LINE_PROGRAM,
                         {"--runtime-dir", QFileInfo(socketPath()).path(), "--number", "5550199",
                          "--station-id", "+1 555 0199", "--fax", "call", "--send-fax", pages});
            ASSERT_TRUE(
                kx::test::waitFor([&] { return caller.state() == QProcess::NotRunning; }, 60s));
            EXPECT_EQ(caller.exitCode(), 0) << caller.readAll().constData();
        } else {
            // The same SendFax step is used for both kinds of call; only the announced media mode
            // differs. It has to match answer->m_bFax: a voice call is put in the hands-free
            // state, and the fax tone has to move it to reception from there.
            FarEndScript script;
            script.m_strCallerNumber = "5550199";
            script.m_dwMediaMode = c.faxCall ? kLineMediaG3Fax : kLineMediaInteractiveVoice;
            script.m_strStationId = "+1 555 0199";
            script.m_steps = {{FarEndStep::Kind::SendFax, pages, 0, false}};
            CFarEndSession& session = farEnd(script);
            ASSERT_TRUE(kx::test::waitFor([&] { return session.isFinished(); }, 60s));
            EXPECT_EQ(session.outcome(), CFarEndSession::Outcome::Done)
                << session.failureText().toStdString();
        }
        // The far end can be done before this side has hung up and filed the fax, so the results
        // are read only once the handler is idle.
        ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }, 10s));
        EXPECT_EQ(m_host->m_activities.back(), "end 4 0");

        // The call log holds the call with its fax reception. (The call was answered at its
        // first ring, before a caller ID would come.)
        ASSERT_TRUE(kx::test::waitFor([&] {
            // The newest call comes first in the log, and its end time stays 0 until the end has
            // been stored. Waiting for it keeps the checks below from reading a half-written
            // entry.
            const auto calls = loggedCalls();
            return !calls.empty() && calls.front().info.tEnd != 0;
        }));
        const CCallLogEntry logged = loggedCalls().front();
        EXPECT_EQ(logged.info.dwDirection, kCallIncoming);
        EXPECT_EQ(logged.info.dwResult, crAnswered);
        EXPECT_EQ(logged.info.dwOtherApplication, 0u);
        EXPECT_EQ(logged.info.dwActivities, CCallHost::kActivityFaxReceived);
        ASSERT_EQ(logged.activities.size(), 1u);
        EXPECT_EQ(logged.activities.front().dwActivity, CCallHost::kActivityFaxReceived);
        EXPECT_EQ(logged.activities.front().dwResult, 0u);
        // What one event changes is one transaction, flushed once: the ring with the answer
        // and the fax it begins, then the fax's end with the hang-up (and on a voice call the
        // fax tone heard later, in an event of its own).
        EXPECT_LE(g_callLogFlushes - flushesBefore, c.faxCall ? 2 : 3);

        const CIncoming* message = onlyInboxMessage(mailbox());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetHeader()->originator.m_dwType, CMsgAddress::kTypeFax);
        EXPECT_EQ(message->GetHeader()->originator.m_dwKind, 0x8000000u);
        // The address expected is the station ID sent in the fax session, put through the same
        // translation as a caller ID number. The message text shows the originator's name and the
        // remote ID as well, to tell a wrong ID from a wrong translation.
        EXPECT_EQ(message->GetHeader()->originator.m_strAddress,
                  kxhelpTranslateCallerIdNumber("+1 555 0199"))
            << "name " << message->GetHeader()->originator.m_strName << " remote "
            << m_handler->GetFaxRemoteId();
        ASSERT_EQ(message->GetChildList().size(), 1u);
        const auto* fax = dynamic_cast<const CFax*>(message->GetChildList().front().get());
        ASSERT_NE(fax, nullptr);
        const std::vector<QImage> received =
            readPages(QString::fromStdString(fax->m_strFaxFilename));
        EXPECT_EQ(received, readPages(pages));
        // The count is checked on its own because two files that could not be read would both give
        // empty lists, which compare equal.
        EXPECT_EQ(received.size(), 2u);
        // The next case again expects a single Inbox message, so this one is deleted and then
        // removed from the Deleted folder too. Neither message nor fax may be used after this.
        mailbox().DeleteMessage(const_cast<CIncoming*>(message));
        CFolder* deleted = mailbox().GetFolder(CFolder::kDeleted);
        // Each removal changes the child list, so the loop takes the front entry afresh every time
        // instead of iterating over the list.
        while (deleted && !deleted->GetChildList().empty())
            mailbox().RemoveMessage(static_cast<CMessage*>(deleted->GetChildList().front().get()));
    }
}

TEST_F(FaxCallTest, TheClockSendsAnOutboxFaxToTwoRecipientsOneCallAtATime)
{
    const QString pages = m_dir.Path("two.tif");
    ASSERT_TRUE(writePages(pages, 2));
    ASSERT_TRUE(m_handler->Start());
    std::vector<QString> files;
    // Each call needs a far end of its own, which receives into its own numbered file so that both
    // transmissions can be compared with the original.
    auto answer = [&](int n) -> CFarEndSession& {
        FarEndScript script;
        script.m_role = FarEndScript::Role::Answer;
        files.push_back(m_dir.Path(QString("received%1.tif").arg(n)));
        script.m_steps = {{FarEndStep::Kind::ReceiveFax, files.back(), 0, false}};
        return farEnd(script);
    };
    // The far end waits on the line before the fax is queued, so the first check that finds the
    // fax due also finds someone to answer.
    CFarEndSession& first = answer(1);
    const DWORD id = queueFax(pages, {"5550101", "5550102"});
    ASSERT_TRUE(tickUntil([&] { return first.isFinished(); }, 120));
    EXPECT_EQ(first.outcome(), CFarEndSession::Outcome::Done) << first.failureText().toStdString();
    EXPECT_EQ(first.dialledNumber(), "5550101");
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }, 10s));

    // The second far end starts only after the first call has been cleared. The clock does not
    // tick in between, so the second recipient is not dialled before somebody waits there.
    CFarEndSession& second = answer(2);
    ASSERT_TRUE(tickUntil([&] { return second.isFinished(); }, 120));
    EXPECT_EQ(second.outcome(), CFarEndSession::Outcome::Done)
        << second.failureText().toStdString();
    EXPECT_EQ(second.dialledNumber(), "5550102");
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }, 10s));

    for (const QString& file : files)
        EXPECT_EQ(readPages(file), readPages(pages));
    EXPECT_EQ(outgoing(id), nullptr) << "the message left the Outbox";
    const auto sent = sentAddresses();
    ASSERT_EQ(sent.size(), 2u);
    // m_wRetries counts attempts, the successful one included: a fax delivered at the first call
    // has 1 and not 0.
    for (const CMsgAddress* address : sent) {
        EXPECT_EQ(address->m_wStatus, COutgoing::kStatusSent);
        EXPECT_EQ(address->m_wRetries, 1);
    }
    EXPECT_FALSE(m_handler->GetFaxTransport().IsBusy());

    // Each call is logged with the recipient's number and name and the fax it sent.
    ASSERT_TRUE(kx::test::waitFor([&] {
        const auto calls = loggedCalls();
        return calls.size() == 2 && calls.front().info.tEnd != 0;
    }));
    const auto calls = loggedCalls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string number = i == 0 ? "5550102" : "5550101"; // newest first
        SCOPED_TRACE(number);
        const CCallLogEntry& call = calls[i];
        EXPECT_EQ(call.info.dwDirection, kCallOutgoing);
        EXPECT_EQ(call.info.dwResult, crCompleted);
        EXPECT_EQ(call.info.dwOtherApplication, 0u);
        EXPECT_EQ(std::string(call.info.szNumber), number);
        EXPECT_EQ(std::string(call.info.szName), "Far " + number);
        EXPECT_EQ(call.info.dwDuration, static_cast<DWORD>(call.info.tEnd - call.info.tStart));
        ASSERT_EQ(call.activities.size(), 1u);
        EXPECT_EQ(call.activities.front().dwActivity, CCallHost::kActivityFaxSent);
        EXPECT_EQ(call.activities.front().dwResult, 0u);
    }
}

TEST_F(FaxCallTest, ABusyFarEndIsRetriedAfterTheIntervalAndGivenUpAtTheLimit)
{
    const QString pages = m_dir.Path("one.tif");
    ASSERT_TRUE(writePages(pages, 1));
    // The limit is two attempts in all, not two after the first, with five minutes between them.
    EditRecord(mailbox(), [&](MAILBOX_RECORD& r) {
        r.wFaxRetries = 2;
        r.wFaxRetryInterval = 5;
    });
    ASSERT_TRUE(m_handler->Start());
    FarEndScript busy;
    busy.m_role = FarEndScript::Role::Answer;
    busy.m_bBusy = true;
    CFarEndSession& first = farEnd(busy);
    const DWORD id = queueFax(pages, {"5550103"});
    ASSERT_TRUE(tickUntil([&] { return first.isFinished(); }, 120));
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }, 10s));
    const CMsgAddress* address = outgoing(id)->GetRecipients().front().get();
    EXPECT_EQ(address->m_wStatus, COutgoing::kStatusQueued);
    // One of two attempts is used up, so the address goes back to queued instead of failing.
    EXPECT_EQ(address->m_wRetries, 1);
    // The difference is exactly 300 seconds because the test clock stands still between the failed
    // call and this check.
    EXPECT_EQ(address->GetSendTime().GetTime() - m_clock.Now().GetTime(), 5 * 60);
    EXPECT_TRUE(m_panel.has("error " + m_handler->LoadString(17037)));

    // Not before the interval is over.
    CFarEndSession& second = farEnd(busy);
    // After 240 of the 300 seconds the second far end must still be waiting. The next step allows
    // 180 more, up to 420 in all, which takes the clock past the due time.
    tick(4 * 60);
    EXPECT_FALSE(second.isFinished());
    EXPECT_TRUE(tickUntil([&] { return second.isFinished(); }, 3 * 60));
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }, 10s));
    address = outgoing(id)->GetRecipients().front().get();
    // The second attempt reaches the limit of two, so the address fails, and with it the message,
    // whose only recipient it is.
    EXPECT_EQ(address->m_wStatus, COutgoing::kStatusFailed);
    EXPECT_EQ(address->m_wRetries, 2);
    EXPECT_EQ(outgoing(id)->m_wStatus, COutgoing::kStatusFailed);
    EXPECT_TRUE(m_panel.has("error The message to Far 5550103 (5550103) could not be delivered; "
                            "no more attempts are made."));
    // Both attempts are in the call log as busy calls to the recipient.
    ASSERT_TRUE(kx::test::waitFor([&] {
        const auto calls = loggedCalls();
        return calls.size() == 2 && calls.front().info.tEnd != 0;
    }));
    for (const CCallLogEntry& call : loggedCalls()) {
        EXPECT_EQ(call.info.dwDirection, kCallOutgoing);
        EXPECT_EQ(call.info.dwResult, crBusy);
        EXPECT_EQ(std::string(call.info.szNumber), "5550103");
    }
}

TEST_F(FaxCallTest, ARefusalInsideSendFailsTheAddressAtOnceAndSaysWhy)
{
    ASSERT_TRUE(m_handler->Start());
    const QString pages = m_dir.Path("one.tif");
    ASSERT_TRUE(writePages(pages, 1));
    const DWORD id = queueFax(pages, {"5550104"});
    COutgoing* message = outgoing(id);
    COMPONENT_IDS ids{
        static_cast<DWORD>(m_app->GetStoreContext().Host().GetMailboxData().NextComponentId()), id};
    // The sound is added after the fax has been queued, which gives the transport a message with
    // one part it can send and one it cannot. The clock does not tick before Send is called
    // directly, so the outgoing check does not get to the message first.
    message->AddChild(std::make_unique<CAudio>(ids));
    CMsgAddress& address = *message->GetRecipients().front();

    // Send reports the refusal in its return value and has settled the address by then, so nothing
    // has to be waited for. The attempt is counted, but the address is failed and not queued
    // again: another try would meet the same part.
    EXPECT_EQ(m_handler->GetFaxTransport().Send(*message, &address), MessageTransport::kRefused);
    EXPECT_EQ(address.m_wStatus, COutgoing::kStatusFailed);
    EXPECT_EQ(address.m_wRetries, 1);
    EXPECT_FALSE(m_handler->GetFaxTransport().IsBusy());
    EXPECT_TRUE(m_panel.has("error The message to Far 5550104 (5550104) was not sent: it holds a "
                            "part that cannot go by fax."));
    // The refusal comes before any dialling, so the handler has not left its idle state.
    EXPECT_TRUE(m_handler->IsIdle());
}

TEST_F(FaxCallTest, AnAddressDialledWithoutTranslationIsDialledWithItsOwnNumber)
{
    FaxTransport& transport = m_handler->GetFaxTransport();
    CMsgAddress address;
    address.m_strAddress = "555 0105";
    address.m_dwKind = 0x10000000;
    // Only the space is dropped: "555 0105" becomes "5550105", with nothing put in front of it.
    EXPECT_EQ(transport.DialableNumber(address), "5550105");
    address.m_dwKind = 0x80000000;
    address.m_strAddress = "";
    // An empty address gives an empty number, with no prefix that might be dialled by itself.
    EXPECT_EQ(transport.DialableNumber(address), "");
}

TEST_F(FaxCallTest, AFaxCutOffByTheEndOfTheProgramIsRetried)
{
    const QString pages = m_dir.Path("one.tif");
    ASSERT_TRUE(writePages(pages, 1));
    ASSERT_TRUE(m_handler->Start());
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::ReceiveFax, m_dir.Path("cut.tif"), 0, false}};
    farEnd(script);
    const DWORD id = queueFax(pages, {"5550106"});
    // The handler is destroyed only once it is in the sending state, so the cut falls inside a
    // call and not before the dialling.
    ASSERT_TRUE(tickUntil([&] { return m_handler->IsCurrentState(CH_STATE_SEND_FAX); }, 120));
    destroyHandler();
    // The mailbox outlives the handler, so what the handler wrote on its way out can be read here:
    // the attempt is counted and the address queued for another one.
    const CMsgAddress* address = outgoing(id)->GetRecipients().front().get();
    EXPECT_EQ(address->m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(address->m_wRetries, 1);
}

TEST_F(FaxCallTest, APageReachesThePagerAsItsDigits)
{
    EditRecord(mailbox(), [&](MAILBOX_RECORD& r) {
        // The pager's number comes from the mailbox record, as the address made below carries
        // none. It is dialled without its space, as 5550107.
        r.strPagerNumber = "555 0107";
        r.wPagerTiming = 1;
    });
    ASSERT_TRUE(m_handler->Start());
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 20000, false}};
    CFarEndSession& pager = farEnd(script);

    auto message =
        mailbox().NewOutgoing(CFolder::kOutbox, CMsgAddress::kTypePager, "4321#", m_clock.Now());
    auto address = std::make_unique<CMsgAddress>();
    address->m_strName = "Pager";
    address->m_dwType = CMsgAddress::kTypePager;
    address->m_wStatus = COutgoing::kStatusQueued;
    address->SetSendTime(m_clock.Now());
    message->AddRecipient(std::move(address));
    message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeMessage);
    ASSERT_NE(mailbox().AddNewMessage(std::move(message)), nullptr);

    ASSERT_TRUE(tickUntil([&] { return pager.isFinished(); }, 120));
    EXPECT_EQ(pager.dialledNumber(), "5550107");
    EXPECT_EQ(pager.heardDigits(), "4321#");
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }, 10s));
    // The whole list is compared, so a second attempt or any other activity during the call would
    // fail the test.
    EXPECT_EQ(m_host->m_activities, (std::vector<std::string>{"start 32", "end 32 0"}));
    EXPECT_FALSE(m_handler->GetPagerTransport().IsBusy());
    // The call log has the pager call with its activity.
    ASSERT_TRUE(kx::test::waitFor([&] {
        const auto calls = loggedCalls();
        return calls.size() == 1 && calls.front().info.tEnd != 0;
    }));
    const CCallLogEntry call = loggedCalls().front();
    EXPECT_EQ(call.info.dwDirection, kCallOutgoing);
    EXPECT_EQ(std::string(call.info.szNumber), "5550107") << "the pager's number";
    EXPECT_EQ(std::string(call.info.szName), "Pager");
    EXPECT_EQ(call.info.dwActivities, CCallHost::kActivityPager);
    ASSERT_EQ(call.activities.size(), 1u);
    EXPECT_EQ(call.activities.front().dwResult, 0u);
}

TEST_F(FaxCallTest, AMessageForMailboxesReachesOnlyTheTargetsThatAreDue)
{
    MAILBOX_RECORD record;
    record.idMailbox = 2;
    record.strUserName = "Linus";
    ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
    ASSERT_EQ(m_app->AddMailbox(record), 0);
    ASSERT_TRUE(m_handler->Start());

    auto message =
        mailbox().NewOutgoing(CFolder::kOutbox, CMsgAddress::kTypeMailbox, "", m_clock.Now());
    message->SetSubject("Minutes");
    // Makes an address for a mailbox that is due now. The status alone decides whether the
    // outgoing check should still serve it.
    auto target = [&](DWORD id, WORD status) {
        auto address = std::make_unique<CMsgAddress>();
        address->SetFromMailboxId(m_app->GetStoreContext(), id, CMsgAddress::kTypeMailbox);
        address->m_wStatus = status;
        address->SetSendTime(m_clock.Now());
        return address;
    };
    message->AddRecipient(target(2, COutgoing::kStatusQueued));
    // Served at an earlier check: it must not get a second copy.
    message->AddRecipient(target(2, COutgoing::kStatusSent));
    auto unknown = target(2, COutgoing::kStatusQueued);
    unknown->m_strAddress = FormatMailboxAddress(m_app->GetStoreContext(), 9); // no such mailbox
    message->AddRecipient(std::move(unknown));
    message->UpdateGroupId();
    COMPONENT_IDS ids{
        static_cast<DWORD>(m_app->GetStoreContext().Host().GetMailboxData().NextComponentId()),
        message->GetHeader()->dwMessageId};
    auto pages = std::make_unique<CFax>(ids);
    // The pages are written straight to the message's own file, so the copying that queueFax does
    // is not needed.
    const std::string file = *mailbox().GetUniqueFilename("TIF");
    ASSERT_TRUE(writePages(QString::fromStdString(file), 1));
    pages->SetPath(file);
    message->AddChild(std::move(pages));
    message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeMessage);
    const DWORD id = message->GetHeader()->dwMessageId;
    ASSERT_NE(mailbox().AddNewMessage(std::move(message)), nullptr);
    ASSERT_TRUE(tickUntil(
        [&] {
            CMailboxDoc* other = m_app->OpenMailbox(2, FALSE);
            // The mailbox is opened and closed at every poll, so the opens stay balanced. Exactly
            // one message is asked for: if two copies came at once, the wait would run out instead
            // of passing.
            const bool delivered = other->GetFolder(CFolder::kInbox)->GetChildList().size() == 1;
            m_app->CloseMailbox(2);
            return delivered;
        },
        120));
    // The clock runs on after the delivery so that a second copy, if one were sent, would arrive
    // before the Inbox is counted.
    tick(10);
    CMailboxDoc* other = m_app->OpenMailbox(2, FALSE);
    const CFolder* inbox = other->GetFolder(CFolder::kInbox);
    ASSERT_EQ(inbox->GetChildList().size(), 1u) << "one copy only";
    const auto* copy = dynamic_cast<const CIncoming*>(inbox->GetChildList().front().get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSubject(), "Minutes");
    EXPECT_EQ(copy->GetHeader()->originator.GetMailboxId(m_app->GetStoreContext()), 1);
    m_app->CloseMailbox(2);

    const COutgoing* left = outgoing(id);
    ASSERT_NE(left, nullptr) << "the address that failed keeps the message in the Outbox";
    // Of the three addresses, the one queued for mailbox 2 was served and the one already sent is
    // not kept here either. Only the address of mailbox 9 is left, as failed.
    ASSERT_EQ(left->GetRecipients().size(), 1u);
    EXPECT_EQ(left->GetRecipients().front()->m_wStatus, COutgoing::kStatusFailed);
    EXPECT_FALSE(m_handler->GetMailboxTransport().IsBusy());
}

TEST_F(FaxCallTest, StoppingAPagerCallFailsItsAttemptAndLeavesNoStream)
{
    EditRecord(mailbox(), [&](MAILBOX_RECORD& r) { r.strPagerNumber = "5550108"; });
    ASSERT_TRUE(m_handler->Start());
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    // The pager goes on listening for three times as long as in the test of a delivered page, so
    // that the call is still up when it is stopped.
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 60000, false}};
    farEnd(script);
    auto message =
        mailbox().NewOutgoing(CFolder::kOutbox, CMsgAddress::kTypePager, "99", m_clock.Now());
    auto address = std::make_unique<CMsgAddress>();
    address->m_dwType = CMsgAddress::kTypePager;
    address->m_wStatus = COutgoing::kStatusQueued;
    address->SetSendTime(m_clock.Now());
    message->AddRecipient(std::move(address));
    message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeMessage);
    const DWORD id = message->GetHeader()->dwMessageId;
    ASSERT_NE(mailbox().AddNewMessage(std::move(message)), nullptr);
    ASSERT_TRUE(tickUntil([&] { return m_handler->IsCurrentState(CH_STATE_SEND_PAGER); }, 120));

    // StopPaging does its work before it returns: the stream, the transport and the address are
    // checked straight after it, without waiting.
    EXPECT_EQ(m_handler->StopPaging(), 0);
    EXPECT_FALSE(m_handler->IsStreamInProgress());
    EXPECT_FALSE(m_handler->GetPagerTransport().IsBusy());
    const CMsgAddress* left = outgoing(id)->GetRecipients().front().get();
    // A stopped page counts as an attempt, but the address is queued again and not failed.
    EXPECT_EQ(left->m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(left->m_wRetries, 1);
    // Stopping the page and ending the call are separate steps; the handler is checked for idle
    // after the hang-up.
    EXPECT_EQ(m_handler->GoHangup(), 0);
    EXPECT_TRUE(m_handler->IsIdle());
}
