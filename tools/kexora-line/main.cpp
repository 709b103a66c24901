// kexora-line: the far end of Kexora's virtual telephone line (see --help).
#include "platform/line/LineSocketPath.h"
#include "platform/win/RuntimeDirectory.h"
#include "tools/kexora-line/CFarEndCommandLine.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QCoreApplication>
#include <cstdio>

// Runs one session under the Qt event loop. The exit status is 2 for a bad command line, 1 when
// the runtime directory or the session fails, and 0 for help or a session that ends as Done.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto command = CFarEndCommandLine::parse(QCoreApplication::arguments());
    if (!command) {
        std::fprintf(stderr, "kexora-line: %s\n", qPrintable(command.error()));
        return 2;
    }
    if (command.value().m_bHelp) {
        std::fputs(qPrintable(CFarEndCommandLine::helpText()), stdout);
        return 0;
    }
    QString runtimeDir = command.value().m_strRuntimeDir;
    if (runtimeDir.isEmpty()) {
        auto systemDir = kx::RuntimeDirectory();
        if (!systemDir) {
            std::fprintf(stderr, "kexora-line: %s\n", kx::toString(systemDir.error()));
            return 1;
        }
        runtimeDir = QString::fromStdString(systemDir.value());
    }

    CFarEndSession session(command.value().m_script);
    QObject::connect(&session, &CFarEndSession::report, [](const QString& line) {
        // Flushed line by line, because stdout is buffered in blocks when it goes to a pipe, and a
        // program reading it would see progress late.
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    QObject::connect(&session, &CFarEndSession::finished, &app,
                     [](CFarEndSession::Outcome outcome) {
                         QCoreApplication::exit(outcome == CFarEndSession::Outcome::Done ? 0 : 1);
                     });
    const QString socketPath = lineSocketPath(runtimeDir, command.value().m_strLineName);
    // QCoreApplication::exit() has no effect before exec() runs, so a session that fails at once
    // must end the program here. Both signals are connected before this call, so nothing reported
    // during start() is lost.
    if (!session.start(socketPath).ok()) {
        std::fprintf(stderr, "kexora-line: %s\n", qPrintable(session.failureText()));
        return 1;
    }
    const int status = QCoreApplication::exec();
    if (status != 0)
        std::fprintf(stderr, "kexora-line: %s (%s)\n", qPrintable(session.failureText()),
                     CFarEndSession::toString(session.outcome()));
    return status;
}
