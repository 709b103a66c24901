/*
 * Feeds line samples one at a time to spandsp's power meter, whose damped level carries over from
 * block to block.
 */
#include "platform/dsp/PowerMeter.h"

#include <spandsp.h>

namespace kx::dsp {

struct PowerMeter::State
{
    power_meter_t meter;
};

PowerMeter::PowerMeter(int dampingShift) : m_state(std::make_unique<State>())
{
    power_meter_init(&m_state->meter, dampingShift);
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
PowerMeter::~PowerMeter() = default;
PowerMeter::PowerMeter(PowerMeter&&) noexcept = default;
PowerMeter& PowerMeter::operator=(PowerMeter&&) noexcept = default;

void PowerMeter::process(std::span<const std::int16_t> samples)
{
    for (const std::int16_t sample : samples)
        power_meter_update(&m_state->meter, sample);
}

float PowerMeter::levelDbm0()
{
    return power_meter_current_dbm0(&m_state->meter);
}

} // namespace kx::dsp
