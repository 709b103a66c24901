// kexora-bench-sipaudio: what the SIP line's audio path costs and how evenly it keeps its pace.
//
// Processor time: the media framework in this process records a message of a minute (by
// default) over the SIP line, from baresip calling through kamailio, against the same message
// recorded over the virtual line from kexora-line, in alternated rounds; this process's time
// (every thread: libre's too) from the ring to the recording's end, per minute of message
// recorded. Both far ends send at real time, a frame every 20 ms, so that both rounds are a
// minute of call: at kexora-line's fast pace the virtual line would take its frames in batches
// and wake this process a few times in all. The far ends are other processes and are not
// counted.
//
// Frame pacing: one call of ten minutes (by default) from baresip on the SIP line itself, the
// time each frame reaches the audio handler against its slot on an even 20 ms grid (the grid
// that no frame comes before): the worst lateness and how many frames came a frame time or more
// late.
//
// baresip paces the sound it plays by the wall clock (libre's timers of the version Debian ships
// read gettimeofday), not by a monotonic clock as the line does. When the wall clock steps forward
// during a call (the clock set anew after the machine was suspended or paused), baresip sends the
// rest of its sound in a burst and hangs up when the file ends, that much early; a step back
// silences it for as long. Such a round measures no ordinary call: the bench says so and runs it
// again. A SIP call that ends early without a step is a fault: the bench stops there and says who
// ended it.
#include "platform/line/CLineKind.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/sip/CSipLine.h"
#include "platform/media/QRVApp.h"
#include "platform/win/Wait.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/CBenchLineHost.h"
#include "tools/bench/MessageRecording.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"
#include "tools/bench/ToneFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <time.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kDescription =
    R"(The SIP line's audio path: processor time per minute of a recorded message over the SIP
line against the same over the virtual line (alternated rounds, min / median), and the pacing of
the frames over one long call (worst lateness, frames a frame time or more late).)";

const QString kSipLineName = QStringLiteral("SIP bench");

// A SIP round is run again at most this often when the wall clock steps during it.
constexpr int kSteppedRoundRetries = 3;
// How far the wall clock may move against the monotonic clock in a round before it counts as a
// step: reading the two clocks one after the other takes microseconds, NTP slews far less.
constexpr double kWallClockStepSeconds = 0.5;
// How much shorter than the message a recording may be: baresip looks for the end of its file
// once a second, and the first frames go by while the call connects.
constexpr double kShortRecordingSeconds = 2;

// How far the wall clock is ahead of the monotonic clock, in seconds; it changes only when the
// wall clock is set.
double wallClockLead()
{
    timespec wall{}, monotonic{};
    (void)::clock_gettime(CLOCK_REALTIME, &wall);
    (void)::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    return double(wall.tv_sec - monotonic.tv_sec) + double(wall.tv_nsec - monotonic.tv_nsec) / 1e9;
}

SipAccount benchAccount(const kx::test::CKamailio& registrar)
{
    SipAccount account;
    account.m_strLineName = kSipLineName;
    account.m_strRegistrar = registrar.address();
    account.m_strUser = QStringLiteral("kexora");
    account.m_strLocalAddress = QStringLiteral("127.0.0.1");
    account.m_nLocalPort = kx::test::freeLoopbackPort();
    return account;
}

// A message over the SIP line, and how its call went.
struct Recorded : RecordedMessage
{
    double wallClockStep = 0; // seconds the wall clock was set forward (or back) in the round
    QString endedBy;          // who ended the call, as the line and baresip tell
};

// What baresip's log says of the end of its call: the lines that name its cause and its end.
QString endOfCall(const kx::test::CBaresip& caller)
{
    QStringList said;
    for (const QString& line : caller.log().split(QLatin1Char('\n'))) {
        const QString text = line.section(QStringLiteral("(bit/s)"), -1).trimmed();
        if (text.contains(QStringLiteral("error")) || text.contains(QStringLiteral("terminated")))
            said << text;
    }
    return said.isEmpty() ? QStringLiteral("its log says nothing of it")
                          : said.join(QStringLiteral("; "));
}

// The bench's one SIP line, the kind of line the media framework makes it from.
class CBenchSipLine : public CLineKind
{
public:
    CBenchSipLine(CBenchLineHost& host, SipAccount account)
        : CLineKind(host, host), m_account(std::move(account))
    {
    }
    std::vector<std::unique_ptr<CLineDevice>> makeLines() override
    {
        std::vector<std::unique_ptr<CLineDevice>> lines;
        lines.push_back(std::make_unique<CSipLine>(m_account, "kexora-secret"));
        return lines;
    }

private:
    SipAccount m_account;
};

