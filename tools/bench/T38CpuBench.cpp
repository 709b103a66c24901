// kexora-bench-t38: the processor time of the system's end of a T.38 fax reception, against
// spandsp's receiving t38_terminal alone, per second of line time, in alternated rounds.
//
// Both rounds send the same letter pages from a bare spandsp t38_terminal (offering what the
// system's terminals offer) and join the two ends in memory, each 20 ms tick delivering what the
// other sent in the tick before. In the baseline the receiver is a second bare t38_terminal fed
// the packets as they are. In the system's round the receiver is the system's own: its fax
// terminal on the T.38 front end (FaxTerminal, T38FaxFrontEnd), its packets in and out as UDPTL
// datagrams with redundancy (CUdptl), as the SIP line carries them. One end is set against one
// end: only the receiving side's calls are timed, on the thread's processor clock. Every round's
// pages must arrive pel for pel.
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "platform/dsp/T38FaxFrontEnd.h"
#include "platform/line/sip/CUdptl.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/BareT38Loop.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <spandsp.h>
#include <vector>

namespace {

const char* const kDescription =
    R"(The processor time of the system's end receiving a fax over T.38 (its fax terminal on the
T.38 front end, with UDPTL both ways), against spandsp's receiving t38_terminal alone, per second
of line time, both fed by a bare sending t38_terminal in memory, in alternated rounds (min /
median of the rounds' ratios).)";

std::optional<T38ReceiverRun> systemRound(const std::string& document, const std::string& into)
{
    T38Wire toSender;
    // The far end's UDPTL, outside the timed calls.
    CUdptl farEndEncoder(CUdptl::ErrorCorrection::Redundancy, 512);
    CUdptl farEndDecoder(CUdptl::ErrorCorrection::Redundancy, 512);
    // The system's, inside them.
    CUdptl decoder(CUdptl::ErrorCorrection::Redundancy, 512);
    CUdptl encoder(CUdptl::ErrorCorrection::Redundancy, 512);
    std::vector<std::vector<std::uint8_t>> arrived, sent;
    auto frontEnd = std::make_unique<kx::dsp::T38FaxFrontEnd>(
        kx::dsp::FaxRole::Answering, kx::dsp::T38Options{},
        [&](std::span<const std::uint8_t> ifp, int count) {
            const auto datagram = encoder.encode(ifp);
            for (int copy = 0; copy < count; ++copy)
                sent.push_back(datagram);
        });
    kx::dsp::T38FaxFrontEnd& packets = *frontEnd;
    auto terminal = kx::dsp::FaxTerminal::createReceiver({kx::dsp::FaxRole::Answering, "2", ""},
                                                         into, {}, std::move(frontEnd));
    if (!terminal.ok())
        return std::nullopt;
    kx::dsp::Frame silence{}, out{};
    auto run = RunAgainstBareT38Sender(
        document,
        {toSender,
         [&](const std::vector<T38Packet>& due) {
             // Copies of a packet (one sequence number) are copies of one datagram.
             arrived.clear();
             std::optional<std::uint16_t> last;
             for (const T38Packet& packet : due) {
                 if (last != packet.sequence)
                     arrived.push_back(farEndEncoder.encode(packet.bytes));
                 else
                     arrived.push_back(arrived.back());
                 last = packet.sequence;
             }
         },
         [&] {
             for (const auto& datagram : arrived)
                 if (auto decoded = decoder.decode(datagram))
                     for (const auto& packet : *decoded)
                         packets.receive(packet.m_ifp, packet.m_nSequence);
         },
         [&] {
             terminal.value()->process(silence, out);
             return terminal.value()->finished();
         },
         [&] {
             for (const auto& datagram : std::exchange(sent, {}))
                 if (auto decoded = farEndDecoder.decode(datagram))
                     for (auto& packet : *decoded)
                         toSender.sent.push_back({std::move(packet.m_ifp), packet.m_nSequence});
         }});
    if (!run || terminal.value()->outcome() != kx::dsp::FaxTerminal::Outcome::Done)
        return std::nullopt;
    return run;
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
    std::vector<double> ratios;
    for (int round = 0; round < values[1]; ++round) {
        std::optional<T38ReceiverRun> bare, system;
        RunAlternated(
            round, [&] { bare = RunBareT38Receiver(document, bareInto); },
            [&] { system = systemRound(document, systemInto); });
        if (!bare || !system) {
            std::fprintf(stderr, "kexora-bench-t38: a fax did not go through\n");
            return 1;
        }
        if (!kx::test::samePages(document, systemInto) ||
            !kx::test::samePages(document, bareInto)) {
            std::fprintf(stderr, "kexora-bench-t38: the pages received differ from those sent\n");
            return 1;
        }
        const double barePerSecond = bare->receiverSeconds / bare->lineSeconds;
        const double systemPerSecond = system->receiverSeconds / system->lineSeconds;
        std::printf("round %d: line %.0f s / %.0f s, receiver %.4f s / %.4f s of processor "
                    "(system / bare), %.2fx\n",
                    round + 1, system->lineSeconds, bare->lineSeconds, system->receiverSeconds,
                    bare->receiverSeconds, systemPerSecond / barePerSecond);
        ratios.push_back(systemPerSecond / barePerSecond);
    }
    const RoundFigures figures = FiguresOf(ratios);
    std::printf("%d pages (%s), system's receiving end against spandsp's, per second of line "
                "time: min %.2fx, median %.2fx (load %.1f)\n",
                values[0], LetterResolutionName(resolution), figures.min, figures.median,
                LoadAverage());
    return 0;
}
