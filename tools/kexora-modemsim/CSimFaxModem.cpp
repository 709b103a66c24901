#include "tools/kexora-modemsim/CSimFaxModem.h"

#include "platform/dsp/LineAudio.h"
#include "tools/kexora-modemsim/SimLog.h"

#include <algorithm>
#include <spandsp.h>
// The interpreter's mode (command or data) is read from spandsp's own state.
#include <spandsp/expose.h>

CSimFaxModem::CSimFaxModem(ISimFaxHost& host, bool echo, bool verbose, bool quiet, bool offHook)
    : m_host(host)
{
    m_state = t31_init(nullptr, reinterpret_cast<at_tx_handler_t*>(&CSimFaxModem::onAtTx), this,
                       &CSimFaxModem::onModemControl, this, nullptr, nullptr);
    t31_set_transmit_on_idle(m_state, TRUE);
    if (SimLog::trace())
        span_log_set_level(t31_get_logging_state(m_state),
                           SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_PROTOCOL | SPAN_LOG_FLOW);
    // The voice side's settings carry over, as in one modem, and the class that brought the
    // modem here; spandsp's answer to them is not the computer's to see.
    const std::string settings = std::string("ATE") + (echo ? "1" : "0") + "V" +
                                 (verbose ? "1" : "0") + "Q" + (quiet ? "1" : "0") + "+FCLASS=1\r";
    m_swallow = true;
    t31_at_rx(m_state, settings.c_str(), static_cast<int>(settings.size()));
    m_swallow = false;
    if (offHook)
        at_set_at_rx_mode(&m_state->at_state, AT_MODE_OFFHOOK_COMMAND);
}

CSimFaxModem::~CSimFaxModem()
{
    t31_free(m_state);
}

bool CSimFaxModem::inCommandMode() const
{
    const int mode = m_state->at_state.at_rx_mode;
    return mode == AT_MODE_ONHOOK_COMMAND || mode == AT_MODE_OFFHOOK_COMMAND;
}

void CSimFaxModem::fromComputer(std::string_view bytes)
{
    t31_at_rx(m_state, bytes.data(), static_cast<int>(bytes.size()));
}

void CSimFaxModem::callEvent(int event)
{
    m_events.push_back(event);
}

void CSimFaxModem::produceAudio(std::span<std::int16_t> frame)
{
    while (!m_events.empty()) {
        const int event = m_events.front();
        m_events.pop_front();
        SimLog::line("fax: call event " + std::to_string(event));
        t31_call_event(m_state, event);
    }
    const int n = t31_tx(m_state, frame.data(), static_cast<int>(frame.size()));
    std::fill(frame.begin() + std::max(0, n), frame.end(), 0);
}

void CSimFaxModem::hearAudio(std::span<const std::int16_t> frame)
{
    // spandsp takes a writable buffer but does not change it.
    std::int16_t copy[kx::dsp::kFrameSamples];
    const int n = static_cast<int>(std::min<std::size_t>(frame.size(), std::size(copy)));
    std::copy_n(frame.begin(), n, copy);
    t31_rx(m_state, copy, n);
}

int CSimFaxModem::onAtTx(void*, void* user, const std::uint8_t* buf, std::size_t len)
{
    auto* self = static_cast<CSimFaxModem*>(user);
    if (!self->m_swallow)
        self->m_host.faxToComputer(std::string_view(reinterpret_cast<const char*>(buf), len));
    return static_cast<int>(len);
}

int CSimFaxModem::onModemControl(t31_state_s*, void* user, int op, const char* num)
{
    auto* self = static_cast<CSimFaxModem*>(user);
    switch (op) {
    case AT_MODEM_CONTROL_CALL:
        self->m_host.faxDial(num ? num : "");
        break;
    case AT_MODEM_CONTROL_ANSWER:
        self->m_host.faxAnswer();
        break;
    case AT_MODEM_CONTROL_HANGUP:
    case AT_MODEM_CONTROL_ONHOOK:
        self->m_host.faxHangUp();
        break;
    case AT_MODEM_CONTROL_CTS:
        // spandsp passes the flag as the pointer: clear means hold the computer back.
        self->m_host.faxHoldComputer(num == nullptr);
        break;
    default:
        break;
    }
    return 0;
}
