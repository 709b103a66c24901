#include "platform/dsp/DtmfReceiver.h"

#include <new>
#include <spandsp.h>

namespace kx::dsp {

void DtmfReceiver::Free::operator()(dtmf_rx_state_s* state) const
{
    dtmf_rx_free(state);
}

DtmfReceiver::DtmfReceiver()
{
    reset();
}

DtmfReceiver::~DtmfReceiver() = default;
DtmfReceiver::DtmfReceiver(DtmfReceiver&&) noexcept = default;
DtmfReceiver& DtmfReceiver::operator=(DtmfReceiver&&) noexcept = default;

std::string DtmfReceiver::process(std::span<const std::int16_t> samples)
{
    dtmf_rx(m_state.get(), samples.data(), static_cast<int>(samples.size()));
    char digits[64];
    std::string result;
    for (;;) {
        const size_t n = dtmf_rx_get(m_state.get(), digits, sizeof digits);
        result.append(digits, n);
        if (n < sizeof digits)
            return result;
    }
}

bool DtmfReceiver::hearsTone() const
{
    // The digit being heard; else 'x' while one may be starting, or 0.
    const int status = dtmf_rx_status(m_state.get());
    return status != 0 && status != 'x';
}

void DtmfReceiver::reset()
{
    // A fresh receiver is the only way spandsp offers to drop a half-heard digit.
    m_state.reset(dtmf_rx_init(nullptr, nullptr, nullptr));
    if (!m_state)
        throw std::bad_alloc();
}

} // namespace kx::dsp
