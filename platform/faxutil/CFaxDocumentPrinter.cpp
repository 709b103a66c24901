/*
 * Faxes a document by handing it to the intake program and following the print job until it ends.
 * FaxDocument selects the fax printer around the call to PrintAndWait, which checks the file,
 * starts the intake and waits. Job events from the driver and signals from the intake process only
 * set flags; the waiting loop reads them and decides between printed, failed, not started and not
 * finished.
 */
#include "platform/faxutil/CFaxDocumentPrinter.h"

#include "platform/base/FilePath.h"
#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/CFaxDriver.h"
#include "platform/win/Wait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kStartTimeout{10000};
constexpr milliseconds kExitGrace{2000};

// Ends the wait's listening when the wait ends, however it ends.
class CJobListening
{
public:
    CJobListening(CFaxDriver& driver, bool& begun, bool& ended) : m_driver(driver)
    {
        m_nId = driver.AddJobListener([&begun, &ended](CFaxDriver::JobEvent event) {
            if (event == CFaxDriver::JobEvent::Begun)
                begun = true;
            else
                ended = true;
        });
    }
    ~CJobListening() { m_driver.RemoveJobListener(m_nId); }
    CJobListening(const CJobListening&) = delete;
    CJobListening& operator=(const CJobListening&) = delete;

private:
    CFaxDriver& m_driver;
    int m_nId = 0;
};

// Another program holds the document locked for writing, with flock or a record lock: it may
// be half written. Other systems call this a sharing violation.
bool IsLockedForWriting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool locked = false;
    // A shared lock is refused only while another open of the file holds an exclusive one, so
    // programs that merely share the file do not count. Failures other than EWOULDBLOCK do not
    // count as locked either.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        locked = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    if (!locked) {
        // The zeroed fields matter: l_len 0 means up to the end of the file, and F_OFD_GETLK
        // requires l_pid to be 0. Asking for a read lock finds only write locks in the way.
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        // Open-file-description locks see the record locks of every other open of the file.
        locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }
    ::close(fd);
    return locked;
}

} // namespace

CFaxDocumentPrinter::CFaxDocumentPrinter(IFaxDocumentHost& host, CFaxDriver* driver,
                                         std::string intakeProgram, FaxDocumentTimes times)
    : m_host(host), m_pDriver(driver), m_strIntake(std::move(intakeProgram)), m_times(times)
{
}

// A copy beside the running program wins over one on PATH. The result is empty when there is
// neither, and PrintAndWait then returns kFaxDocumentNoPrinter.
std::string CFaxDocumentPrinter::FindIntake()
{
    QString beside = QCoreApplication::applicationDirPath() + "/kexora-print";
    if (QFileInfo(beside).isExecutable())
        return beside.toStdString();
    return QStandardPaths::findExecutable("kexora-print").toStdString();
}

int CFaxDocumentPrinter::FaxDocument(const std::string& path, BOOL /*wait*/, BOOL /*prepare*/)
{
    // The wait keeps the program responsive, so another call can arrive while one is still under
    // way; it is turned away here.
    if (m_nPendingPrintJobs > 0)
        return kFaxDocumentBusy;
    ++m_nPendingPrintJobs;
    if (!m_host.SelectFaxPrinter(true)) {
        --m_nPendingPrintJobs;
        return kFaxDocumentNoDefault;
    }
    int result = PrintAndWait(path);
    m_host.SelectFaxPrinter(false);
    --m_nPendingPrintJobs;
    return result;
}

