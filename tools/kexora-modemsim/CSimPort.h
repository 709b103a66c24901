// CSimPort: one simulated modem as a device: its port, the modem behind it and its line.
//
// Plugging in makes a fresh pseudo-terminal and a modem in its power-on state on the line;
// unplugging takes both away, as pulling a USB modem does: the port's name vanishes, a client's
// reads fail, and a call the modem held is dropped (the other party hears it hang up). The
// handset beside the modem stays on the line either way, and so does the telephone set on the
// modem's own jacks (its local devices).
#pragma once

#include "tools/kexora-modemsim/CSimLocalSet.h"
#include "tools/kexora-modemsim/CSimPty.h"
#include "tools/kexora-modemsim/CSimVoiceModem.h"

#include <memory>
#include <string>

class CSimExchange;

class CSimPort
{
public:
    CSimPort(CSimExchange& exchange, int line, QString linkPath, const SimDialect& dialect,
             SimDuplex duplex);
    ~CSimPort();

    bool plug(QString& error);
    void unplug();
    bool plugged() const { return m_modem != nullptr; }
    void setHandset(bool offHook);
    // Lasts while the modem stays plugged in; a modem plugged in again works.
    void setFault(SimFault fault);
    CSimLocalSet& localSet() { return m_localSet; }

    // "plugged port=/dev/pts/3 line=connected ms=1520 class=8 mode=record ... handset=down"
    // (ms: line time in the line's state).
    std::string status() const;

private:
    CSimExchange& m_exchange;
    int m_line;
    const SimDialect& m_dialect;
    SimDuplex m_duplex;
    CSimPty m_pty;
    CSimLocalSet m_localSet;
    std::unique_ptr<CSimVoiceModem> m_modem;
};
