/*
 * Runs T.38 faxes packet by packet in simulated time and measures the processor time of the
 * receiving end. Packets that an end sends gather in a T38Wire and fall due at its next tick.
 * RunAgainstBareT38Sender owns the loop and a spandsp sender, and reaches the receiver only
 * through the functions of the T38Receiver. RunBareT38Receiver fits a spandsp receiver into those
 * functions and runs the same loop.
 */
#include "tools/bench/BareT38Loop.h"

#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "tools/bench/ProcessorTime.h"

#include <spandsp.h>
#include <utility>

namespace {

// Two hours on the line: 50 ticks a second at 20 ms each, 360,000 in all.
constexpr int kMaxTicks = kx::dsp::kSampleRate / kx::dsp::kFrameSamples * 7200;

int onBarePacket(t38_core_state_t* /*core*/, void* user, const std::uint8_t* data, int length,
                 int count)
{
    auto* wire = static_cast<T38Wire*>(user);
    // Repeated copies share one sequence number, which moves on once per packet. With next at 5
    // and a count of 3, three packets numbered 5 are queued and next becomes 6.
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

// The terminal keeps the address of `out` for its packet handler, so the wire has to outlive it.
t38_terminal_state_t* bareTerminal(bool calling, T38Wire& out, const char* ident)
{
    t38_terminal_state_t* terminal = t38_terminal_init(nullptr, calling, &onBarePacket, &out);
    if (terminal) {
        t30_set_tx_ident(t38_terminal_get_t30_state(terminal), ident);
        kx::dsp::FaxTerminal::offerCapabilities(t38_terminal_get_t30_state(terminal));
    }
    return terminal;
}

void deliver(t38_terminal_state_t* terminal, const std::vector<T38Packet>& packets)
{
    for (const T38Packet& packet : packets)
        (void)t38_core_rx_ifp_packet(t38_terminal_get_t38_core_state(terminal), packet.bytes.data(),
                                     int(packet.bytes.size()), packet.sequence);
}

} // namespace

void T38Wire::tick()
{
    // Replaces the packets of the last tick and leaves `sent` empty for new ones, so what is due
    // has to be delivered before the next tick.
    due = std::exchange(sent, {});
}

std::optional<T38ReceiverRun> RunAgainstBareT38Sender(const std::string& document,
                                                      const T38Receiver& receiver)
{
    T38Wire toReceiver;
    t38_terminal_state_t* sender = bareTerminal(true, toReceiver, "1");
    if (!sender)
        return std::nullopt;
    Ended senderEnded;
    t30_set_tx_file(t38_terminal_get_t30_state(sender), document.c_str(), -1, -1);
    t30_set_phase_e_handler(t38_terminal_get_t30_state(sender), &onPhaseE, &senderEnded);
    T38ReceiverRun run;
    bool received = false;
    int ticks = 0;
    for (; ticks < kMaxTicks && !(senderEnded.done && received); ++ticks) {
        // Both wires tick before either end runs, so a packet sent during this pass arrives in the
        // next one at the earliest.
        toReceiver.tick();
        receiver.toSender.tick();
        deliver(sender, receiver.toSender.due);
        t38_terminal_send_timeout(sender, kx::dsp::kFrameSamples);
        // Handing over the packets stays outside the timed part, as does after() below; only
        // receive() and tick() are measured.
        receiver.carry(toReceiver.due);
        const double start = ThreadProcessorSeconds();
        receiver.receive();
        // Holds just the latest answer, so a receiver that is done must go on returning true until
        // the sender has ended too.
        received = receiver.tick();
        run.receiverSeconds += ThreadProcessorSeconds() - start;
        receiver.after();
    }
    t38_terminal_free(sender);
    if (!received || senderEnded.code != T30_ERR_OK)
        return std::nullopt;
    run.lineSeconds = double(ticks) * kx::dsp::kFrameSamples / kx::dsp::kSampleRate;
    return run;
}

std::optional<T38ReceiverRun> RunBareT38Receiver(const std::string& document,
                                                 const std::string& into)
{
    T38Wire toSender;
    t38_terminal_state_t* receiver = bareTerminal(false, toSender, "2");
    if (!receiver)
        return std::nullopt;
    Ended ended;
    t30_set_rx_file(t38_terminal_get_t30_state(receiver), into.c_str(), -1);
    t30_set_phase_e_handler(t38_terminal_get_t30_state(receiver), &onPhaseE, &ended);
    // Holds the packets between carry and receive, so that copying them is not timed but spandsp's
    // handling of them is.
    std::vector<T38Packet> arrived;
    auto run = RunAgainstBareT38Sender(
        document, {toSender, [&](const std::vector<T38Packet>& due) { arrived = due; },
                   [&] { deliver(receiver, arrived); },
                   [&] {
                       t38_terminal_send_timeout(receiver, kx::dsp::kFrameSamples);
                       return ended.done;
                   },
                   [] {}});
    t38_terminal_free(receiver);
    // The run is already empty if the sender failed or the receiver never finished; this adds the
    // receiver's own completion code.
    return ended.code == T30_ERR_OK ? run : std::nullopt;
}
