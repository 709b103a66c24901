// kexora-bench-fax: the processor time the media framework spends on a fax over the virtual
// line, against spandsp's two fax terminals alone in one loop (BareFaxLoop), on the same pages,
// in alternated rounds. The system's side is this process: the media framework answering
// kexora-line's fax call (receiving) or calling kexora-line (sending), at kexora-line's fast
// pace; the far end is kexora-line, a child process, counted once it has been reaped. Both are
// set against the loop per second of line time (LineTimeRecording): both ends against both
// terminals, and the system's end against the one terminal that does its part.
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/Wait.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/BareFaxLoop.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/CBenchWindow.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/LineTimeRecording.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const char* const kDescription =
    R"(The media framework's processor time on a fax over the virtual line,
against spandsp's two fax terminals alone in one loop, per second of line time, in alternated
rounds (min / median of the rounds' ratios):
  both ends: this process and kexora-line together, against both terminals of the loop;
  one end: this process alone, against the loop's terminal that does the same part.)";

struct LineRun
{
    double systemSeconds = 0; // this process, from the ring or the dial to the stream's end
    double farEndSeconds = 0; // kexora-line, its whole life
    double lineSeconds = 0;   // the audio kexora-line heard
};

// One fax over the line with kexora-line as the far end; the system receives or sends.
std::optional<LineRun> overTheLine(const std::string& document, bool systemReceives)
{
    QTemporaryDir dir;
    QRVApp app;
    if (!app.Initialize(dir.path().toStdString()))
        return std::nullopt;
    CBenchWindow window;
    if (!window.CreateHidden().ok())
        return std::nullopt;
    auto line = QRVLine::New(kDefaultLineName);
    if (!line || !line->Open(window.GetSafeHwnd(), 4, 0x2E))
        return std::nullopt;
    const std::string ours = dir.filePath("system.tif").toStdString();
    const QString theirs = dir.filePath("far.tif");
    const LineTimeRecording heard;

    std::unique_ptr<QRVFax> fax;
    double start = 0, spent = -1;
    int status = QRVFAX_STATUS_NONE;
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == MSGID_QRV_RING && !fax) {
            start = ProcessorSeconds(RUSAGE_SELF);
            fax = QRVFax::New(line.get());
            if (line->Pickup(0) != QRV_OK ||
                fax->OpenReceive(ours, "555 0199", window.GetSafeHwnd()) != QRV_OK ||
                fax->Start() != QRV_OK)
                spent = 0;
        } else if (message == MSGID_QRV_STREAM_STOPPED && fax && lParam == fax->GetHandle()) {
            spent = ProcessorSeconds(RUSAGE_SELF) - start;
            status = fax->GetStatus();
        } else if (message == MSGID_QRV_FAX_REMOTE_ID || message == MSGID_QRV_CALLER_ID) {
            QRVBlock::Free(wParam);
        }
    };

    QProcess far;
    QStringList arguments{"--runtime-dir", dir.path(), "--record", heard.path()};
    if (systemReceives)
        arguments << "call"
                  << "--fax"
                  << "--send-fax" << QString::fromStdString(document);
    else
        arguments << "answer"
                  << "--receive-fax" << theirs;
    far.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    far.setStandardOutputFile(QProcess::nullDevice());
    const double childrenBefore = ProcessorSeconds(RUSAGE_CHILDREN);
    far.start(QStringLiteral(KEXORA_LINE_PROGRAM), arguments);
    if (!systemReceives) {
        CLineDevice* device = app.GetLineProvider()->line(kDefaultLineName).value();
        if (kx::WaitUntil([&] { return device->canDial(); }, std::chrono::seconds(10)) !=
            kx::WaitResult::Satisfied)
            return std::nullopt;
        start = ProcessorSeconds(RUSAGE_SELF);
        fax = QRVFax::New(line.get());
        if (fax->OpenSend(document, "555 0199", "5550142", "", "", "Kexora", "",
                          window.GetSafeHwnd()) != QRV_OK ||
            fax->Start() != QRV_OK)
            return std::nullopt;
    }
    const bool ended = kx::WaitUntil([&] { return spent >= 0; }, std::chrono::seconds(300)) ==
                       kx::WaitResult::Satisfied;
    // The far end hangs up once its fax is over; it sets the pace, so the line must keep running.
    const bool farEnded = kx::WaitUntil([&] { return far.state() == QProcess::NotRunning; },
                                        std::chrono::seconds(30)) == kx::WaitResult::Satisfied;
    fax.reset();
    line.reset();
    app.Shutdown();
    if (!ended || !farEnded || status != QRVFAX_STATUS_DONE || far.exitCode() != 0)
        return std::nullopt;
    const std::optional<double> lineSeconds = heard.seconds();
    if (!lineSeconds)
        return std::nullopt;
    return LineRun{spent, ProcessorSeconds(RUSAGE_CHILDREN) - childrenBefore, *lineSeconds};
}

