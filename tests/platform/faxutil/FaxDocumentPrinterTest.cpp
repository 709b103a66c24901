// Printing a document to the fax printer and the wait for its job.
#include "FaxTestSupport.h"
#include "platform/faxutil/CFaxDocumentPrinter.h"
#include "platform/faxutil/CFaxDriver.h"
#include "platform/faxutil/CPrintSpool.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/win/WinApi.h"
#include "tests/support/PrintJobs.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kx;
using namespace kxtest;
using namespace std::chrono_literals;

namespace {

// Sends documents through CFaxDocumentPrinter with a fake host and a registered driver, and checks
// the result code, the host's log and the driver's requests. FaxDocument selects the fax printer,
// starts the intake program, waits for the job while calling the host's Idle, and restores the
// printer. The intake is either the real print program or one that makes no job, so the waits and
// refusals can be brought about at will. Callback writes to the globals here because it is a plain
// function without access to the fixture; SetUp clears the list for each test.
std::vector<DWORD> g_requests;
int g_context = 0;

// Gives each request the answer that lets a job run to its end, so a short request list means that
// the job stopped before the driver asked for more.
int Callback(FAX_DRIVER_REQUEST* request)
{
    g_requests.push_back(request->dwRequest);
    switch (request->dwRequest) {
    case kFaxJobBegin:
        // The context set here belongs to the job until kFaxJobEnd, where it is set back to null.
        // It points at a global, so there is nothing to free.
        request->pContext = &g_context;
        return kFaxAnswerBegun;
    case kFaxJobRecipients:
        return kFaxAnswerRecipientsChosen;
    case kFaxJobFiles:
        return kFaxAnswerMessageMade;
    case kFaxJobEnd:
        request->pContext = nullptr;
        return kFaxAnswerEnded;
    }
    return 0;
}

// Stands in for the user and the main window. Calls that the tests check in order go to log as
// short strings, and the public members decide what the host answers.
class CFakeHost : public IFaxDocumentHost
{
public:
    bool SelectFaxPrinter(bool select) override
    {
        log.push_back(select ? "select" : "restore");
        // Only selecting can fail. Restoring reports success even when selectWorks is false.
        return !select || selectWorks;
    }
    void Idle() override
    {
        // Runs in the middle of FaxDocument's wait, which lets a test act while a document is
        // pending.
        if (onIdle)
            onIdle();
    }
    void ShowPrintError(UINT id, const std::string&) override
    {
        log.push_back("error " + std::to_string(id));
    }
    bool AskWaitLonger(const std::string& fileName) override
    {
        log.push_back("ask " + fileName);
        // Answers are used up from the front, and an empty list means No, so a test that gives too
        // few answers still ends its wait.
        bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return yes;
    }
    void ShowJobNotFinished(const std::string&) override { log.push_back("not finished"); }
    std::chrono::milliseconds PrintTimeout() override
    {
        // Counting the reads shows whether a longer wait asks for the timeout again.
        ++timeoutReads;
        return timeout;
    }

    std::vector<std::string> log;
    bool selectWorks = true;
    std::vector<bool> answers;
    std::chrono::milliseconds timeout{40};
    int timeoutReads = 0;
    std::function<void()> onIdle;
};

class FaxDocumentPrinterTest : public testing::Test
{
protected:
    // The runtime directory is set up before the driver registers, and the driver before Printer
    // looks it up by its handle.
    void SetUp() override
    {
        UseRuntimeDirectory();
        g_requests.clear();
        m_handle = RegisterFaxDriver("Kexora", Callback);
        ASSERT_NE(m_handle, 0u);
        WriteFile(m_dir.filePath("letter.txt"), "Dear reader,\n");
        m_letter = m_dir.filePath("letter.txt").toStdString();
    }
    void TearDown() override { UnregisterFaxDriver(m_handle); }

    CFaxDocumentPrinter Printer(const std::string& intake)
    {
        // Each Yes waits longer than "PrintTimeout", so the two cannot be taken for each other.
        return CFaxDocumentPrinter(m_host, GetFaxDriver(m_handle), intake,
                                   FaxDocumentTimes{60ms, 100ms});
    }
    // The program "true" succeeds at once without printing anything, so the printer sees a started
    // intake whose job never comes.
    static std::string NoJobIntake()
    {
        return QStandardPaths::findExecutable("true").toStdString();
    }

    HFAXDRIVER m_handle = 0;
    QTemporaryDir m_dir;
    std::string m_letter;
    CFakeHost m_host;
};

} // namespace

TEST_F(FaxDocumentPrinterTest, PrintsThroughTheIntakeAndWaitsForTheJobsEnd)
{
    CFaxDocumentPrinter printer = Printer(KX_PRINT_PROGRAM);
    // The default of 40 ms would run out before the real intake has started and handed over its
    // job.
    m_host.timeout = 30s;
    EXPECT_EQ(printer.FaxDocument(m_letter, TRUE, TRUE), kFaxDocumentPrinted);
    EXPECT_EQ(g_requests,
              (std::vector<DWORD>{kFaxJobBegin, kFaxJobRecipients, kFaxJobFiles, kFaxJobEnd}));
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"select", "restore"}));
    EXPECT_EQ(printer.PendingPrintJobs(), 0);
}

TEST_F(FaxDocumentPrinterTest, ASecondDocumentWhileOneWaitsIsRefusedAtOnce)
{
    CFaxDocumentPrinter printer = Printer(NoJobIntake());
    int second = 0;
    // The second call is made from inside the first one's wait, on the same printer. It has to
    // return at once, without a select or restore in the log, and leave the pending count at 1 for
    // the first document.
    m_host.onIdle = [&] {
        auto before = m_host.log.size();
        second = printer.FaxDocument(m_letter, TRUE, FALSE);
        EXPECT_EQ(m_host.log.size(), before); // nothing changed
        EXPECT_EQ(printer.PendingPrintJobs(), 1);
    };
    // One No ends the first document's wait, so the test finishes.
    m_host.answers = {false};
    printer.FaxDocument(m_letter, TRUE, FALSE);
    EXPECT_EQ(second, kFaxDocumentBusy);
}

