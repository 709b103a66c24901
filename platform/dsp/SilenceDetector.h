// SilenceDetector: decides when the far end has been silent for long enough.
//
// Measures each block with a PowerMeter; a block whose level stays below the threshold counts as
// silent. The time limit is in samples, so detection follows the line's pace, not the clock.
// Before the first sound a separate (usually longer) limit applies, so that a caller who starts
// to speak a moment after the beep is not cut off. The media framework's recorder owns one.
#pragma once

#include "platform/dsp/PowerMeter.h"

#include <cstdint>
#include <span>

namespace kx::dsp {

class SilenceDetector
{
public:
    // thresholdDbm0: blocks quieter than this are silent. silentSamples: silence after sound
    // that counts (0: never). leadingSamples: silence before any sound that counts (0: the same
    // as silentSamples).
    SilenceDetector(float thresholdDbm0, std::int64_t silentSamples, std::int64_t leadingSamples);

    // Feeds samples; true once, on the block where the silence reaches its limit. Sound starts
    // the count again.
    bool process(std::span<const std::int16_t> samples);

    bool heardSound() const { return m_heardSound; }
    // The samples of silence since the last sound (or since the start).
    std::int64_t silentRun() const { return m_silentRun; }

private:
    PowerMeter m_meter;
    float m_thresholdDbm0;
    std::int64_t m_silentLimit;
    std::int64_t m_leadingLimit;
    std::int64_t m_silentRun = 0;
    bool m_heardSound = false;
    bool m_reported = false;
};

} // namespace kx::dsp
