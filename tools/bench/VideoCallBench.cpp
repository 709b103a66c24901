// kexora-bench-video: what a two-way video call costs the video stack, against what the same
// call costs baresip, the far end, in the same run.
//
// Each round: baresip answers a call of the stack's (CVideoStack in this process, driven through
// its exports as the panel drives it), both sides sending a picture at CIF 15 frames a second
// with VP8 and showing the other's (baresip's display is its fake one; the stack's window is
// drawn offscreen). After the first picture, both processes' processor time is counted over the
// same stretch of call: this process's (every thread: the SIP thread's too) per second of call
// against baresip's (from /proc). baresip also sends the call's sound, which the stack does not
// carry, so the comparison leans in the stack's favour by baresip's G.711. The second figure is
// the time from the answer to the first picture shown, like for like on one clock: the stack's
// from its connected notification to the far end's picture in its window, baresip's from its
// "Call established" to its "video: receiving with resolution" (the first picture it decoded and
// handed to its display), both lines read from its output as it prints them.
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
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

const char* const kDescription =
    R"(A two-way VP8 video call at CIF 15 frames a second between the video stack and baresip:
processor time per second of call of the stack's process against baresip's, and the time from
the answer to the first picture shown, the stack's against baresip's (rounds, min / median).)";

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
    double baresipFirstPictureMs = 0;
};

// When the stack reported the call connected, on the round's clock.
struct Recorder
{
    const QElapsedTimer* clock = nullptr;
    std::optional<qint64> connected;
    static void Record(DWORD code, DWORD, const BYTE*, std::size_t, void* context)
    {
        auto* recorder = static_cast<Recorder*>(context);
        if (static_cast<WORD>(code) == kxvideo::kNotifyConnected && !recorder->connected)
            recorder->connected = recorder->clock->nsecsElapsed();
    }
};

// The first time a condition was seen to hold, on the round's clock.
struct FirstSeen
{
    std::function<bool()> condition;
    std::optional<qint64> at;
    bool Look(const QElapsedTimer& clock)
    {
        if (!at && condition())
            at = clock.nsecsElapsed();
        return at.has_value();
    }
};

std::optional<Round> oneCall(int seconds)
{
    kx::test::CVideoBaresip far(QStringLiteral("auto"));
    CVideoStack stack(std::make_unique<CSipStackServices>());
    kxvideo::JUX2Exports jux2;
    stack.Resolve(jux2);
    QElapsedTimer clock;
    Recorder recorder{&clock, {}};
    const kxvideo::JUX2Identity who{"Bench", "", "bench@example.org", "", "", "", ""};
    DWORD h323 = 0;
    DWORD call = 0;
    if (jux2.RegisterEx(HWND{}, &Recorder::Record, &recorder, who) != 0 ||
        jux2.InitializeH323CommEx(h323, FALSE) != 0)
        return std::nullopt;
    jux2.ShowVideo(TRUE);
    clock.start();
    if (jux2.MakeCallEx(h323, far.address().toStdString(), "", "", "", "", kxvideo::kAddressNetwork,
                        kxvideo::kMediaAudioVideo, call, 3) != 0)
        return std::nullopt;
    // Every line baresip prints and every picture the stack shows wakes the wait.
    FirstSeen shown{[&] { return recorder.connected && kx::test::windowShowsBars(); }, {}};
    FirstSeen established{[&] { return far.log().contains("Call established"); }, {}};
    FirstSeen decoded{[&] { return far.log().contains("video: receiving with resolution"); }, {}};
    const auto all = [&] {
        const bool a = shown.Look(clock), b = established.Look(clock), c = decoded.Look(clock);
        return a && b && c;
    };
    if (kx::WaitUntil(all, std::chrono::seconds(20)) != kx::WaitResult::Satisfied)
        return std::nullopt;
    Round round;
    round.firstPictureMs = double(*shown.at - *recorder.connected) / 1e6;
    round.baresipFirstPictureMs = double(*decoded.at - *established.at) / 1e6;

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
    std::vector<double> stack, baresip, ratios, first, baresipFirst, firstRatios;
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
        baresipFirst.push_back(round->baresipFirstPictureMs);
        firstRatios.push_back(round->firstPictureMs / round->baresipFirstPictureMs);
        std::printf("  round %d: stack %.1f ms, baresip %.1f ms per second of call; first "
                    "picture %.0f ms after the answer, baresip's %.0f ms\n",
                    i + 1, round->stackPerSecond * 1000, round->baresipPerSecond * 1000,
                    round->firstPictureMs, round->baresipFirstPictureMs);
    }
    const RoundFigures s = FiguresOf(stack), b = FiguresOf(baresip), r = FiguresOf(ratios),
                       f = FiguresOf(first), bf = FiguresOf(baresipFirst),
                       fr = FiguresOf(firstRatios);
    std::printf("processor time per second of a two-way CIF 15 fps video call, %zu rounds, "
                "min / median\n",
                stack.size());
    std::printf("  video stack: %.1f / %.1f ms\n", s.min * 1000, s.median * 1000);
    std::printf("  baresip:     %.1f / %.1f ms\n", b.min * 1000, b.median * 1000);
    std::printf("  stack / baresip: %.2f / %.2f (goal: at most 1.0)\n", r.min, r.median);
    std::printf("first picture shown after the answer, min / median\n");
    std::printf("  video stack: %.0f / %.0f ms\n", f.min, f.median);
    std::printf("  baresip:     %.0f / %.0f ms\n", bf.min, bf.median);
    std::printf("  stack / baresip: %.2f / %.2f\n", fr.min, fr.median);
    std::printf("load average (1 min): %.2f before, %.2f after\n", loadBefore, LoadAverage());
    return 0;
}
