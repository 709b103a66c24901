#include "platform/dsp/AudioFaxFrontEnd.h"

#include <algorithm>
#include <new>
#include <spandsp.h>

namespace kx::dsp {

AudioFaxFrontEnd::AudioFaxFrontEnd(FaxRole role)
    : FaxFrontEnd(role), m_fax(fax_init(nullptr, role == FaxRole::Calling))
{
    if (!m_fax)
        throw std::bad_alloc();
    // Keep sending silence between the fax signals, so that every frame gets an answer.
    fax_set_transmit_on_idle(m_fax, TRUE);
}

AudioFaxFrontEnd::~AudioFaxFrontEnd()
{
    fax_free(m_fax);
}

t30_state_s* AudioFaxFrontEnd::t30()
{
    return fax_get_t30_state(m_fax);
}

void AudioFaxFrontEnd::process(std::span<const std::int16_t> in, std::span<std::int16_t> out)
{
    // fax_rx takes a mutable buffer although it only reads it.
    std::int16_t buffer[256];
    for (size_t done = 0; done < in.size();) {
        const size_t n = std::min(in.size() - done, std::size(buffer));
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(done), n, buffer);
        fax_rx(m_fax, buffer, static_cast<int>(n));
        done += n;
    }
    const int produced = fax_tx(m_fax, out.data(), static_cast<int>(out.size()));
    std::fill(out.begin() + std::max(produced, 0), out.end(), std::int16_t{0});
}

} // namespace kx::dsp