TEST_F(FaxDocumentPrinterTest, AJobThatNeverStartsIsAFailureAfterTheUserStopsWaiting)
{
    CFaxDocumentPrinter printer = Printer(NoJobIntake());
    // The start timeout of 40 ms passes and the first question gets Yes; 60 ms later the second
    // gets No. That gives the two "ask" entries in the log.
    m_host.answers = {true, false}; // wait 20 seconds (here 60 ms) more once, then stop
    EXPECT_EQ(printer.FaxDocument(m_letter, TRUE, TRUE), kFaxDocumentNotStarted);
    EXPECT_EQ(m_host.log,
              (std::vector<std::string>{"select", "ask letter.txt", "ask letter.txt", "restore"}));
    // Yes gives the fixed extra time, not "PrintTimeout" again.
    EXPECT_EQ(m_host.timeoutReads, 1);
    EXPECT_EQ(printer.PendingPrintJobs(), 0);
}

TEST_F(FaxDocumentPrinterTest, AJobThatBeginsButNeverEndsHasADeadline)
{
    CFaxDocumentPrinter printer = Printer(NoJobIntake());
    // A long start timeout rules out "not started" as the way this run ends: the job has begun
    // well before it.
    m_host.timeout = 30s;
    // The job begins (announced as the intake would) and its end never comes.
    m_host.onIdle = [&] { ASSERT_TRUE(kx::test::HandOverBlankPrintJob("stuck")); };
    EXPECT_EQ(printer.FaxDocument(m_letter, TRUE, FALSE), kFaxDocumentNotFinished);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"select", "not finished", "restore"}));
    // The driver still holds the begun job after the printer has given up waiting for it.
    EXPECT_TRUE(IsFaxDriverBusy(m_handle));
}

TEST_F(FaxDocumentPrinterTest, RefusalsRestoreThePrinterAndTheCount)
{
    struct Case
    {
        const char* name;
        std::string document;
        std::string intake;
        bool selectWorks;
        int result;
        std::vector<std::string> log;
    };
    // The literal is split because E is a hex digit and would be read as part of the \x escape.
    // The length is given because the data holds null bytes, at which a plain C string would end.
    WriteFile(m_dir.filePath("program.bin"), QByteArray("\x7f"
                                                        "ELF\0\0",
                                                        6));
    const std::string binary = m_dir.filePath("program.bin").toStdString();
    // Documents another program holds locked for writing, with either kind of lock.
    WriteFile(m_dir.filePath("flocked.txt"), "being written\n");
    WriteFile(m_dir.filePath("recordlocked.txt"), "being written\n");
    const std::string flocked = m_dir.filePath("flocked.txt").toStdString();
    const std::string recordLocked = m_dir.filePath("recordlocked.txt").toStdString();
    // Both descriptors stay open until the end of the test, since closing them would drop the
    // locks.
    const int flockHolder = ::open(flocked.c_str(), O_RDWR | O_CLOEXEC);
    const int recordHolder = ::open(recordLocked.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(flockHolder, LOCK_EX | LOCK_NB), 0);
    struct flock writeLock = {};
    writeLock.l_type = F_WRLCK;
    writeLock.l_whence = SEEK_SET;
    // An open file description lock conflicts with other opens of the file even in this same
    // process; an ordinary record lock belongs to the process and would not. With l_start and
    // l_len zero it covers the whole file.
    ASSERT_EQ(::fcntl(recordHolder, F_OFD_SETLK, &writeLock), 0);
    // A failed select is the one case without "restore", as nothing was changed. An empty intake
    // path is refused without an error message, unlike a path to a program that does not exist.
    const Case cases[] = {
        {"no default printer",
         m_letter,
         KX_PRINT_PROGRAM,
         false,
         kFaxDocumentNoDefault,
         {"select"}},
        {"no association",
         binary,
         KX_PRINT_PROGRAM,
         true,
         kFaxDocumentNoAssociation,
         {"select", "error 3202", "restore"}},
        {"missing file",
         m_letter + ".gone",
         KX_PRINT_PROGRAM,
         true,
         kFaxDocumentNoPrinter,
         {"select", "error 3200", "restore"}},
        {"intake missing",
         m_letter,
         "/no/such/kexora-print",
         true,
         kFaxDocumentNoPrinter,
         {"select", "error 3200", "restore"}},
        {"no intake at all", m_letter, "", true, kFaxDocumentNoPrinter, {"select", "restore"}},
        {"locked with flock",
         flocked,
         KX_PRINT_PROGRAM,
         true,
         kFaxDocumentSharing,
         {"select", "error 3203", "restore"}},
        {"locked with a record lock",
         recordLocked,
         KX_PRINT_PROGRAM,
         true,
         kFaxDocumentSharing,
         {"select", "error 3203", "restore"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.log.clear();
        m_host.selectWorks = c.selectWorks;
        CFaxDocumentPrinter printer = Printer(c.intake);
        EXPECT_EQ(printer.FaxDocument(c.document, TRUE, TRUE), c.result);
        EXPECT_EQ(m_host.log, c.log);
        EXPECT_EQ(printer.PendingPrintJobs(), 0);
    }
    // Each refusal comes before a job reaches the driver, so the callback was not called in any of
    // the cases.
    EXPECT_TRUE(g_requests.empty());
    ::close(flockHolder);
    ::close(recordHolder);
}
