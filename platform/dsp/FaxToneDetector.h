// FaxToneDetector: hears the calling tone (CNG, 1100 Hz bursts) of a fax machine that calls.
//
// Owns one spandsp modem-connect-tone receiver set for CNG. The media framework feeds it the
// incoming frames of a voice call and posts a fax-tone event when it reports a detection. The
// spandsp receiver reports through a callback that holds this object, so it cannot be copied or
// moved.
#pragma once

#include <cstdint>
#include <span>

struct modem_connect_tones_rx_state_s;

namespace kx::dsp {

class FaxToneDetector
{
public:
    FaxToneDetector();
    ~FaxToneDetector();
    FaxToneDetector(const FaxToneDetector&) = delete;
    FaxToneDetector& operator=(const FaxToneDetector&) = delete;

    // Feeds samples; true when a calling tone was recognised in them. A tone that keeps
    // sounding is reported once per burst.
    bool process(std::span<const std::int16_t> samples);

private:
    static void onTone(void* user, int tone, int level, int delay);

    modem_connect_tones_rx_state_s* m_state;
    bool m_heard = false;
};

} // namespace kx::dsp
