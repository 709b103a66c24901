/*
 * Adds up the lengths of successive quiet blocks and reports once when the sum reaches the limit
 * in force; a loud block clears the sum.
 */
#include "platform/dsp/SilenceDetector.h"

namespace kx::dsp {

SilenceDetector::SilenceDetector(float thresholdDbm0, std::int64_t silentSamples,
                                 std::int64_t leadingSamples)
    : m_meter(5), m_thresholdDbm0(thresholdDbm0), m_silentLimit(silentSamples),
      m_leadingLimit(leadingSamples > 0 ? leadingSamples : silentSamples)
{
}

bool SilenceDetector::process(std::span<const std::int16_t> samples)
{
    m_meter.process(samples);
    if (m_meter.levelDbm0() >= m_thresholdDbm0) {
        m_heardSound = true;
        m_silentRun = 0;
        m_reported = false;
        return false;
    }
    m_silentRun += static_cast<std::int64_t>(samples.size());
    const std::int64_t limit = m_heardSound ? m_silentLimit : m_leadingLimit;
    // Whole blocks are counted, so a limit of 400 with blocks of 160 reports at 480. A zero
    // silentSamples disables reports even when a leading limit is set.
    if (m_silentLimit == 0 || m_reported || m_silentRun < limit)
        return false;
    m_reported = true;
    return true;
}

} // namespace kx::dsp
