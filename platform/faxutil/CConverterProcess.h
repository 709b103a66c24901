// CConverterProcess: runs an outside converter (Ghostscript, LibreOffice) with an argument list,
// never through a shell, and waits for it with kx::WaitUntil and a deadline, so that the program
// stays responsive and a hung converter is killed. Used by CGhostscript and CDocumentRenderer.
#pragma once

#include "platform/base/Result.h"
#include "platform/faxutil/RenderError.h"

#include <QString>
#include <QStringList>
#include <chrono>

namespace kx {

class CConverterProcess
{
public:
    // The program's path on PATH; empty when it is not installed.
    static QString Find(const QString& program);
    // Ok when the program ran to its end with exit code 0. A converter still running at the
    // deadline is killed (TimedOut), as is one still running when the program is told to quit
    // (ConverterFailed).
    [[nodiscard]] static Result<void, RenderError>
    Run(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout);
};

} // namespace kx