std::optional<Recorded> overTheSipLine(const kx::test::CKamailio& registrar, const QString& message)
{
    QTemporaryDir dir;
    CBenchLineHost host;
    CBenchSipLine sipLine(host, benchAccount(registrar));
    QRVApp app;
    app.AddLineKind(sipLine);
    if (!app.Initialize(dir.path().toStdString()))
        return std::nullopt;
    CLineDevice* device = app.GetLineProvider()->line(kSipLineName).value();
    // The line reports its own end of a call as a failure, the far end's as a disconnection
    // alone, and neither when this side hung up.
    QString lineFailure;
    bool farEndHungUp = false;
    QObject::connect(device, &CLineDevice::farEndFailed, [&lineFailure](LineError reason) {
        lineFailure = QString::fromLatin1(toString(reason));
    });
    QObject::connect(device, &CLineDevice::disconnected,
                     [&farEndHungUp](LineDisconnectMode) { farEndHungUp = true; });
    const double leadBefore = wallClockLead();
    std::unique_ptr<kx::test::CBaresip> caller;
    const auto taken =
        RecordMessageOn(kSipLineName.toStdString(), dir.filePath("message.wav"), [&] {
            if (kx::WaitUntil([&] { return device->canDial(); }, 15s) != kx::WaitResult::Satisfied)
                return;
            caller = std::make_unique<kx::test::CBaresip>(
                registrar, message, QStringLiteral("manual"),
                QStringList{QStringLiteral("/dial sip:kexora@%1").arg(registrar.address())});
        });
    std::optional<Recorded> recorded;
    if (taken) {
        recorded.emplace();
        static_cast<RecordedMessage&>(*recorded) = *taken;
        recorded->wallClockStep = wallClockLead() - leadBefore;
        if (!lineFailure.isEmpty())
            recorded->endedBy = QStringLiteral("the line (%1)").arg(lineFailure);
        else if (farEndHungUp && caller)
            recorded->endedBy = QStringLiteral("baresip (%1)").arg(endOfCall(*caller));
        else
            recorded->endedBy = QStringLiteral("this side");
    }
    caller.reset();
    app.Shutdown();
    return recorded;
}

struct Pacing
{
    std::size_t frames = 0;
    double worstLateMs = 0;
    std::size_t lateFrames = 0; // a frame time or more after the slot
    double wallClockStep = 0;   // as in Recorded: baresip's sound ended that much early or late
};

