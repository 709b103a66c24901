// kexora-bench-video: what a two-way video call costs the video stack, against what the same
// call costs baresip, the far end, in the same run.
//
// Each round: baresip answers a call of the stack's (CVideoStack in this process, driven through
// its exports as the panel drives it), both sides sending a picture at CIF 15 frames a second
// with VP8 and showing the other's (baresip's display is its fake one; the stack's window is
// drawn offscreen). After the first picture, both processes' processor time is counted over the
// same stretch of call: this process's (every thread: the SIP thread's too) per second of call
// against baresip's (from /proc). baresip also sends the call's sound, which the stack does not
// carry, so the comparison leans in the stack's favour by baresip's G.711. The time from the far
// end's answer (the stack's connected notification) to the first picture of the far end shown
// in the window is the second figure.
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/sip/CSipStackServices.h"
#include "platform/video/CVideoStack.h"
#include "platform/win/Wait.h"
#include "tests/platform/video/VideoPeers.h"
#include "tests/support/TestIsolation.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kDescription =
    R"(A two-way VP8 video call at CIF 15 frames a second between the video stack and baresip:
processor time per second of call of the stack's process against baresip's, and the time from
the answer to the first picture shown (rounds, min / median).)";

// A process's user and system time from /proc, in seconds; -1 when it cannot be read.
double processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

struct Round
{
    double stackPerSecond = 0;
    double baresipPerSecond = 0;
    double firstPictureMs = 0;
};

struct Recorder
{
    bool connected = false;
    static void Record(DWORD code, DWORD, const BYTE*, std::size_t, void* context)
    {
        if (static_cast<WORD>(code) == kxvideo::kNotifyConnected)
            static_cast<Recorder*>(context)->connected = true;
    }
};

std::optional<Round> oneCall(int seconds)
{
    kx::test::CVideoBaresip far(QStringLiteral("auto"));
    CVideoStack stack(std::make_unique<CSipStackServices>());
    kxvideo::JUX2Exports jux2;
    stack.Resolve(jux2);
    Recorder recorder;
    const kxvideo::JUX2Identity who{"Bench", "", "bench@example.org", "", "", "", ""};
    DWORD h323 = 0;
    DWORD call = 0;
    if (jux2.RegisterEx(HWND{}, &Recorder::Record, &recorder, who) != 0 ||
        jux2.InitializeH323CommEx(h323, FALSE) != 0)
        return std::nullopt;
    jux2.ShowVideo(TRUE);
    if (jux2.MakeCallEx(h323, far.address().toStdString(), "", "", "", "", kxvideo::kAddressNetwork,
                        kxvideo::kMediaAudioVideo, call, 3) != 0)
        return std::nullopt;
    if (kx::WaitUntil([&] { return recorder.connected; }, std::chrono::seconds(20)) !=
        kx::WaitResult::Satisfied)
        return std::nullopt;
    QElapsedTimer answer;
    answer.start();
    if (kx::WaitUntil(kx::test::windowShowsBars, std::chrono::seconds(20)) !=
        kx::WaitResult::Satisfied)
        return std::nullopt;
    Round round;
    round.firstPictureMs = double(answer.nsecsElapsed()) / 1e6;

    const double stackBefore = ProcessorSeconds(RUSAGE_SELF);
    const double baresipBefore = processSeconds(far.pid());
    QElapsedTimer stretch;
    stretch.start();
    (void)kx::WaitUntil([&] { return stretch.elapsed() >= seconds * 1000; },
                        std::chrono::seconds(seconds + 10));
    const double elapsed = double(stretch.nsecsElapsed()) / 1e9;
    round.stackPerSecond = (ProcessorSeconds(RUSAGE_SELF) - stackBefore) / elapsed;
    round.baresipPerSecond = (processSeconds(far.pid()) - baresipBefore) / elapsed;
    (void)jux2.EndCall(call);
    jux2.Deregister();
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::vector<int> arguments =
        ParseBenchCommandLine(application, kDescription,
                              {{"rounds", "Rounds (default 5).", 5},
                               {"seconds", "Seconds of call counted a round (default 20).", 20}});
    TestIsolation isolation;
    const quint16 port = kx::test::freeLoopbackPort();
    QImage picture(352, 288, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 352, 144, Qt::yellow);
    painter.fillRect(0, 144, 352, 144, Qt::blue);
    painter.end();
    const QString file = isolation.Path("picture.png");
    if (!picture.save(file) ||
        !kxhelpSetRegistryLocalString("\\ControlPanel", "VideoSipAddress", "127.0.0.1") ||
        !kxhelpSetRegistryLocalString("\\ControlPanel", "VideoSipPort", std::to_string(port)) ||
        !kxhelpSetRegistryUserString("\\ControlPanel", "VideoPictureFile", file.toStdString())) {
        std::fprintf(stderr, "kexora-bench-video: cannot set the stack up\n");
        return 1;
    }
    const double loadBefore = LoadAverage();
    std::vector<double> stack, baresip, ratios, first;
    for (int i = 0; i < arguments[0]; ++i) {
        const std::optional<Round> round = oneCall(arguments[1]);
        if (!round) {
            std::fprintf(stderr, "kexora-bench-video: round %d: the call did not go through\n",
                         i + 1);
            return 1;
        }
        stack.push_back(round->stackPerSecond);
        baresip.push_back(round->baresipPerSecond);
        ratios.push_back(round->stackPerSecond / round->baresipPerSecond);
        first.push_back(round->firstPictureMs);
        std::printf("  round %d: stack %.1f ms, baresip %.1f ms per second of call; first "
                    "picture %.0f ms after the answer\n",
                    i + 1, round->stackPerSecond * 1000, round->baresipPerSecond * 1000,
                    round->firstPictureMs);
    }
    const RoundFigures s = FiguresOf(stack), b = FiguresOf(baresip), r = FiguresOf(ratios),
                       f = FiguresOf(first);
    std::printf("processor time per second of a two-way CIF 15 fps video call, %zu rounds, "
                "min / median\n",
                stack.size());
    std::printf("  video stack: %.1f / %.1f ms\n", s.min * 1000, s.median * 1000);
    std::printf("  baresip:     %.1f / %.1f ms\n", b.min * 1000, b.median * 1000);
    std::printf("  stack / baresip: %.2f / %.2f (goal: at most 1.0)\n", r.min, r.median);
    std::printf("first picture shown after the answer: %.0f / %.0f ms\n", f.min, f.median);
    std::printf("load average (1 min): %.2f before, %.2f after\n", loadBefore, LoadAverage());
    return 0;
}
