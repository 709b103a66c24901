// PowerMeter: the running signal level of the line audio, in dBm0.
//
// Wraps spandsp's power meter (a damped mean-square level). SilenceDetector uses it to tell
// speech from silence during a recording; tests use it to check that audio got through.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace kx::dsp {

class PowerMeter
{
public:
    // The damping shift sets how fast the reading follows the signal: 2^shift samples.
    explicit PowerMeter(int dampingShift = 6);
    ~PowerMeter();
    PowerMeter(PowerMeter&&) noexcept;
    PowerMeter& operator=(PowerMeter&&) noexcept;

    void process(std::span<const std::int16_t> samples);

    // The level now, in dBm0 (about -96 for digital silence, +3 for a full-scale sine).
    float levelDbm0();

private:
    struct State; // spandsp's power_meter_t, which cannot be declared ahead
    std::unique_ptr<State> m_state;
};

} // namespace kx::dsp