std::optional<Pacing> paceOfOneCall(const kx::test::CKamailio& registrar, const QString& sound)
{
    CSipLine line(benchAccount(registrar), "kexora-secret");
    std::vector<Clock::time_point> arrivals;
    arrivals.reserve(100'000);
    line.setAudioHandler([&](const LineAudioFrame&) {
        arrivals.push_back(Clock::now());
        return LineAudioFrame{};
    });
    QObject::connect(&line, &CLineDevice::ringing, [&line](int ring) {
        if (ring == 1)
            (void)line.answer();
    });
    bool ended = false;
    QObject::connect(&line, &CLineDevice::disconnected, [&ended] { ended = true; });
    if (!line.open().ok() ||
        kx::WaitUntil([&] { return line.canDial(); }, 15s) != kx::WaitResult::Satisfied)
        return std::nullopt;
    const double leadBefore = wallClockLead();
    kx::test::CBaresip caller(registrar, sound, QStringLiteral("manual"),
                              {QStringLiteral("/dial sip:kexora@%1").arg(registrar.address())});
    const auto length = std::chrono::seconds(int(SoundSeconds(sound)));
    if (kx::WaitUntil([&] { return ended; }, length + 60s) != kx::WaitResult::Satisfied ||
        arrivals.size() < 2)
        return std::nullopt;
    // The grid: slot n is base + n frames, with base such that no frame comes before its slot.
    constexpr Clock::duration kFrame = std::chrono::milliseconds(kLineFrameMilliseconds);
    const auto slot = [&](std::size_t n) { return static_cast<Clock::rep>(n) * kFrame; };
    Clock::time_point base = arrivals.front();
    for (std::size_t n = 0; n < arrivals.size(); ++n)
        base = std::min(base, arrivals[n] - slot(n));
    Pacing pacing;
    pacing.frames = arrivals.size();
    pacing.wallClockStep = wallClockLead() - leadBefore;
    for (std::size_t n = 0; n < arrivals.size(); ++n) {
        const auto late = arrivals[n] - (base + slot(n));
        pacing.worstLateMs =
            std::max(pacing.worstLateMs, std::chrono::duration<double, std::milli>(late).count());
        if (late >= kFrame)
            ++pacing.lateFrames;
    }
    return pacing;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "kexora-bench-sipaudio: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::vector<int> arguments = ParseBenchCommandLine(
        application, kDescription,
        {{"rounds", "Rounds of the processor time (default 3).", 3},
         {"message", "Seconds of the recorded message (default 60).", 60},
         {"minutes", "Minutes of the call whose pacing is measured (default 10).", 10}});
    const int rounds = arguments[0];
    const int messageSeconds = arguments[1];
    const int minutes = arguments[2];

    // Kept in memory, so that reading them costs the far ends little.
    QTemporaryDir sounds(QStringLiteral("/dev/shm/kexora-bench-sipaudio-XXXXXX"));
    const QString message = sounds.filePath("message.wav");
    const QString call = sounds.filePath("call.wav");
    if (!WriteToneFile(message, 440, messageSeconds * 1000) ||
        !WriteToneFile(call, 440, minutes * 60'000))
        return Fail("cannot write the sound files");
    const double loadBefore = LoadAverage();
    kx::test::CKamailio registrar;

    std::vector<double> sipPerMinute, virtualPerMinute, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::optional<Recorded> sip;
        std::optional<RecordedMessage> virt;
        // Alternated: the virtual line first in one round, last in the next.
        if (round % 2 == 0)
            virt = RecordMessageOverTheVirtualLine(KEXORA_LINE_PROGRAM, message);
        for (int attempt = 0; attempt <= kSteppedRoundRetries; ++attempt) {
            sip = overTheSipLine(registrar, message);
            if (!sip || std::abs(sip->wallClockStep) < kWallClockStepSeconds)
                break;
            std::printf("  round %d: the wall clock was set %+.1f s during the SIP call (%.1f s "
                        "recorded): baresip paces its sound by it, so the round runs again\n",
                        round + 1, sip->wallClockStep, sip->messageSeconds);
            if (attempt == kSteppedRoundRetries)
                return Fail("the wall clock was set during every SIP call of a round");
        }
        if (round % 2 == 1)
            virt = RecordMessageOverTheVirtualLine(KEXORA_LINE_PROGRAM, message);
        if (!sip || !virt)
            return Fail(!sip ? "no message over the SIP line" : "no message over the virtual line");
        if (sip->messageSeconds < messageSeconds - kShortRecordingSeconds) {
            std::fprintf(stderr,
                         "kexora-bench-sipaudio: round %d: the SIP call ended after %.1f s of the "
                         "%d s message, ended by %s\n",
                         round + 1, sip->messageSeconds, messageSeconds, qPrintable(sip->endedBy));
            return 1;
        }
        sipPerMinute.push_back(sip->perMinute());
        virtualPerMinute.push_back(virt->perMinute());
        ratios.push_back(sip->perMinute() / virt->perMinute());
        std::printf("  round %d: SIP line %.1f ms (%.1f s recorded), virtual line %.1f ms "
                    "(%.1f s recorded) per minute\n",
                    round + 1, sip->perMinute() * 1000, sip->messageSeconds,
                    virt->perMinute() * 1000, virt->messageSeconds);
    }
    const RoundFigures sip = FiguresOf(sipPerMinute);
    const RoundFigures virt = FiguresOf(virtualPerMinute);
    const RoundFigures ratio = FiguresOf(ratios);
    std::printf("processor time per minute of a recorded message, %d alternated rounds, "
                "min / median\n",
                rounds);
    std::printf("  SIP line:     %.1f / %.1f ms\n", sip.min * 1000, sip.median * 1000);
    std::printf("  virtual line: %.1f / %.1f ms\n", virt.min * 1000, virt.median * 1000);
    std::printf("  SIP / virtual: %.2f / %.2f times (goal: within 1.5)\n", ratio.min, ratio.median);

    const std::optional<Pacing> pacing = paceOfOneCall(registrar, call);
    if (!pacing)
        return Fail("the long call did not go through");
    std::printf("frame pacing over a call of %d minutes: %zu frames, worst %.2f ms after its "
                "slot, %zu frames %d ms or more late\n",
                minutes, pacing->frames, pacing->worstLateMs, pacing->lateFrames,
                kLineFrameMilliseconds);
    if (std::abs(pacing->wallClockStep) >= kWallClockStepSeconds)
        std::printf("  the wall clock was set %+.1f s during the call: baresip's sound ended that "
                    "much early or late\n",
                    pacing->wallClockStep);
    std::printf("load average (1 min): %.2f before, %.2f after\n", loadBefore, LoadAverage());
    return 0;
}
