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
#include "tests/support/FaxPages.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/FaxEndFigures.h"
#include "tools/bench/KexoraProgram.h"
#include "tools/bench/LineTimeRecording.h"
#include "tools/bench/ProcessorTime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

const char* const kDescription =
    R"(The kexora program's processor time receiving a fax from kexora-line,
against spandsp's fax terminals alone in one loop, per second of line time, for 20 pages and
2 pages, in alternated rounds (min / median of the rounds' ratios): the program against the
loop's receiving terminal (one end against one end), and the program with kexora-line against
the loop's two terminals (both ends against both).)";

// One fax from kexora-line to the running program, to its end and the program's quiet after it.
std::optional<FaxProgramRun> Receive(KexoraProgram& program, const QString& document)
{
    const LineTimeRecording heard;
    const qsizetype faxesBefore = program.storedFaxes().size();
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
    const double farEndSeconds = ProcessorSeconds(RUSAGE_CHILDREN) - childrenBefore;
    // The filing of the fax counts too.
    return CompletedRun(before, program.processorSecondsOnceQuiet([&] {
        return program.storedFaxes().size() > faxesBefore;
    }),
                        farEndSeconds, heard);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds =
        ParseBenchCommandLine(application, kDescription, {{"rounds", "Rounds (default 7).", 7}})[0];

    QTemporaryDir root;
    KexoraProgram program(root);
    // The first start makes the data and configuration; the second is the program as the user
    // meets it every day.
    if (!program.makeData() || !program.start()) {
        std::fprintf(stderr, "kexora-bench-faxreceive: kexora did not start (%s)\n",
                     qPrintable(root.filePath("kexora.log")));
        return 1;
    }
    // One first fax, not counted, makes the mailbox files.
    const QString first = root.filePath("first.tif");
    if (!kx::test::writeLetterPages(first, 2) || !Receive(program, first)) {
        std::fprintf(stderr, "kexora-bench-faxreceive: the first fax did not go through\n");
        return 1;
    }
    return FaxEndFigures::Run("kexora-bench-faxreceive", "kexora receiving from kexora-line",
                              FaxProgramPart::Receiving, rounds, root.path(),
                              [&](const QString& document) { return Receive(program, document); });
}
