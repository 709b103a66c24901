// FaxFrontEnd: what carries one fax call's T.30 engine to the far end.
//
// A fax call runs one spandsp T.30 engine (t30_state_t), and exactly one front end gives it its
// signals: soft modems on the line's audio (AudioFaxFrontEnd), T.38 packets on a SIP line
// (T38FaxFrontEnd), or a fax modem's own modulation. The front end owns the spandsp state the
// engine lives in; FaxTerminal sets the engine up (station id, document, capabilities) and reads
// what it reports, whichever front end carries it. Time is the line's: every block of samples
// the line hands the terminal advances the front end's timers by as many samples, also where the
// fax itself does not travel as sound. spandsp calls back into a front end, so it is neither
// copied nor moved.
#pragma once

#include <cstdint>
#include <span>

struct t30_state_s;

namespace kx::dsp {

// The calling party sends CNG and waits for the answerer's CED; either may send or receive.
enum class FaxRole
{
    Calling,
    Answering
};

class FaxFrontEnd
{
public:
    virtual ~FaxFrontEnd() = default;
    FaxFrontEnd(const FaxFrontEnd&) = delete;
    FaxFrontEnd& operator=(const FaxFrontEnd&) = delete;

    FaxRole role() const { return m_role; }
    // The call's T.30 engine; lives as long as the front end.
    virtual t30_state_s* t30() = 0;
    // One block of line time: the far end's samples in, the terminal's own out (silence where
    // the front end does not speak on the audio). `in` and `out` may differ in size.
    virtual void process(std::span<const std::int16_t> in, std::span<std::int16_t> out) = 0;
    // The modems the engine may offer over this front end (spandsp's T30_SUPPORT_ modem bits):
    // V.27ter, V.29 and V.17 unless the carrier is slower.
    virtual int modems() const;
    // Whether the engine may offer error correction (ECM) over this front end.
    virtual bool errorCorrection() const { return true; }

protected:
    explicit FaxFrontEnd(FaxRole role) : m_role(role) {}

private:
    FaxRole m_role;
};

} // namespace kx::dsp
