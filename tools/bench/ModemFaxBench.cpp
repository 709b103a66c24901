// kexora-bench-modemfax: the processor time of the system's end of a fax received over a Class 1
// modem, against spandsp's receiving fax terminal alone, per second of line time, in alternated
// rounds.
//
// Both rounds send the same letter pages from a bare spandsp fax terminal (offering what the
// system's terminals offer, error correction included) on 20 ms blocks of audio. In the
// baseline the receiver is BareFaxLoop's second terminal: spandsp's T.30 engine on its soft
// modems. In the system's round the receiver is the system's fax terminal on the Class 1 front
// end (FaxTerminal, CModemFaxFrontEnd) driving spandsp's T.31 modem on a pretend port through
// its AT commands; the modem's line side meets the sender. The modem does there what a modem's
// own processor does, so one end is set against one end as T.30 engine with its modems: the
// front end and the modem against the bare receiver; the front end's calls alone are printed
// beside it (what the computer pays when the modem is a device). Both ends against both adds
// the sender to either side. Every round's pages must arrive pel for pel.
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "platform/line/modem/CModemFaxFrontEnd.h"
#include "tests/support/FaxPages.h"
#include "tests/support/T31PortModem.h"
#include "tools/bench/BareFaxLoop.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <spandsp.h>
#include <vector>

