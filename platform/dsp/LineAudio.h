// The audio format of the telephone line: 8 kHz, 16-bit linear PCM, mono, in 20 ms frames.
//
// Every signal-processing class in this folder takes and gives samples in this format. Time on the
// line is counted in samples (kSampleRate of them per second), never in wall-clock time, so that a
// call runs as fast as the far end sends its frames.
#pragma once

#include <array>
#include <cstdint>

namespace kx::dsp {

inline constexpr int kSampleRate = 8000;
inline constexpr int kFrameSamples = 160; // 20 ms
using Frame = std::array<std::int16_t, kFrameSamples>;

// Samples in a duration given in milliseconds.
constexpr int samplesForMs(int ms)
{
    return ms * (kSampleRate / 1000);
}

} // namespace kx::dsp