struct Ratios
{
    std::vector<double> bothEnds, oneEnd;
};

void print(const char* what, const Ratios& ratios)
{
    const RoundFigures both = FiguresOf(ratios.bothEnds);
    const RoundFigures one = FiguresOf(ratios.oneEnd);
    std::printf("  %s  both ends %.2f / %.2f times, one end %.2f / %.2f times\n", what, both.min,
                both.median, one.min, one.median);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::vector<int> arguments = ParseBenchCommandLine(
        application, kDescription,
        {{"pages", "Pages of the fax (default 2).", 2},
         {"rounds", "Rounds (default 5).", 5},
         {"rows", "rows an inch: 98 standard, 196 fine (default 196)", kLetterRowsFine}});
    const int pages = arguments[0];
    const int rounds = arguments[1];

    QTemporaryDir dir;
    const QString document = dir.filePath("pages.tif");
    const kx::FaxResolution resolution = LetterResolution(arguments[2]);
    if (!kx::test::writeLetterPages(document, pages, resolution)) {
        std::fprintf(stderr, "kexora-bench-fax: cannot write the pages\n");
        return 1;
    }
    Ratios receiving, sending;
    std::vector<double> barePerLineSecond;
    for (int round = 0; round < rounds; ++round) {
        std::optional<BareFaxRun> bare;
        std::optional<LineRun> received, sent;
        // Alternated: the loop first in one round, last in the next.
        const auto runBare = [&] {
            bare = RunBareFaxLoop(document.toStdString(), dir.filePath("bare.tif").toStdString());
        };
        if (round % 2 == 0)
            runBare();
        received = overTheLine(document.toStdString(), true);
        sent = overTheLine(document.toStdString(), false);
        if (round % 2 == 1)
            runBare();
        if (!bare || !received || !sent) {
            std::fprintf(stderr, "kexora-bench-fax: a fax did not go through (round %d)\n",
                         round + 1);
            return 1;
        }
        const double both = bare->bothSeconds() / bare->lineSeconds;
        barePerLineSecond.push_back(both);
        for (auto [run, ratios, terminal] :
             {std::tuple{&*received, &receiving, bare->receiverSeconds},
              std::tuple{&*sent, &sending, bare->senderSeconds}}) {
            ratios->bothEnds.push_back((run->systemSeconds + run->farEndSeconds) /
                                       run->lineSeconds / both);
            ratios->oneEnd.push_back(run->systemSeconds / run->lineSeconds /
                                     (terminal / bare->lineSeconds));
        }
    }
    const RoundFigures base = FiguresOf(barePerLineSecond);
    std::printf("%d A4 pages (%s, G4), %d alternated rounds, per second of line time, "
                "min / median\n",
                pages, LetterResolutionName(resolution), rounds);
    std::printf("  spandsp's two terminals alone: %.2f / %.2f ms a second of line time\n",
                base.min * 1000, base.median * 1000);
    print("system receiving:", receiving);
    print("system sending:  ", sending);
    return 0;
}