int CFaxDocumentPrinter::PrintAndWait(const std::string& path)
{
    if (m_pDriver == nullptr || m_strIntake.empty())
        return kFaxDocumentNoPrinter;
    auto refuse = [&](UINT message, int result) {
        m_host.ShowPrintError(message, path);
        return result;
    };

    const QString file = QString::fromStdString(path);
    const std::string fileName = QFileInfo(file).fileName().toStdString();
    if (!QFileInfo(file).isFile())
        return refuse(kMsgPrintFailed, kFaxDocumentNoPrinter);
    // Tested before the kind, because a half-written document might not be recognized and would
    // get the wrong message.
    if (IsLockedForWriting(ToNativePath(QFileInfo(file).absoluteFilePath())))
        return refuse(kMsgSharingViolation, kFaxDocumentSharing);
    if (CDocumentRenderer::Detect(file) == DocumentKind::Unknown)
        return refuse(kMsgNoAssociation, kFaxDocumentNoAssociation);

    bool begun = false;
    bool ended = false;
    // Listening starts before the intake does, so that a job that begins at once is not missed.
    CJobListening listening(*m_pDriver, begun, ended);

    // Declared before the process: destroying a process still running reports its end, and the
    // handlers below must still find the flag then.
    bool intakeFailed = false;
    QProcess intake;
    QObject::connect(&intake, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            intakeFailed = true;
    });
    QObject::connect(&intake, &QProcess::finished, [&](int code, QProcess::ExitStatus status) {
        if (code != 0 || status != QProcess::NormalExit)
            intakeFailed = true;
    });
    intake.setStandardInputFile(QProcess::nullDevice());
    intake.start(QString::fromStdString(m_strIntake),
                 {"--title", QFileInfo(file).fileName(), "--", QFileInfo(file).absoluteFilePath()});
    WaitUntil([&] { return intake.state() == QProcess::Running || intakeFailed; }, kStartTimeout);
    if (intake.state() != QProcess::Running && !intakeFailed && intake.exitCode() != 0)
        intakeFailed = true;
    // Once a job has begun, its own events decide the result, and a failure of the intake no
    // longer counts.
    if (intakeFailed && !begun)
        return refuse(kMsgPrintFailed, kFaxDocumentNoPrinter);

    m_host.Idle();
    int result = kFaxDocumentPrinted;
    bool deadlineIsJobs = false;
    // The first deadline is for the job to begin. When it does, the loop replaces this once with
    // the time allowed for the run; deadlineIsJobs keeps later passes from extending it again.
    auto deadline = Clock::now() + m_host.PrintTimeout();
    while (!ended) {
        if (begun && !deadlineIsJobs) {
            deadlineIsJobs = true; // the job has begun: from now on it has until its run ends
            deadline = Clock::now() + m_times.jobRun;
        }
        if (intakeFailed && !begun) {
            result = refuse(kMsgPrintFailed, kFaxDocumentNoPrinter);
            break;
        }
        auto remaining = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0) {
            if (begun) {
                m_host.ShowJobNotFinished(fileName);
                result = kFaxDocumentNotFinished;
                break;
            }
            if (m_host.AskWaitLonger(fileName)) {
                deadline = Clock::now() + m_times.waitLonger;
                continue;
            }
            // The flags can change while the user is being asked. Going round again gives a job
            // that has begun its own deadline, or leaves the loop if it has ended.
            if (begun || ended)
                continue; // the job began while the question was open
            result = kFaxDocumentNotStarted;
            break;
        }
        // The wait ends on a change from these values. Testing begun itself would end every wait
        // at once after the job has begun, and the loop would spin.
        const bool wasBegun = begun;
        const bool wasFailed = intakeFailed;
        // A timeout needs no branch here, since the next pass finds no time remaining and handles
        // it.
        if (WaitUntil([&] { return ended || begun != wasBegun || intakeFailed != wasFailed; },
                      remaining) == WaitResult::Quit) {
            result = kFaxDocumentNotFinished;
            break;
        }
    }

    if (intake.state() != QProcess::NotRunning) {
        // Only after a finished job does the intake get a moment to exit by itself; in the other
        // cases it is killed at once.
        if (result == kFaxDocumentPrinted)
            WaitUntil([&] { return intake.state() == QProcess::NotRunning; }, kExitGrace);
        if (intake.state() != QProcess::NotRunning)
            intake.kill();
    }
    return result;
}

} // namespace kx
