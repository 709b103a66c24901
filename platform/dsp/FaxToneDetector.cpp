/*
 * Runs spandsp's tone receiver over the line samples; its callback sets a flag while a block is
 * processed, and that flag becomes the block's result.
 */
#include "platform/dsp/FaxToneDetector.h"

#include <new>
#include <spandsp.h>

namespace kx::dsp {

FaxToneDetector::FaxToneDetector()
    : m_state(modem_connect_tones_rx_init(nullptr, MODEM_CONNECT_TONES_FAX_CNG, &onTone, this))
{
    if (!m_state)
        throw std::bad_alloc();
}

FaxToneDetector::~FaxToneDetector()
{
    modem_connect_tones_rx_free(m_state);
}

bool FaxToneDetector::process(std::span<const std::int16_t> samples)
{
    // Cleared first so that a detection in an earlier block is not reported again for this one.
    m_heard = false;
    modem_connect_tones_rx(m_state, samples.data(), static_cast<int>(samples.size()));
    return m_heard;
}

void FaxToneDetector::onTone(void* user, int tone, int /*level*/, int /*delay*/)
{
    if (tone == MODEM_CONNECT_TONES_FAX_CNG)
        static_cast<FaxToneDetector*>(user)->m_heard = true;
}

} // namespace kx::dsp
