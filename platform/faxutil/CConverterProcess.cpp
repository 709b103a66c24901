/*
 * Finds an outside converter and runs it to its end or its deadline. Run starts the process, lets
 * WaitUntil watch its state, and maps what happened to success, TimedOut or ConverterFailed; the
 * process object lives only for the call.
 */
#include "platform/faxutil/CConverterProcess.h"

#include "platform/win/Wait.h"

#include <QProcess>
#include <QStandardPaths>

namespace kx {

QString CConverterProcess::Find(const QString& program)
{
    return QStandardPaths::findExecutable(program);
}

Result<void, RenderError> CConverterProcess::Run(const QString& program,
                                                 const QStringList& arguments,
                                                 std::chrono::milliseconds timeout)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device on both sides the converter cannot wait for input, and its messages are
    // dropped instead of piling up in QProcess's buffer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());

    bool failedToStart = false;
    QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            failedToStart = true;
    });
    process.start();
    const WaitResult waited = WaitUntil(
        [&] { return failedToStart || process.state() == QProcess::NotRunning; }, timeout);
    if (waited != WaitResult::Satisfied) {
        // A hung converter, or the program is ending: the converter is not waited for.
        process.kill();
        process.waitForFinished(1000); // reaps the killed child
        return fail(waited == WaitResult::TimedOut ? RenderError::TimedOut
                                                   : RenderError::ConverterFailed);
    }
    // After a failed start the exit status and code still read as normal and 0, so the start error
    // has to be tested as well.
    if (process.error() == QProcess::FailedToStart ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(RenderError::ConverterFailed);
    return {};
}

} // namespace kx
