// kexora-bench-faxreceive: the processor time of the kexora program receiving a fax, measured
// from outside, against spandsp's two fax terminals alone in one loop (BareFaxLoop), per second
// of line time, for a fax of 20 pages and one of 2, in alternated rounds.
//
// The program runs as a user starts it, with data, configuration and runtime directories of its
// own under a scratch directory, on the offscreen platform (or the one QT_QPA_PLATFORM names).
// kexora-line calls it with each fax at its fast pace and records what it hears, whose length is
// the call's line time (LineTimeRecording). The program's processor time (every thread, read from
// its process clock) counts from before kexora-line starts until the program has gone quiet after
// the call, so the filing of the fax counts too. One first fax, not counted, makes the mailbox
// files.
#include "tests/support/ProgramEnvironment.h"
#include "tools/bench/BareFaxLoop.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/LineTimeRecording.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

const char* const kDescription =
    R"(The kexora program's processor time receiving a fax from kexora-line,
against spandsp's two fax terminals alone in one loop, per second of line time, for 20 pages and
2 pages, in alternated rounds (min / median of the rounds' ratios). Also printed: the program
against the loop's receiving terminal alone (one end against one terminal), and the program with
kexora-line against the loop (both ends against both terminals).)";

// The processor time of every thread of a running process, dead ones included.
std::optional<double> processSeconds(qint64 pid)
{
    clockid_t clock{};
    timespec now{};
    if (::clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0 ||
        ::clock_gettime(clock, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int storedFaxes(const QString& dataDir)
{
    int count = 0;
    QDirIterator it(dataDir, {"*.tif", "*.TIF"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

struct ProgramRun
{
    double programSeconds = 0;
    double farEndSeconds = 0;
    double lineSeconds = 0;
};

class Program
{
public:
    explicit Program(const QTemporaryDir& root)
        : m_root(root), m_env(ProgramEnvironment(root)), m_strLog(root.filePath("kexora.log"))
    {
        for (const char* sub : {"data", "config", "run"}) {
            QDir().mkpath(root.filePath(sub));
            QFile::setPermissions(root.filePath(sub), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        }
        if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            m_env.insert("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM"));
    }

    ~Program() { stop(); }

    // The first start makes the data and configuration and offers the setup wizard; the second
    // is the program as the user meets it every day.
    bool start() { return startOnce() && stop() && startOnce(); }

    bool stop()
    {
        if (m_kexora.state() == QProcess::NotRunning)
            return true;
        m_kexora.terminate();
        if (m_kexora.waitForFinished(30000))
            return m_kexora.exitStatus() == QProcess::NormalExit;
        m_kexora.kill();
        m_kexora.waitForFinished(10000);
        return false;
    }

    // One fax from kexora-line, to its end and the program's quiet after it.
    std::optional<ProgramRun> receive(const QString& document)
    {
        const LineTimeRecording heard;
        const QString data = m_root.filePath("data");
        const int faxesBefore = storedFaxes(data);
        const auto before = processSeconds(m_kexora.processId());
        const double childrenBefore = ProcessorSeconds(RUSAGE_CHILDREN);
        QProcess far;
        far.setProcessEnvironment(m_env);
        far.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        far.setStandardOutputFile(QProcess::nullDevice());
        far.start(QStringLiteral(KEXORA_LINE_PROGRAM),
                  {"--fax", "--number", "5550199", "--record", heard.path(), "call", "--send-fax",
                   document});
        if (!before || !far.waitForFinished(600000) || far.exitStatus() != QProcess::NormalExit ||
            far.exitCode() != 0)
            return std::nullopt;
        ProgramRun run;
        run.farEndSeconds = ProcessorSeconds(RUSAGE_CHILDREN) - childrenBefore;
        // Quiet: under a millisecond of processor time in a second, the idle clock's ticks.
        const QDeadlineTimer deadline(std::chrono::seconds(60));
        std::optional<double> now = processSeconds(m_kexora.processId());
        while (now && !deadline.hasExpired()) {
            if (m_kexora.waitForFinished(1000))
                return std::nullopt;
            const auto later = processSeconds(m_kexora.processId());
            if (!later)
                return std::nullopt;
            const bool quiet = *later - *now < 0.001;
            now = later;
            if (quiet && storedFaxes(data) > faxesBefore)
                break;
        }
        if (!now || deadline.hasExpired())
            return std::nullopt;
        run.programSeconds = *now - *before;
        const std::optional<double> lineSeconds = heard.seconds();
        if (!lineSeconds)
            return std::nullopt;
        run.lineSeconds = *lineSeconds;
        return run;
    }

private:
    bool startOnce()
    {
        m_kexora.setProcessEnvironment(m_env);
        m_kexora.setProcessChannelMode(QProcess::MergedChannels);
        m_kexora.setStandardOutputFile(m_strLog, QIODevice::Append);
        m_kexora.start(QStringLiteral(KEXORA_PROGRAM), {});
        QFile log(m_strLog);
        const QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!deadline.hasExpired()) {
            if (m_kexora.waitForFinished(50))
                return false;
            if (log.open(QIODevice::ReadOnly) &&
                log.readAll().count("kexora: running") > m_nStarts) {
                ++m_nStarts;
                return true;
            }
            log.close();
        }
        return false;
    }

    const QTemporaryDir& m_root;
    QProcessEnvironment m_env;
    QString m_strLog;
    QProcess m_kexora;
    qsizetype m_nStarts = 0;
};

struct Ratios
{
    std::vector<double> againstLoop, oneEnd, bothEnds;
    std::vector<double> programMs, loopMs, programLine, loopLine;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds =
        ParseBenchCommandLine(application, kDescription, {{"rounds", "Rounds (default 5).", 5}})[0];

    QTemporaryDir root;
    const int sizes[] = {20, 2};
    QString documents[2];
    for (int i = 0; i < 2; ++i) {
        documents[i] = root.filePath(QStringLiteral("pages%1.tif").arg(sizes[i]));
        if (!WriteLetterPages(documents[i], sizes[i])) {
            std::fprintf(stderr, "kexora-bench-faxreceive: cannot write the pages\n");
            return 1;
        }
    }
    Program program(root);
    if (!program.start()) {
        std::fprintf(stderr, "kexora-bench-faxreceive: kexora did not start (%s)\n",
                     qPrintable(root.filePath("kexora.log")));
        return 1;
    }
    if (!program.receive(documents[1])) {
        std::fprintf(stderr, "kexora-bench-faxreceive: the first fax did not go through\n");
        return 1;
    }

    Ratios ratios[2];
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            std::optional<BareFaxRun> bare;
            std::optional<ProgramRun> run;
            const auto runBare = [&] {
                bare = RunBareFaxLoop(documents[i].toStdString(),
                                      root.filePath("bare.tif").toStdString());
            };
            // Alternated: the loop first in one round, last in the next.
            if (round % 2 == 0)
                runBare();
            run = program.receive(documents[i]);
            if (round % 2 == 1)
                runBare();
            if (!bare || !run) {
                std::fprintf(stderr,
                             "kexora-bench-faxreceive: a fax of %d pages did not go "
                             "through (round %d)\n",
                             sizes[i], round + 1);
                return 1;
            }
            const double loop = bare->bothSeconds() / bare->lineSeconds;
            const double ours = run->programSeconds / run->lineSeconds;
            Ratios& r = ratios[i];
            r.againstLoop.push_back(ours / loop);
            r.oneEnd.push_back(ours / (bare->receiverSeconds / bare->lineSeconds));
            r.bothEnds.push_back((run->programSeconds + run->farEndSeconds) / run->lineSeconds /
                                 loop);
            r.programMs.push_back(ours * 1000);
            r.loopMs.push_back(loop * 1000);
            r.programLine.push_back(run->lineSeconds);
            r.loopLine.push_back(bare->lineSeconds);
        }
    }
    std::printf("kexora receiving from kexora-line, %d alternated rounds, min / median, per second "
                "of line time\n",
                rounds);
    for (int i = 0; i < 2; ++i) {
        const Ratios& r = ratios[i];
        const auto show = [](const char* what, const std::vector<double>& values,
                             const char* unit) {
            const RoundFigures f = FiguresOf(values);
            std::printf("    %-44s %.2f / %.2f%s\n", what, f.min, f.median, unit);
        };
        std::printf("  %d pages (A4, fine, G4):\n", sizes[i]);
        show("line time, kexora:", r.programLine, " s");
        show("line time, the loop:", r.loopLine, " s");
        show("kexora, processor ms a line second:", r.programMs, " ms");
        show("spandsp's two terminals alone:", r.loopMs, " ms");
        show("kexora against the loop (goal 1.50):", r.againstLoop, " times");
        show("kexora against the receiving terminal:", r.oneEnd, " times");
        show("kexora and kexora-line against the loop:", r.bothEnds, " times");
    }
    return 0;
}
