/*
 * Joins a pseudo-terminal, a voice modem and an exchange line into one device that can be plugged
 * in and out repeatedly. The modem object exists only while plugged in, whereas hook and line
 * state live in the exchange and outlast it. The exchange must outlive this object, because the
 * destructor unplugs.
 */
#include "tools/kexora-modemsim/CSimPort.h"

#include "tools/kexora-modemsim/CSimExchange.h"
#include "tools/kexora-modemsim/SimLog.h"

CSimPort::CSimPort(CSimExchange& exchange, int line, QString linkPath, const SimDialect& dialect,
                   SimDuplex duplex)
    : m_exchange(exchange), m_line(line), m_dialect(dialect), m_duplex(duplex),
      m_pty(std::move(linkPath))
{
}

CSimPort::~CSimPort()
{
    unplug();
}

bool CSimPort::plug(QString& error)
{
    if (m_modem)
        return true;
    // Opened before the modem is made, so a failure leaves the exchange untouched and plug() can
    // be tried again.
    if (!m_pty.open(error))
        return false;
    m_modem = std::make_unique<CSimVoiceModem>(m_exchange, m_line, m_pty, m_localSet, m_dialect,
                                               m_duplex);
    m_exchange.setTerminal(m_line, m_modem.get());
    SimLog::line("port " + m_pty.linkPath().toStdString() + " -> " +
                 m_pty.slavePath().toStdString() + " for " + m_exchange.number(m_line));
    return true;
}

void CSimPort::unplug()
{
    if (!m_modem)
        return;
    // The order matters: the exchange hangs up and forgets the modem while it still exists, and
    // the modem goes before the pty it was given by reference.
    m_exchange.setTerminal(m_line, nullptr);
    m_modem.reset();
    m_pty.close();
    SimLog::line("port for " + m_exchange.number(m_line) + " unplugged");
}

void CSimPort::setHandset(bool offHook)
{
    // Repeating the current position does nothing, so the modem hears of real changes only, and
    // after the exchange has taken them in.
    if (m_exchange.handsetOffHook(m_line) == offHook)
        return;
    m_exchange.setHandsetOffHook(m_line, offHook);
    if (m_modem)
        m_modem->handsetChanged(offHook);
}

void CSimPort::setFault(SimFault fault)
{
    if (m_modem)
        m_modem->setFault(fault);
}

std::string CSimPort::status() const
{
    std::string text = plugged() ? "plugged port=" + m_pty.slavePath().toStdString() : "unplugged";
    text +=
        " line=" + m_exchange.state(m_line) + " ms=" + std::to_string(m_exchange.stateMs(m_line));
    if (m_modem)
        text += " " + m_modem->status();
    text += std::string(" handset=") + (m_exchange.handsetOffHook(m_line) ? "up" : "down");
    return text;
}
