// IFaxDocumentHost: what CFaxDocumentPrinter asks of the program while it prints a document to
// the fax printer: the messages and the question to the user, the default-printer swap and the
// idle call. The application object implements it and lends it to the printer for the printer's
// lifetime; it is called only during FaxDocument.
#pragma once

#include "platform/base/WinTypes.h"

#include <chrono>
#include <string>

namespace kx {

class IFaxDocumentHost
{
public:
    virtual ~IFaxDocumentHost() = default;
    virtual bool SelectFaxPrinter(bool select) = 0;
    // One idle call of the application (count 0), before the wait.
    virtual void Idle() = 0;
    // The message of a failure (3200, 3202, 3203), formatted with the document's path.
    virtual void ShowPrintError(UINT stringId, const std::string& path) = 0;
    // Question 6505 with the document's file name: TRUE to wait longer.
    virtual bool AskWaitLonger(const std::string& fileName) = 0;
    // A job that began and did not end in time.
    virtual void ShowJobNotFinished(const std::string& fileName) = 0;
    // "PrintTimeout": how long to wait for the job to begin.
    virtual std::chrono::milliseconds PrintTimeout() = 0;
};

} // namespace kx
