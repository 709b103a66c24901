// kexora-modemsim: two simulated voice and fax modems on pseudo-terminals, joined by a simulated
// telephone line, for trying and testing the modem line without a modem (see --help).
#include "platform/dsp/LineAudio.h"
#include "tools/kexora-modemsim/CSimControl.h"
#include "tools/kexora-modemsim/CSimExchange.h"
#include "tools/kexora-modemsim/CSimPort.h"
#include "tools/kexora-modemsim/SimLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Returns the exit status as well as printing, so main can report a failure and leave in one
// statement.
int fail(const QString& text)
{
    std::fprintf(stderr, "kexora-modemsim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

// Checks the options first, then builds the exchange, the ports and the control socket, and lastly
// runs the event loop that drives the clock. A failure along the way returns 2; otherwise the
// event loop's status is returned.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Two simulated voice modems (V.253 voice, T.31 fax) on pseudo-terminals, joined by a "
        "simulated telephone line. Their ports are DIR/modem-a and DIR/modem-b; the control "
        "socket DIR/control takes one command a line (status, unplug, plug, handset, callerid, "
        "busy, dialtone, quit).");
    parser.addHelpOption();
    const QCommandLineOption dirOption("dir", "Where the ports and the control socket go.", "DIR");
    const QCommandLineOption numberA("number-a", "Line a's number (201).", "NUMBER", "201");
    const QCommandLineOption numberB("number-b", "Line b's number (202).", "NUMBER", "202");
    const QCommandLineOption nameA("name-a", "Line a's caller-ID name.", "NAME", "LINE A");
    const QCommandLineOption nameB("name-b", "Line b's caller-ID name.", "NAME", "LINE B");
    const QCommandLineOption dialectA(
        "dialect-a", "Modem a's command set: " + QString::fromStdString(SimDialect::keys()) + ".",
        "DIALECT", "v253");
    const QCommandLineOption dialectB("dialect-b", "Modem b's command set.", "DIALECT", "v253");
    const QCommandLineOption duplexOption("duplex", "full (AT+VTR) or half.", "MODE", "full");
    const QCommandLineOption ringOption("ring-cycle-ms", "One ring and its pause (6000).", "MS",
                                        "6000");
    const QCommandLineOption noAnswerOption(
        "no-answer-ms", "How long a call rings before NO ANSWER (60000).", "MS", "60000");
    const QCommandLineOption traceOption("trace", "Log each port's traffic on standard error.");
    parser.addOptions({dirOption, numberA, numberB, nameA, nameB, dialectA, dialectB, duplexOption,
                       ringOption, noAnswerOption, traceOption});
    // Handles --help and unknown options by itself and ends the program there, so the code below
    // sees only options that parsed.
    parser.process(app);

    if (!parser.isSet(dirOption))
        return fail("--dir is needed");
    const QString dir = QDir(parser.value(dirOption)).absolutePath();
    if (!QDir().mkpath(dir))
        return fail(dir + ": cannot make the folder");
    const SimDialect* dialects[2] = {SimDialect::find(parser.value(dialectA).toStdString()),
                                     SimDialect::find(parser.value(dialectB).toStdString())};
    if (!dialects[0] || !dialects[1])
        return fail("the dialects are " + QString::fromStdString(SimDialect::keys()));
    const QString duplexText = parser.value(duplexOption);
    if (duplexText != "full" && duplexText != "half")
        return fail("--duplex is full or half");
    const SimDuplex duplex = duplexText == "full" ? SimDuplex::Full : SimDuplex::Half;
    bool ringOk = false, noAnswerOk = false;
    // The ring and its pause keep whole frames, and the caller ID fits between two rings.
    const int ringCycleMs = parser.value(ringOption).toInt(&ringOk) / 60 * 60;
    const int noAnswerMs = parser.value(noAnswerOption).toInt(&noAnswerOk);
    // The ring cycle is checked after rounding down to a multiple of 60: 1259 becomes 1200 and
    // passes, while 1199 becomes 1140 and is refused. Text that is not a number is caught by the
    // ok flags.
    if (!ringOk || ringCycleMs < 1200 || !noAnswerOk || noAnswerMs < 0)
        return fail("--ring-cycle-ms is at least 1200, --no-answer-ms not negative");
    SimLog::setTrace(parser.isSet(traceOption));

    CSimExchange exchange(ringCycleMs, noAnswerMs);
    const QString numbers[2] = {parser.value(numberA), parser.value(numberB)};
    const QString names[2] = {parser.value(nameA), parser.value(nameB)};
    std::vector<std::unique_ptr<CSimPort>> ports;
    for (int i = 0; i < 2; ++i) {
        // The line comes first because the port is built with its number.
        const int line =
            exchange.addLine(numbers[i].toStdString(), names[i].toStdString(), nullptr);
        // 'a' + i gives modem-a and modem-b, the names the ready line prints.
        ports.push_back(std::make_unique<CSimPort>(exchange, line, dir + "/modem-" + QChar('a' + i),
                                                   *dialects[i], duplex));
        QString error;
        if (!ports.back()->plug(error))
            return fail(error);
    }
    CSimControl control(exchange, {ports[0].get(), ports[1].get()});
    QString error;
    if (!control.listen(dir + "/control", error))
        return fail(error);
    // Queued, so the quit is handled from the event loop after the code that emitted the signal
    // has returned.
    QObject::connect(&control, &CSimControl::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // The line's clock: as many 20 ms frames as real time has brought, so the pace holds on a
    // busy machine; after a long stall the frames missed are given up rather than rushed.
    QElapsedTimer clock;
    clock.start();
    qint64 framesDone = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Counted from the start of the clock rather than from the last timeout, so rounding does
        // not add up. With 20 ms frames, 1010 ms elapsed makes 50 frames due, and the odd 10 ms
        // count towards the next.
        const qint64 due = clock.elapsed() * kx::dsp::kSampleRate / 1000 / kx::dsp::kFrameSamples;
        // At most 25 frames, half a second, are caught up in one timeout. If 100 are done when 200
        // are due, the count jumps to 175 and 25 ticks run.
        if (due - framesDone > 25)
            framesDone = due - 25;
        while (framesDone < due) {
            exchange.tick();
            ++framesDone;
        }
    });
    // Shorter than a frame, so a timeout may find nothing due; the loop above sets the pace, not
    // the timer's period.
    ticker.start(5);

    // Without this, writing to a socket whose reader has gone could end the process by signal
    // instead of returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    // Printed only once both ports are plugged and the control socket listens, so a script can
    // wait for this line before using them. The flush matters when standard output is a pipe,
    // where the line would otherwise sit in the buffer.
    std::printf("ready %s %s\n", qPrintable(dir + "/modem-a"), qPrintable(dir + "/modem-b"));
    std::fflush(stdout);
    const int status = QCoreApplication::exec();
    // The event loop has ended, so the ticker no longer fires and no tick runs while the ports are
    // destroyed. The exchange they were built on is still alive here.
    ports.clear();
    QFile::remove(dir + "/control");
    return status;
}
