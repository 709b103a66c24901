/*
 * Runs one spandsp fax terminal as the calling side. The constructor sets up its T.30 session and
 * the file to send; each process call then feeds it the audio heard before taking the audio it
 * answers with, until the phase E callback sets the finished flag.
 */
#include "tests/support/BareFaxSender.h"

#include <algorithm>
#include <spandsp.h>

namespace kx::test {

BareFaxSender::BareFaxSender(const std::string& path, int resolutions)
    : m_fax(fax_init(nullptr, TRUE))
{
    fax_set_transmit_on_idle(m_fax, TRUE);
    t30_state_t* t30 = fax_get_t30_state(m_fax);
    t30_set_tx_ident(t30, "bare");
    t30_set_supported_resolutions(t30, resolutions);
    t30_set_supported_compressions(t30, T30_SUPPORT_T4_1D_COMPRESSION |
                                            T30_SUPPORT_T4_2D_COMPRESSION |
                                            T30_SUPPORT_T6_COMPRESSION);
    t30_set_ecm_capability(t30, TRUE);
    t30_set_tx_file(t30, path.c_str(), -1, -1);
    // The callback writes through the address of m_bFinished, so the object must not move while
    // m_fax lives.
    t30_set_phase_e_handler(
        t30, [](t30_state_t*, void* user, int) { *static_cast<bool*>(user) = true; }, &m_bFinished);
}

BareFaxSender::~BareFaxSender()
{
    fax_free(m_fax);
}

void BareFaxSender::process(std::span<std::int16_t> in, std::span<std::int16_t> out)
{
    fax_rx(m_fax, in.data(), static_cast<int>(in.size()));
    const int n = fax_tx(m_fax, out.data(), static_cast<int>(out.size()));
    std::fill(out.begin() + std::max(n, 0), out.end(), std::int16_t{0});
}

} // namespace kx::test
