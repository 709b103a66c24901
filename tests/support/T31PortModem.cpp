// The modem's own state is open here, to free what spandsp's t31_free leaves.
#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include "tests/support/T31PortModem.h"

#include <algorithm>
#include <new>
#include <spandsp.h>
#include <utility>

namespace kx::test {

// Sets the modem up by its own AT line: feed() passes it in at once, the reply lands in m_toHost
// through onAtTx, and clearing that keeps it out of the first read().
T31PortModem::T31PortModem()
{
    m_state = t31_init(nullptr, &T31PortModem::onAtTx, this, &T31PortModem::onControl, this,
                       nullptr, nullptr);
    // Throwing here means the destructor, which dereferences m_state, does not run.
    if (!m_state)
        throw std::bad_alloc();
    t31_set_transmit_on_idle(m_state, TRUE);
    write("ATE0+FCLASS=1\r");
    feed();
    m_toHost.clear();
}

T31PortModem::~T31PortModem()
{
    // t31_init makes a receive queue that t31_free does not free.
    queue_free(m_state->rx_queue);
    m_state->rx_queue = nullptr;
    t31_free(m_state);
}

void T31PortModem::write(const QByteArray& bytes)
{
    m_fromHost += bytes;
}

QByteArray T31PortModem::read()
{
    return std::exchange(m_toHost, QByteArray());
}

void T31PortModem::step(const kx::dsp::Frame& in, kx::dsp::Frame& out)
{
    // The list is emptied before the loop, so an event that onControl queues meanwhile waits for
    // the next step instead of growing the vector being walked.
    for (const int event : std::exchange(m_events, {}))
        t31_call_event(m_state, event);
    kx::dsp::Frame copy = in;
    t31_rx(m_state, copy.data(), static_cast<int>(copy.size()));
    const int n = t31_tx(m_state, out.data(), static_cast<int>(out.size()));
    // With n at 100, samples from index 100 on become silence; the clamp keeps a negative or
    // oversized count inside the block.
    std::fill(out.begin() + std::clamp(n, 0, static_cast<int>(out.size())), out.end(),
              std::int16_t{0});
    feed();
}

void T31PortModem::feed()
{
    // t31_at_rx can change m_bHeld through onControl, so the hold is checked again before each
    // piece.
    while (!m_fromHost.isEmpty() && !m_bHeld) {
        // A command line goes whole.
        const qsizetype end = m_fromHost.indexOf('\r');
        // "ATE0+FCLASS=1\r" goes as 14 bytes; 150 bytes of page data go as 64, 64 and 22.
        const qsizetype n = m_fromHost.startsWith("AT") && end >= 0
                                ? end + 1
                                : std::min<qsizetype>(m_fromHost.size(), 64);
        const QByteArray piece = m_fromHost.left(n);
        m_fromHost.remove(0, n);
        t31_at_rx(m_state, piece.constData(), static_cast<int>(piece.size()));
        if (m_fromHost.startsWith("AT"))
            break; // the next command once this one is answered
    }
}

int T31PortModem::onAtTx(at_state_s* /*at*/, void* user, const std::uint8_t* buf, std::size_t len)
{
    static_cast<T31PortModem*>(user)->m_toHost +=
        QByteArray(reinterpret_cast<const char*>(buf), static_cast<qsizetype>(len));
    return static_cast<int>(len);
}

int T31PortModem::onControl(t31_state_s* /*modem*/, void* user, int op, const char* num)
{
    auto* self = static_cast<T31PortModem*>(user);
    if (op == AT_MODEM_CONTROL_CALL) {
        self->m_bDialled = true;
        self->m_events.push_back(AT_CALL_EVENT_CONNECTED);
    } else if (op == AT_MODEM_CONTROL_ANSWER) {
        self->m_events.push_back(AT_CALL_EVENT_ANSWERED);
    } else if (op == AT_MODEM_CONTROL_CTS) {
        // Here num is only a flag: null holds the computer's bytes back, non-null releases them.
        self->m_bHeld = num == nullptr;
    }
    return 0;
}

} // namespace kx::test