namespace {

const char* const kDescription =
    R"(The processor time of the system's end receiving a fax over a Class 1 modem (its fax
terminal on the Class 1 front end, driving spandsp's T.31 modem through AT commands), against
spandsp's receiving fax terminal alone, per second of line time, both sent to by a bare spandsp
fax terminal with error correction, in alternated rounds (min / median of the rounds' ratios).)";

using kx::dsp::kFrameSamples;
constexpr int kMaxFrames = kx::dsp::kSampleRate / kFrameSamples * 7200;
constexpr int kAllModems = T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17;

struct SystemRun
{
    double senderSeconds = 0;
    double frontEndSeconds = 0; // the fax terminal and its Class 1 front end
    double modemSeconds = 0;    // the T.31 modem
    double lineSeconds = 0;
    bool errorCorrection = false;
};

std::optional<SystemRun> systemRound(const std::string& document, const std::string& into)
{
    fax_state_t* sender = NewBareFaxTerminal(true, "1");
    if (!sender)
        return std::nullopt;
    struct Ended
    {
        bool done = false;
        int code = T30_ERR_OK;
    } senderEnded;
    t30_set_tx_file(fax_get_t30_state(sender), document.c_str(), -1, -1);
    t30_set_phase_e_handler(
        fax_get_t30_state(sender),
        [](t30_state_t*, void* user, int code) {
            *static_cast<Ended*>(user) = {true, code};
        },
        &senderEnded);

    kx::test::T31PortModem modem;
    auto frontEnd = std::make_unique<CModemFaxFrontEnd>(
        kx::dsp::FaxRole::Answering, kAllModems, CModemFaxFrontEnd::Start::Command,
        [&modem](const QByteArray& bytes) { modem.write(bytes); });
    CModemFaxFrontEnd& port = *frontEnd;
    auto terminal = kx::dsp::FaxTerminal::createReceiver({kx::dsp::FaxRole::Answering, "2", ""},
                                                         into, {}, std::move(frontEnd));
    std::optional<SystemRun> result;
    if (terminal.ok()) {
        kx::dsp::FaxTerminal& receiver = *terminal.value();
        SystemRun run;
        kx::dsp::Frame toModem{}, toSender{}, silence{}, unused{};
        int frames = 0;
        for (; frames < kMaxFrames && !(senderEnded.done && receiver.finished()); ++frames) {
            const double start = ThreadProcessorSeconds();
            fax_rx(sender, toSender.data(), kFrameSamples);
            const int sent = fax_tx(sender, toModem.data(), kFrameSamples);
            std::fill(toModem.begin() + std::clamp(sent, 0, kFrameSamples), toModem.end(), 0);
            const double senderDone = ThreadProcessorSeconds();
            modem.step(toModem, toSender);
            const QByteArray said = modem.read();
            const double modemDone = ThreadProcessorSeconds();
            receiver.process(silence, unused);
            port.fromModem(said);
            const double frontEndDone = ThreadProcessorSeconds();
            run.senderSeconds += senderDone - start;
            run.modemSeconds += modemDone - senderDone;
            run.frontEndSeconds += frontEndDone - modemDone;
        }
        t30_stats_t stats;
        t30_get_transfer_statistics(port.t30(), &stats);
        run.errorCorrection = stats.error_correcting_mode != 0;
        run.lineSeconds = double(frames) * kFrameSamples / kx::dsp::kSampleRate;
        if (senderEnded.done && senderEnded.code == T30_ERR_OK &&
            receiver.outcome() == kx::dsp::FaxTerminal::Outcome::Done)
            result = run;
    }
    fax_free(sender);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto values = ParseBenchCommandLine(
        application, kDescription,
        {{"pages", "pages of the letter (default 20)", 20},
         {"rounds", "rounds (default 5)", 5},
         {"rows", "rows an inch: 98 standard, 196 fine (default 196)", kLetterRowsFine}});
    QTemporaryDir dir;
    const std::string document = dir.filePath("letter.tif").toStdString();
    const kx::FaxResolution resolution = LetterResolution(values[2]);
    if (!kx::test::writeLetterPages(QString::fromStdString(document), values[0], resolution))
        return 1;
    const std::string bareInto = dir.filePath("bare.tif").toStdString();
    const std::string systemInto = dir.filePath("system.tif").toStdString();
    std::vector<double> oneEnd, frontEndOnly, bothEnds;
    for (int round = 0; round < values[1]; ++round) {
        std::optional<BareFaxRun> bare;
        std::optional<SystemRun> system;
        RunAlternated(
            round, [&] { bare = RunBareFaxLoop(document, bareInto); },
            [&] { system = systemRound(document, systemInto); });
        if (!bare || !system) {
            std::fprintf(stderr, "kexora-bench-modemfax: a fax did not go through\n");
            return 1;
        }
        if (!kx::test::samePages(document, systemInto) ||
            !kx::test::samePages(document, bareInto)) {
            std::fprintf(stderr,
                         "kexora-bench-modemfax: the pages received differ from those sent\n");
            return 1;
        }
        const double barePerSecond = bare->receiverSeconds / bare->lineSeconds;
        const double endPerSecond =
            (system->frontEndSeconds + system->modemSeconds) / system->lineSeconds;
        const double frontEndPerSecond = system->frontEndSeconds / system->lineSeconds;
        const double bothPerSecond =
            (system->senderSeconds + system->frontEndSeconds + system->modemSeconds) /
            system->lineSeconds;
        oneEnd.push_back(endPerSecond / barePerSecond);
        frontEndOnly.push_back(frontEndPerSecond / barePerSecond);
        bothEnds.push_back(bothPerSecond / (bare->bothSeconds() / bare->lineSeconds));
        std::printf("round %d: line %.0f s / %.0f s (system / bare), %s; receiver %.4f s "
                    "(front end %.4f s, modem %.4f s) / %.4f s of processor: %.2fx, front end "
                    "alone %.2fx, both ends %.2fx\n",
                    round + 1, system->lineSeconds, bare->lineSeconds,
                    system->errorCorrection ? "ECM" : "no ECM",
                    system->frontEndSeconds + system->modemSeconds, system->frontEndSeconds,
                    system->modemSeconds, bare->receiverSeconds, oneEnd.back(), frontEndOnly.back(),
                    bothEnds.back());
        std::fflush(stdout);
    }
    const RoundFigures end = FiguresOf(oneEnd), front = FiguresOf(frontEndOnly),
                       both = FiguresOf(bothEnds);
    std::printf("per second of line time, %d pages (%s), against spandsp's bare terminals (load "
                "%.1f):\n"
                "  receiving end (front end and T.31 modem) / bare receiver: min %.2fx, median "
                "%.2fx\n"
                "  front end alone / bare receiver: min %.2fx, median %.2fx\n"
                "  both ends / bare loop: min %.2fx, median %.2fx\n",
                values[0], LetterResolutionName(resolution), LoadAverage(), end.min, end.median,
                front.min, front.median, both.min, both.median);
    return 0;
}
