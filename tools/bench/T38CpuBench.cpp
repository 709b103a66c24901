// kexora-bench-t38: the processor time of the system's end of a T.38 fax reception, against
// spandsp's receiving t38_terminal alone, per second of line time, in alternated rounds.
//
// Both rounds send the same letter pages from a bare spandsp t38_terminal (offering what the
// system's terminals offer) and join the two ends in memory, each 20 ms tick delivering what the
// other sent in the tick before. In the baseline the receiver is a second bare t38_terminal fed
// the packets as they are. In the system's round the receiver is the system's own: its fax
// terminal on the T.38 front end (FaxTerminal, T38FaxFrontEnd), its packets in and out as UDPTL
// datagrams with redundancy (CUdptl), as the SIP line carries them. One end is set against one
// end: only the receiving side's calls are timed, on the thread's processor clock.
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "platform/dsp/T38FaxFrontEnd.h"
#include "platform/line/sip/CUdptl.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <optional>
#include <spandsp.h>
#include <vector>

namespace {

const char* const kDescription =
    R"(The processor time of the system's end receiving a fax over T.38 (its fax terminal on the
T.38 front end, with UDPTL both ways), against spandsp's receiving t38_terminal alone, per second
of line time, both fed by a bare sending t38_terminal in memory, in alternated rounds (min /
median of the rounds' ratios).)";

constexpr int kMaxTicks = kx::dsp::kSampleRate / kx::dsp::kFrameSamples * 7200;

double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Packet
{
    std::vector<std::uint8_t> bytes;
    std::uint16_t sequence;
};

// One direction of the joined ends: packets sent in a tick are heard in the next.
struct Wire
{
    std::vector<Packet> sent, due;
    std::uint16_t next = 0;
    void tick() { due = std::exchange(sent, {}); }
};

int onBarePacket(t38_core_state_t* /*core*/, void* user, const std::uint8_t* data, int length,
                 int count)
{
    auto* wire = static_cast<Wire*>(user);
    for (int copy = 0; copy < count; ++copy)
        wire->sent.push_back({{data, data + length}, wire->next});
    ++wire->next;
    return 0;
}

struct Ended
{
    bool done = false;
    int code = T30_ERR_OK;
};

void onPhaseE(t30_state_t* /*t30*/, void* user, int code)
{
    *static_cast<Ended*>(user) = {true, code};
}

t38_terminal_state_t* bareTerminal(bool calling, Wire& out, const char* ident)
{
    t38_terminal_state_t* terminal = t38_terminal_init(nullptr, calling, &onBarePacket, &out);
    if (terminal) {
        t30_set_tx_ident(t38_terminal_get_t30_state(terminal), ident);
        kx::dsp::FaxTerminal::offerCapabilities(t38_terminal_get_t30_state(terminal));
    }
    return terminal;
}

struct Run
{
    double receiverSeconds = 0;
    double lineSeconds = 0;
};

// The bare sender against a receiver. Each tick the far end's side of the wire (carry: what the
// sender sent, as the receiver takes it; after: what the receiver sent, as the sender takes it)
// is done apart, and only the receiver's own calls are timed (receive, then tick, which says
// whether the receiver is done).
template <typename Carry, typename Receive, typename Tick, typename After>
std::optional<Run> runAgainstBareSender(const std::string& document, Wire& toSender, Carry carry,
                                        Receive receive, Tick tick, After after)
{
    Wire toReceiver;
    t38_terminal_state_t* sender = bareTerminal(true, toReceiver, "1");
    if (!sender)
        return std::nullopt;
    Ended senderEnded;
    t30_set_tx_file(t38_terminal_get_t30_state(sender), document.c_str(), -1, -1);
    t30_set_phase_e_handler(t38_terminal_get_t30_state(sender), &onPhaseE, &senderEnded);
    Run run;
    bool received = false;
    int ticks = 0;
    for (; ticks < kMaxTicks && !(senderEnded.done && received); ++ticks) {
        toReceiver.tick();
        toSender.tick();
        for (const Packet& packet : toSender.due)
            (void)t38_core_rx_ifp_packet(t38_terminal_get_t38_core_state(sender),
                                         packet.bytes.data(), int(packet.bytes.size()),
                                         packet.sequence);
        t38_terminal_send_timeout(sender, kx::dsp::kFrameSamples);
        carry(toReceiver.due);
        const double start = threadSeconds();
        receive();
        received = tick();
        run.receiverSeconds += threadSeconds() - start;
        after();
    }
    t38_terminal_free(sender);
    if (!received || senderEnded.code != T30_ERR_OK)
        return std::nullopt;
    run.lineSeconds = double(ticks) * kx::dsp::kFrameSamples / kx::dsp::kSampleRate;
    return run;
}

std::optional<Run> bareRound(const std::string& document, const std::string& into)
{
    Wire toSender;
    t38_terminal_state_t* receiver = bareTerminal(false, toSender, "2");
    if (!receiver)
        return std::nullopt;
    Ended ended;
    t30_set_rx_file(t38_terminal_get_t30_state(receiver), into.c_str(), -1);
    t30_set_phase_e_handler(t38_terminal_get_t30_state(receiver), &onPhaseE, &ended);
    std::vector<Packet> arrived;
    auto run = runAgainstBareSender(
        document, toSender, [&](const std::vector<Packet>& due) { arrived = due; },
        [&] {
            for (const Packet& packet : arrived)
                (void)t38_core_rx_ifp_packet(t38_terminal_get_t38_core_state(receiver),
                                             packet.bytes.data(), int(packet.bytes.size()),
                                             packet.sequence);
        },
        [&] {
            t38_terminal_send_timeout(receiver, kx::dsp::kFrameSamples);
            return ended.done;
        },
        [] {});
    t38_terminal_free(receiver);
    return ended.code == T30_ERR_OK ? run : std::nullopt;
}

std::optional<Run> systemRound(const std::string& document, const std::string& into)
{
    Wire toSender;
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
    auto run = runAgainstBareSender(
        document, toSender,
        [&](const std::vector<Packet>& due) {
            // Copies of a packet (one sequence number) are copies of one datagram.
            arrived.clear();
            std::optional<std::uint16_t> last;
            for (const Packet& packet : due) {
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
        });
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
        {{"pages", "pages of the letter (default 20)", 20}, {"rounds", "rounds (default 5)", 5}});
    QTemporaryDir dir;
    const std::string document = dir.filePath("letter.tif").toStdString();
    if (!WriteLetterPages(QString::fromStdString(document), values[0]))
        return 1;
    std::vector<double> ratios;
    for (int round = 0; round < values[1]; ++round) {
        const auto bare = bareRound(document, dir.filePath("bare.tif").toStdString());
        const auto system = systemRound(document, dir.filePath("system.tif").toStdString());
        if (!bare || !system) {
            std::fprintf(stderr, "kexora-bench-t38: a fax did not go through\n");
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
    std::printf("system's receiving end against spandsp's, per second of line time: min %.2fx, "
                "median %.2fx (load %.1f)\n",
                figures.min, figures.median, LoadAverage());
    return 0;
}
