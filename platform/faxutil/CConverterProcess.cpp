#include "platform/faxutil/CConverterProcess.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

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
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());

    QEventLoop loop;
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    deadline.start(timeout);
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    if (timedOut) {
        process.kill();
        process.waitForFinished(1000); // reaps the killed child
        return fail(RenderError::TimedOut);
    }
    if (process.error() == QProcess::FailedToStart ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(RenderError::ConverterFailed);
    return {};
}

} // namespace kx
