// DtmfGenerator: turns touch-tone digits into audio for the line.
//
// Owns one spandsp DTMF generator. The media framework queues the digits that the system dials
// (`GenerateDigits`, numeric pages) and takes their audio frame by frame; the far end uses it to
// send the caller's key presses. Each digit sounds for the on time, followed by the off time of
// silence.
#pragma once

#include "platform/base/Result.h"
#include "platform/dsp/DspError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

struct dtmf_tx_state_s;

namespace kx::dsp {

class DtmfGenerator
{
public:
    static constexpr int kDefaultOnMs = 80;
    static constexpr int kDefaultOffMs = 80;
    // The most digits spandsp holds queued at once.
    static constexpr std::size_t kMaxQueuedDigits = 128;

    explicit DtmfGenerator(int onMs = kDefaultOnMs, int offMs = kDefaultOffMs);
    ~DtmfGenerator();
    DtmfGenerator(DtmfGenerator&&) noexcept;
    DtmfGenerator& operator=(DtmfGenerator&&) noexcept;

    // True for the characters a touch-tone keypad sends: 0-9, *, #, A-D (either case).
    static bool isDigit(char c);

    // Queues digits after those still sounding. Nothing is queued when one of them is not a
    // digit, or when they do not all fit.
    [[nodiscard]] kx::Result<void, DspError> queue(std::string_view digits);

    // Writes the next samples of the queued digits; after the last digit the rest of `out` is
    // silence. Returns how many samples carried digit audio (tone or the gap after it).
    int generate(std::span<std::int16_t> out);

    // True when every queued digit has been sent with its trailing gap.
    bool idle() const { return m_idle; }

private:
    struct Free
    {
        void operator()(dtmf_tx_state_s* state) const;
    };
    std::unique_ptr<dtmf_tx_state_s, Free> m_state;
    bool m_idle = true;
};

} // namespace kx::dsp
