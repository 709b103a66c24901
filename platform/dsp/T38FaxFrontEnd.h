// T38FaxFrontEnd: a fax call's T.30 engine carried as T.38 IFP packets (spandsp's
// t38_terminal), as a SIP line does once the call has moved to `m=image ... udptl t38`.
//
// The packets the engine sends go to the sink given at construction, each with how many times
// to send it (spandsp repeats indicators and the ends of data): the copies are one packet, so
// they keep one sequence number. The far end's packets come in through receive(), with the
// sequence number the transport read; spandsp takes repeats and reports gaps. Nothing goes out
// on the audio; the line's samples only advance the engine's timers and the pacing of what it
// sends, so a packet leaves when a real fax machine would have sent its bits.
#pragma once

#include "platform/dsp/FaxFrontEnd.h"

#include <cstdint>
#include <functional>
#include <span>

struct t38_core_state_s;
struct t38_terminal_state_s;

namespace kx::dsp {

// The T.38 session's parameters as both ends agreed them (the SDP's T38 attributes).
struct T38Options
{
    enum class RateManagement
    {
        TransferredTcf, // the training check travels as data
        LocalTcf        // each gateway makes and checks it locally
    };

    int version = 0;
    int maxBitRate = 14400;
    RateManagement rateManagement = RateManagement::TransferredTcf;
    int maxBuffer = 1800;
    int maxDatagram = 512;

    bool operator==(const T38Options&) const = default;
};

class T38FaxFrontEnd : public FaxFrontEnd
{
public:
    using PacketSink = std::function<void(std::span<const std::uint8_t> ifp, int count)>;

    T38FaxFrontEnd(FaxRole role, const T38Options& options, PacketSink sink);
    ~T38FaxFrontEnd() override;

    t30_state_s* t30() override;
    // Advances the engine by in.size() samples of line time; `out` is silence.
    void process(std::span<const std::int16_t> in, std::span<std::int16_t> out) override;
    int modems() const override;

    // One IFP packet from the far end, with its sequence number.
    void receive(std::span<const std::uint8_t> ifp, std::uint16_t sequence);

private:
    static int onPacket(t38_core_state_s* core, void* user, const std::uint8_t* data, int length,
                        int count);

    T38Options m_options;
    PacketSink m_sink;
    t38_terminal_state_s* m_terminal;
};

} // namespace kx::dsp
