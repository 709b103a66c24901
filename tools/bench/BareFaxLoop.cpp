/*
 * Passes one fax between two spandsp terminals in memory, as fast as the processor allows, and
 * adds up the processor time of each end. Two audio frames, one for each direction, carry the line
 * from pass to pass. Each terminal reports its end through a phase E handler that fills in its
 * Ended record, and the loop runs until both have reported or the frame limit is reached.
 */
#include "tools/bench/BareFaxLoop.h"

#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "tools/bench/ProcessorTime.h"

#include <algorithm>
#include <cstdint>
#include <spandsp.h>

namespace {

using kx::dsp::kFrameSamples;
// At 20 ms a frame that is 50 frames a second, so 180,000 in all; it ends a call that never
// finishes.
constexpr int kMaxFrames = kx::dsp::kSampleRate / kFrameSamples * 3600; // an hour

using Audio = kx::dsp::Frame;

// What a terminal leaves unsaid of a frame is silence on the line.
void silenceAfter(Audio& frame, int produced)
{
    // The clamp keeps the start inside the frame whatever count is given: 0 clears all of it, a
    // full count nothing.
    std::fill(frame.begin() + std::clamp(produced, 0, kFrameSamples), frame.end(), 0);
}

struct Ended
{
    // The code starts as OK, so it means something only once this is true.
    bool done = false;
    int completionCode = T30_ERR_OK;
};

void onPhaseE(t30_state_t* /*t30*/, void* user, int completionCode)
{
    auto* ended = static_cast<Ended*>(user);
    ended->done = true;
    ended->completionCode = completionCode;
}

} // namespace

fax_state_t* NewBareFaxTerminal(bool calling, const char* ident)
{
    // A terminal of spandsp alone, offering what the system's own do.
    fax_state_t* fax = fax_init(nullptr, calling);
    if (!fax)
        return nullptr;
    fax_set_transmit_on_idle(fax, TRUE);
    t30_state_t* t30 = fax_get_t30_state(fax);
    t30_set_tx_ident(t30, ident);
    kx::dsp::FaxTerminal::offerCapabilities(t30);
    return fax;
}

std::optional<BareFaxRun> RunBareFaxLoop(const std::string& document, const std::string& received)
{
    fax_state_t* sender = NewBareFaxTerminal(true, "1");
    fax_state_t* receiver = NewBareFaxTerminal(false, "2");
    Ended senderEnded, receiverEnded;
    std::optional<BareFaxRun> result;
    if (sender && receiver) {
        // The two -1 set no first or last page, so the whole document is sent.
        t30_set_tx_file(fax_get_t30_state(sender), document.c_str(), -1, -1);
        t30_set_rx_file(fax_get_t30_state(receiver), received.c_str(), -1);
        t30_set_phase_e_handler(fax_get_t30_state(sender), &onPhaseE, &senderEnded);
        t30_set_phase_e_handler(fax_get_t30_state(receiver), &onPhaseE, &receiverEnded);

        BareFaxRun run;
        Audio toReceiver{}, toSender{};
        int frames = 0;
        for (; frames < kMaxFrames && !(senderEnded.done && receiverEnded.done); ++frames) {
            const double start = ThreadProcessorSeconds();
            // The sender hears what the receiver produced in the previous pass, silence in the
            // first one, while the receiver hears the sender's frame within the same pass.
            fax_rx(sender, toSender.data(), kFrameSamples);
            silenceAfter(toReceiver, fax_tx(sender, toReceiver.data(), kFrameSamples));
            const double senderDone = ThreadProcessorSeconds();
            fax_rx(receiver, toReceiver.data(), kFrameSamples);
            silenceAfter(toSender, fax_tx(receiver, toSender.data(), kFrameSamples));
            run.receiverSeconds += ThreadProcessorSeconds() - senderDone;
            run.senderSeconds += senderDone - start;
        }
        t30_stats_t stats;
        t30_get_transfer_statistics(fax_get_t30_state(receiver), &stats);
        run.pages = stats.pages_rx;
        run.lineSeconds = double(frames) * kFrameSamples / kx::dsp::kSampleRate;
        // Success is judged at the receiving end, and a call that ended well without a page does
        // not count.
        if (receiverEnded.done && receiverEnded.completionCode == T30_ERR_OK && run.pages > 0)
            result = run;
    }
    // Either terminal may be missing if its creation failed, so each is freed on its own.
    if (sender)
        fax_free(sender);
    if (receiver)
        fax_free(receiver);
    return result;
}
