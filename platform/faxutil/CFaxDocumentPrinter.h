// CFaxDocumentPrinter: prints a document file to the fax printer and waits for the print job,
// for the application object (its FaxDocument operation and its count of pending print jobs).
//
// The document goes the way every other program's documents go: the print intake
// (kexora-print) turns it into fax pages and hands the job to the fax printer driver of this
// process, whose job events (begun, ended) end the wait. The wait is a nested event loop: windows
// stay responsive. Before the job begins it has the deadline "PrintTimeout"; when that passes the
// user is asked whether to wait 20 seconds more. Once the job has begun it has a deadline too, so
// that a job that never ends cannot hold the system for ever. The host (the application object)
// supplies the messages, the question and the default-printer swap through IFaxDocumentHost.
// One document at a time.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/faxutil/IFaxDocumentHost.h"

#include <chrono>
#include <string>

namespace kx {

class CFaxDriver;

// Results of FaxDocument.
enum FaxDocumentResult : int
{
    kFaxDocumentPrinted = 0,
    kFaxDocumentNoPrinter = -1,     // no fax printer, or the intake could not be started
    kFaxDocumentNoAssociation = -2, // a kind of document the fax printer cannot print
    kFaxDocumentSharing = -3,       // another program holds the document locked for writing
    // Never produced: an intake that cannot start for want of memory is reported like any other
    // that cannot start (QProcess tells no cause), so it reads as kFaxDocumentNoPrinter.
    kFaxDocumentNoMemory = -4,
    kFaxDocumentBusy = -5,        // another document is being printed
    kFaxDocumentNoDefault = -6,   // the fax printer could not be made the default printer
    kFaxDocumentNotStarted = -7,  // the job never began and the user stopped waiting
    kFaxDocumentNotFinished = -8, // the job began but did not end in time
};

struct FaxDocumentTimes
{
    std::chrono::milliseconds waitLonger{20000}; // each Yes to the question
    std::chrono::milliseconds jobRun{120000};    // from the job's beginning to its end
};

class CFaxDocumentPrinter
{
public:
    static constexpr UINT kMsgPrintFailed = 3200;
    static constexpr UINT kMsgNoAssociation = 3202;
    static constexpr UINT kMsgSharingViolation = 3203;

    CFaxDocumentPrinter(IFaxDocumentHost& host, CFaxDriver* driver, std::string intakeProgram,
                        FaxDocumentTimes times = {});

    // The application's FaxDocument: neither the wait argument nor prepare changes anything,
    // the operation always waits and no job of the fax printer reads a kind.
    int FaxDocument(const std::string& path, BOOL wait, BOOL prepare);
    int PendingPrintJobs() const { return m_nPendingPrintJobs; }

    // kexora-print beside the running program, else on PATH; empty when there is none.
    static std::string FindIntake();

private:
    int PrintAndWait(const std::string& path);

    IFaxDocumentHost& m_host;
    CFaxDriver* m_pDriver;
    std::string m_strIntake;
    FaxDocumentTimes m_times;
    int m_nPendingPrintJobs = 0;
};

} // namespace kx
