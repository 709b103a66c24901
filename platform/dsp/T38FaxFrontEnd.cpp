/*
 * Joins spandsp's T.38 terminal to a packet transport. Outgoing packets pass from the terminal
 * through onPacket to the sink, and incoming ones enter the terminal's T.38 core through receive.
 * Time comes from process alone: the length of each input block advances the terminal, and the
 * sample values are not read.
 */
#include "platform/dsp/T38FaxFrontEnd.h"

#include <algorithm>
#include <new>
#include <spandsp.h>
#include <utility>

namespace kx::dsp {

// The sink is initialised before the terminal, which is given this object as its callback's user
// pointer.
T38FaxFrontEnd::T38FaxFrontEnd(FaxRole role, const T38Options& options, PacketSink sink)
    : FaxFrontEnd(role), m_options(options), m_sink(std::move(sink)),
      m_terminal(t38_terminal_init(nullptr, role == FaxRole::Calling, &onPacket, this))
{
    if (!m_terminal)
        throw std::bad_alloc();
    t38_core_state_t* core = t38_terminal_get_t38_core_state(m_terminal);
    t38_set_t38_version(core, m_options.version);
    t38_set_fastest_image_data_rate(core, m_options.maxBitRate);
    t38_set_data_rate_management_method(core, m_options.rateManagement ==
                                                      T38Options::RateManagement::LocalTcf
                                                  ? T38_DATA_RATE_MANAGEMENT_LOCAL_TCF
                                                  : T38_DATA_RATE_MANAGEMENT_TRANSFERRED_TCF);
    t38_set_max_buffer_size(core, m_options.maxBuffer);
    t38_set_max_datagram_size(core, m_options.maxDatagram);
}

T38FaxFrontEnd::~T38FaxFrontEnd()
{
    // With the sink emptied, onPacket drops whatever might still be sent while the terminal is
    // freed.
    m_sink = {};
    t38_terminal_free(m_terminal);
}

t30_state_s* T38FaxFrontEnd::t30()
{
    return t38_terminal_get_t30_state(m_terminal);
}

void T38FaxFrontEnd::process(std::span<const std::int16_t> in, std::span<std::int16_t> out)
{
    // A block of 160 samples moves the terminal on by 20 ms, so an empty block moves it by
    // nothing.
    t38_terminal_send_timeout(m_terminal, static_cast<int>(in.size()));
    std::fill(out.begin(), out.end(), std::int16_t{0});
}

int T38FaxFrontEnd::modems() const
{
    // The far end's gateway modulates no faster than the bit rate both ends agreed.
    if (m_options.maxBitRate >= 14400)
        return FaxFrontEnd::modems();
    // For example, 9600 allows V.27ter and V.29, while 4800 leaves V.27ter alone.
    if (m_options.maxBitRate >= 7200)
        return T30_SUPPORT_V27TER | T30_SUPPORT_V29;
    return T30_SUPPORT_V27TER;
}

void T38FaxFrontEnd::receive(std::span<const std::uint8_t> ifp, std::uint16_t sequence)
{
    (void)t38_core_rx_ifp_packet(t38_terminal_get_t38_core_state(m_terminal), ifp.data(),
                                 static_cast<int>(ifp.size()), sequence);
}

int T38FaxFrontEnd::onPacket(t38_core_state_s* /*core*/, void* user, const std::uint8_t* data,
                             int length, int count)
{
    auto* self = static_cast<T38FaxFrontEnd*>(user);
    // A count below one is raised to one, so the sink is never asked to send a packet zero times.
    if (self->m_sink && length > 0)
        self->m_sink(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)),
                     std::max(count, 1));
    return 0;
}

} // namespace kx::dsp
