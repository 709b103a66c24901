// kexora-bench-faxreceive: the processor time of the kexora program receiving a fax, measured
// from outside, against spandsp's fax terminals alone (BareFaxLoop), per second of line time, for
// a fax of 20 pages and one of 2, in alternated rounds; like for like: the program (one end)
// against the loop's receiving terminal (one end), and the program with kexora-line (both ends)
// against the loop's two terminals (both ends).
//
// The program runs as a user starts it (KexoraProgram). kexora-line calls it with each fax at its
// fast pace and records what it hears, whose length is the call's line time (LineTimeRecording).
// The program's processor time (every thread, read from its process clock) counts from before
// kexora-line starts until the program has gone quiet after the call, so the filing of the fax
// counts too. One first fax, not counted, makes the mailbox files.
#include "tools/bench/BareFaxLoop.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/KexoraProgram.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/LineTimeRecording.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const char* const kDescription =
    R"(The kexora program's processor time receiving a fax from kexora-line,
against spandsp's fax terminals alone in one loop, per second of line time, for 20 pages and
2 pages, in alternated rounds (min / median of the rounds' ratios): the program against the
loop's receiving terminal (one end against one end), and the program with kexora-line against
the loop's two terminals (both ends against both).)";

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

// One fax from kexora-line to the running program, to its end and the program's quiet after it.
std::optional<ProgramRun> Receive(KexoraProgram& program, const QString& data,
                                  const QString& document)
{
    const LineTimeRecording heard;
    const int faxesBefore = storedFaxes(data);
    const auto before = program.processorSeconds();
    const double childrenBefore = ProcessorSeconds(RUSAGE_CHILDREN);
    QProcess far;
    far.setProcessEnvironment(program.environment());
    far.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    far.setStandardOutputFile(QProcess::nullDevice());
    far.start(QStringLiteral(KEXORA_LINE_PROGRAM), {"--fax", "--number", "5550199", "--record",
                                                    heard.path(), "call", "--send-fax", document});
    if (!before || !far.waitForFinished(600000) || far.exitStatus() != QProcess::NormalExit ||
        far.exitCode() != 0)
        return std::nullopt;
    ProgramRun run;
    run.farEndSeconds = ProcessorSeconds(RUSAGE_CHILDREN) - childrenBefore;
    // Quiet: under a millisecond of processor time in a second, the idle clock's ticks.
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    std::optional<double> now = program.processorSeconds();
    while (now && !deadline.hasExpired()) {
        if (program.endsWithin(1000))
            return std::nullopt;
        const auto later = program.processorSeconds();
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

struct Ratios
{
    std::vector<double> oneEnd, bothEnds;
    std::vector<double> programMs, receiverMs, bothMs, loopMs, programLine, loopLine;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds =
        ParseBenchCommandLine(application, kDescription, {{"rounds", "Rounds (default 7).", 7}})[0];

    const double loadBefore = LoadAverage();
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
    KexoraProgram program(root);
    const QString data = root.filePath("data");
    // The first start makes the data and configuration; the second is the program as the user
    // meets it every day.
    if (!program.makeData() || !program.start()) {
        std::fprintf(stderr, "kexora-bench-faxreceive: kexora did not start (%s)\n",
                     qPrintable(root.filePath("kexora.log")));
        return 1;
    }
    if (!Receive(program, data, documents[1])) {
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
            run = Receive(program, data, documents[i]);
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
            const double receiver = bare->receiverSeconds / bare->lineSeconds;
            const double ours = run->programSeconds / run->lineSeconds;
            const double both = (run->programSeconds + run->farEndSeconds) / run->lineSeconds;
            Ratios& r = ratios[i];
            r.oneEnd.push_back(ours / receiver);
            r.bothEnds.push_back(both / loop);
            r.programMs.push_back(ours * 1000);
            r.receiverMs.push_back(receiver * 1000);
            r.bothMs.push_back(both * 1000);
            r.loopMs.push_back(loop * 1000);
            r.programLine.push_back(run->lineSeconds);
            r.loopLine.push_back(bare->lineSeconds);
        }
    }
    std::printf("kexora receiving from kexora-line, %d alternated rounds, min / median, per second "
                "of line time; load average %.2f before, %.2f after\n",
                rounds, loadBefore, LoadAverage());
    for (int i = 0; i < 2; ++i) {
        const Ratios& r = ratios[i];
        const auto show = [](const char* what, const std::vector<double>& values,
                             const char* unit) {
            const RoundFigures f = FiguresOf(values);
            std::printf("    %-52s %.2f / %.2f%s\n", what, f.min, f.median, unit);
        };
        std::printf("  %d pages (A4, fine, G4):\n", sizes[i]);
        show("line time, kexora:", r.programLine, " s");
        show("line time, the loop:", r.loopLine, " s");
        show("kexora, processor ms a line second:", r.programMs, " ms");
        show("spandsp's receiving terminal alone:", r.receiverMs, " ms");
        show("kexora and kexora-line:", r.bothMs, " ms");
        show("spandsp's two terminals alone:", r.loopMs, " ms");
        show("one end: kexora / receiving terminal (goal 1.50):", r.oneEnd, " times");
        show("both ends: with kexora-line / loop (goal 1.50):", r.bothEnds, " times");
    }
    return 0;
}
