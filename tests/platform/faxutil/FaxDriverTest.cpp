// The fax printer driver and its intake: jobs printed by kexora-print reach the driver callback
// with their requests and files; without a running system the intake fails cleanly; a trap
// captures the next job.
#include "FaxTestSupport.h"
#include "platform/faxutil/CFaxDriver.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"
#include "tests/support/FaxPages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace kx;
using namespace kxtest;
using namespace std::chrono_literals;

namespace {

// What the test's driver callback saw.
struct Recorder
{
    // Kept in order of arrival. Tests compare the whole list, and Print takes kFaxJobEnd at its
    // end as the sign that the job is over.
    std::vector<DWORD> requests;
    int recipientsAnswer = kFaxAnswerRecipientsChosen;
    std::string title;
    // Stays -1 if the files request is not made, which differs from the 0 that CountFaxPages gives
    // for a missing file.
    int pagesAtRequest2 = -1;
    bool textExistedAtRequest2 = false;
    bool busyDuringJob = false;
    // Set when the end request carries the same context that the begin request stored.
    bool contextFreed = false;
    HFAXDRIVER handle = 0;
    // Each recipients request: the document it names; how deep requests were nested; what runs
    // while the first one is open (as the user reads its dialog).
    std::vector<std::string> recipientsFor;
    int depth = 0;
    int deepest = 0;
    std::function<void()> whileChoosing;
};
Recorder g_recorder;
int g_context = 0;

// Answers the driver and records what is true only while a request is open: that the driver is
// busy, and that the job's files exist. The spool is empty once the job is over, so a test could
// not look at the files later.
int TestCallback(FAX_DRIVER_REQUEST* request)
{
    g_recorder.requests.push_back(request->dwRequest);
    switch (request->dwRequest) {
    case kFaxJobBegin:
        request->pContext = &g_context;
        return kFaxAnswerBegun;
    case kFaxJobRecipients: {
        g_recorder.busyDuringJob = IsFaxDriverBusy(g_recorder.handle) != FALSE;
        const auto* shown = static_cast<FAX_RECIPIENT_REQUEST*>(request->pData);
        // Name and page count go into one string, such as "Second (2)", so that a request pairing
        // one job's name with another's pages shows up.
        g_recorder.recipientsFor.push_back(std::string(shown->szDocumentName) + " (" +
                                           std::to_string(shown->dwPages) + ")");
        // The depth rises on entry and falls before the answer. A second recipients request
        // arriving while whileChoosing runs the event loop would raise deepest to 2.
        g_recorder.deepest = std::max(g_recorder.deepest, ++g_recorder.depth);
        // The function is taken out before it is called, so it runs for the first request only and
        // not again for the jobs it prints itself.
        if (auto choosing = std::exchange(g_recorder.whileChoosing, nullptr))
            choosing();
        --g_recorder.depth;
        return g_recorder.recipientsAnswer;
    }
    case kFaxJobFiles: {
        auto* files = static_cast<FAX_JOB_FILES*>(request->pData);
        g_recorder.title = files->szDocumentName;
        // The pages are counted here because the driver's files belong to the job and are not kept
        // after it.
        g_recorder.pagesAtRequest2 = CountFaxPages(files->szFaxFile);
        g_recorder.textExistedAtRequest2 = QFile::exists(QFile::decodeName(files->szTextFile));
        return kFaxAnswerMessageMade;
    }
    case kFaxJobEnd:
        g_recorder.contextFreed = request->pContext == &g_context;
        request->pContext = nullptr;
        return kFaxAnswerEnded;
    }
    return 0;
}

// Runs the driver in the test's own process and the intake as a separate one. Registering is left
// to each test, because some need to print while no driver is there.
class FaxDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseRuntimeDirectory();
        // The recorder is global, so it is reset for each test; this also sets the handle to 0,
        // which tells TearDown that nothing was registered.
        g_recorder = Recorder{};
    }
    void TearDown() override
    {
        if (g_recorder.handle != 0) {
            EXPECT_TRUE(UnregisterFaxDriver(g_recorder.handle));
        }
    }

    // A failed ASSERT here leaves only this helper and not the test that called it.
    void Register()
    {
        g_recorder.handle = RegisterFaxDriver("Kexora", TestCallback);
        ASSERT_NE(g_recorder.handle, 0u);
    }

    struct Run
    {
        int exitCode = -1;
        QString errors;
    };
    // Runs kexora-print and the event loop until it has ended and the job is over.
    Run Print(const QStringList& arguments, bool expectJob = true)
    {
        // The driver answers in this process, so its messages have to be handled while the intake
        // runs. WaitUntil does that; a blocking wait on the process would hold up the very answer
        // that the intake may be waiting for.
        QProcess intake;
        intake.start(KX_PRINT_PROGRAM, arguments);
        bool jobOver = false;
        WaitUntil(
            [&] {
                // With expectJob false only the intake's exit is awaited. Otherwise the last
                // request must be kFaxJobEnd too, so a second call in one test needs the request
                // list cleared first, or the earlier job's end would count.
                jobOver = !expectJob || (!g_recorder.requests.empty() &&
                                         g_recorder.requests.back() == kFaxJobEnd);
                return intake.state() == QProcess::NotRunning && jobOver;
            },
            60s);
        // After 60 seconds without an end the default Run is returned. Its exit code of -1 matches
        // none of the codes the tests expect.
        if (intake.state() != QProcess::NotRunning)
            return {};
        return {intake.exitCode(), QString::fromUtf8(intake.readAllStandardError())};
    }

    // Each job has a directory of its own in the spool, so an empty list means that no job left
    // files behind.
    static QStringList SpoolJobs()
    {
        return QDir(UseRuntimeDirectory() + "/kexora/print")
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(FaxDriverTest, PrintedPdfReachesTheCallbackWithBeginFilesAndEnd)
{
    // PDF conversion needs Ghostscript, so the test is skipped, not failed, on a machine without
    // it.
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    Register();
    QTemporaryDir dir;
    WritePdf(dir.filePath("report.pdf"), 2);
    Run run = Print({"--title", "Quarterly report", dir.filePath("report.pdf")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(g_recorder.requests,
              (std::vector<DWORD>{kFaxJobBegin, kFaxJobRecipients, kFaxJobFiles, kFaxJobEnd}));
    EXPECT_EQ(g_recorder.title, "Quarterly report");
    EXPECT_EQ(g_recorder.pagesAtRequest2, 2);
    EXPECT_TRUE(g_recorder.textExistedAtRequest2);
    EXPECT_TRUE(g_recorder.busyDuringJob);
    EXPECT_TRUE(g_recorder.contextFreed);
    EXPECT_FALSE(IsFaxDriverBusy(g_recorder.handle));
    // The driver removes the job's directory when the job is over.
    EXPECT_TRUE(SpoolJobs().isEmpty());
}

// Jobs printed while the first one's recipients are being chosen wait for it: each request names
// its document, one at a time, in the order the jobs were printed.
TEST_F(FaxDriverTest, JobsPrintedTogetherAskForTheirRecipientsOneAtATimeInOrder)
{
    Register();
    QTemporaryDir dir;
    // Each document has a different number of pages, so the strings checked below also show that
    // each request describes its own file.
    const std::vector<std::pair<QString, int>> jobs = {{"First", 1}, {"Second", 2}, {"Third", 3}};
    for (const auto& [title, pages] : jobs)
        ASSERT_TRUE(kx::test::writeFaxTiff(dir.filePath(title + ".tif").toStdString(), pages));
    // Waits for the intake's exit but not for the job's end, unlike Print. The second and third
    // jobs cannot end while the first one's recipients request is still open, and waiting for them
    // there would run into the time limit.
    const auto print = [&](const QString& title) {
        QProcess intake;
        intake.start(KX_PRINT_PROGRAM, {"--title", title, dir.filePath(title + ".tif")});
        EXPECT_EQ(WaitUntil([&] { return intake.state() == QProcess::NotRunning; }, 60s),
                  WaitResult::Satisfied);
        EXPECT_EQ(intake.exitCode(), 0) << intake.readAllStandardError().constData();
    };
    // Runs inside the first job's recipients request. Both intakes finish with exit code 0 while
    // that request is open, so the driver has taken their jobs and has to keep them in order until
    // it is answered.
    g_recorder.whileChoosing = [&] {
        print("Second");
        print("Third");
    };
    print("First");
    // "First" may return before the waiting jobs are done, so the test waits until three end
    // requests have been seen.
    EXPECT_EQ(WaitUntil(
                  [] {
                      return std::count(g_recorder.requests.begin(), g_recorder.requests.end(),
                                        kFaxJobEnd) == 3;
                  },
                  60s),
              WaitResult::Satisfied);
    EXPECT_EQ(g_recorder.recipientsFor,
              (std::vector<std::string>{"First (1)", "Second (2)", "Third (3)"}));
    EXPECT_EQ(g_recorder.deepest, 1);
    EXPECT_TRUE(SpoolJobs().isEmpty());
}

TEST_F(FaxDriverTest, AFaxFileIsTakenAsItIsAndABlankDocumentIsRefusedBeforeTheRecipients)
{
    Register();
    QTemporaryDir dir;
    ASSERT_TRUE(kx::test::writeFaxTiff(dir.filePath("scan.tif").toStdString(), 3));
    const Run fax = Print({dir.filePath("scan.tif")});
    EXPECT_EQ(fax.exitCode, 0) << fax.errors.toStdString();
    EXPECT_EQ(g_recorder.pagesAtRequest2, 3);
    // The file given to the intake is still there with its three pages: the job works on a copy
    // and does not use up the original.
    EXPECT_EQ(kx::test::blackRowsPerPage(dir.filePath("scan.tif").toStdString()).size(), 3u);

    // Blank documents of every kind: nothing reaches the system, and the intake says why.
    ASSERT_TRUE(CFaxTiffWriter::Write(dir.filePath("white.tif"),
                                      {CFaxImage::Blank(FaxResolution::Fine, 200)},
                                      FaxCompression::G3, "white"));
    WriteFile(dir.filePath("empty.txt"), "\n\n");
    std::vector<QString> blanks = {dir.filePath("white.tif"), dir.filePath("empty.txt")};
    if (!QStandardPaths::findExecutable("gs").isEmpty()) {
        // The page is shown without anything drawn on it, so it only proves blank once it has been
        // converted.
        WriteFile(dir.filePath("empty.ps"), "%!PS-Adobe-3.0\nshowpage\n");
        blanks.push_back(dir.filePath("empty.ps"));
    }
    for (const QString& blank : blanks) {
        SCOPED_TRACE(blank.toStdString());
        // Cleared so that requests from the scan above, or from an earlier case, are not mistaken
        // for this document's.
        g_recorder.requests.clear();
        const Run run = Print({blank}, false);
        // Blank documents have an exit code of their own, 3, apart from 2 for an unreadable file
        // and 4 for a system that is not running.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.errors.contains("blank")) << run.errors.toStdString();
        EXPECT_TRUE(g_recorder.requests.empty());
    }
    EXPECT_TRUE(SpoolJobs().isEmpty());
}

TEST_F(FaxDriverTest, CancelledRecipientsEndTheJobWithoutFiles)
{
    Register();
    // The job still begins and ends, so the callback gets its context back, but the files request
    // between them is left out.
    g_recorder.recipientsAnswer = kFaxAnswerCancelled;
    QTemporaryDir dir;
    WriteFile(dir.filePath("note.txt"), "A short note\n");
    Run run = Print({dir.filePath("note.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(g_recorder.requests,
              (std::vector<DWORD>{kFaxJobBegin, kFaxJobRecipients, kFaxJobEnd}));
    EXPECT_TRUE(SpoolJobs().isEmpty());
}

TEST_F(FaxDriverTest, WithoutARunningSystemTheIntakeFailsAndKeepsNothing)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("note.txt"), "A short note\n");
    // Register has not been called yet, so the intake finds no driver to hand its job to. No job
    // is expected, and Print waits for the exit alone.
    Run run = Print({dir.filePath("note.txt")}, false);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.errors.contains("not running")) << run.errors.toStdString();
    EXPECT_TRUE(SpoolJobs().isEmpty());
    EXPECT_TRUE(g_recorder.requests.empty());

    Register();
    Run unreadable = Print({dir.filePath("missing.txt")}, false);
    // With the driver now running, the missing file is the only reason left to fail, and it has
    // its own code.
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_TRUE(g_recorder.requests.empty());
}

TEST_F(FaxDriverTest, AnnouncedJobsMustBePlainNamesOfSpoolJobs)
{
    Register();
    HWND driver = FindWindow(CFaxDriver::kWindowName);
    ASSERT_TRUE(driver);
    UINT alloc = RegisterWindowMessage(CFaxDriver::kAllocMessage);
    // Two of the names contain slashes, one is empty, and one is a plain name without a directory
    // in the spool. Each is refused with FALSE before the callback hears of a job.
    for (const char* id : {"../../etc", "job-nonexistent", "", "job-a/b"}) {
        SCOPED_TRACE(id);
        // The name travels as an atom, since a message carries only numbers.
        EXPECT_EQ(SendMessage(driver, alloc, GlobalAddAtom(id), 0), FALSE);
    }
    EXPECT_TRUE(g_recorder.requests.empty());
}

TEST_F(FaxDriverTest, TrapCapturesTheNextJobInsteadOfSendingIt)
{
    Register();
    QTextDocument doc;
    doc.setPlainText("Captured text");
    FAX_TRAP_RECORD trap{};
    trap.dwKind = 2;
    // The driver keeps the record's address and fills the record in when a job is captured, so it
    // has to stay alive until the capture or the untrap.
    ASSERT_TRUE(TrapFaxImages(g_recorder.handle, &trap));
    ASSERT_TRUE(FaxPrintTextDocument(g_recorder.handle, doc, "Text part"));
    // FaxPrintTextDocument has finished the job by the time it returns, so the result can be read
    // without waiting.
    ASSERT_NE(trap.bCaptured, 0u);
    EXPECT_EQ(CountFaxPages(trap.szTiffFile), 1);
    EXPECT_TRUE(g_recorder.requests.empty());
    // A captured file belongs to the caller, who has to delete it.
    QFile::remove(QFile::decodeName(trap.szTiffFile));

    // The capture ended the trap: the next job is a fax again.
    ASSERT_TRUE(FaxPrintTextDocument(g_recorder.handle, doc, "Text part"));
    EXPECT_EQ(g_recorder.requests,
              (std::vector<DWORD>{kFaxJobBegin, kFaxJobRecipients, kFaxJobFiles, kFaxJobEnd}));

    // A withdrawn trap captures nothing.
    FAX_TRAP_RECORD unused{};
    // The record is set and taken back before a job arrives. The next job goes to the callback,
    // and bCaptured keeps its initial 0.
    ASSERT_TRUE(TrapFaxImages(g_recorder.handle, &unused));
    ASSERT_TRUE(UntrapFaxImages(g_recorder.handle));
    ASSERT_TRUE(FaxPrintTextDocument(g_recorder.handle, doc, "Text part"));
    EXPECT_EQ(unused.bCaptured, 0u);
    EXPECT_TRUE(SpoolJobs().isEmpty());
}

TEST_F(FaxDriverTest, FaxApplicationIsRecordedAndNamedWhenTheSystemIsNotRunning)
{
    QTemporaryDir config;
    QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Points the settings at a temporary directory, so the user's own configuration is neither
    // read nor changed. The intake inherits the variable and finds the same entry.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(InstallFaxApplication("Kexora", "kexora", "/opt/kexora/bin", 0, 0, 0), 0);
    // The second call with the same values returns 1, not 0: the application is already recorded.
    EXPECT_EQ(InstallFaxApplication("Kexora", "kexora", "/opt/kexora/bin", 0, 0, 0), 1);
    EXPECT_EQ(GetFaxApplicationProgram(), "/opt/kexora/bin/kexora");

    QTemporaryDir dir;
    WriteFile(dir.filePath("note.txt"), "A short note\n");
    Run run = Print({dir.filePath("note.txt")}, false);
    EXPECT_EQ(run.exitCode, 4);
    // The intake cannot reach a driver, so it names the recorded program that the user has to
    // start.
    EXPECT_TRUE(run.errors.contains("start /opt/kexora/bin/kexora")) << run.errors.toStdString();

    EXPECT_EQ(UninstallFaxApplication("Kexora"), 0);
    EXPECT_EQ(GetFaxApplicationProgram(), "");
    // qgetenv gives an empty array for an unset variable as well as an empty one; both are put
    // back as unset.
    if (previous.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}
