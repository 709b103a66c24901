// CModemLineKind: the voice modems as a kind of line: one CModemLine for each modem of the user
// hive, beside the SIP accounts, one key each under ModemsKey() named after the modem's line:
// Port (the device path, a /dev/serial/by-id name where there is one), Speed (missing: 115200),
// Init (the user's own commands after the reset), Country (T.35 code in hexadecimal for AT+GCI;
// empty: as the modem is).
//
// Beside them, every port of the computer that has a modem on it is a line named after the
// modem's model, with the default settings. The ports are probed (CModemProbe, without blocking)
// as the kind is made, and each port that comes later (CModemPortWatcher: a modem plugged in) as
// it comes; the port of a stored modem is its line's alone and never probed. A modem found, or a
// found one whose port went, has the lines made again; a stored modem whose port went stays a
// line, which tells that its port is not there and takes the port again when it comes back.
//
// What a modem's set-up finds wrong (a port another program holds, one the user may not open, a
// modem that does not answer or has no voice mode) goes to the error log with the cause and the
// remedy, once each time the modem's state changes.
#pragma once

#include "platform/line/CLineKind.h"
#include "platform/line/modem/CModemLine.h"
#include "platform/line/modem/CModemPortWatcher.h"
#include "platform/line/modem/CModemProbe.h"
#include "platform/registry/CRegistry.h"

#include <QPointer>
#include <vector>

class CModemLineKind : public CLineKind
{
public:
    // ports: the serial ports to look for modems on (normally CModemPortWatcher::System()).
    CModemLineKind(Host& host, CErrorLog& errorLog, std::unique_ptr<CModemPortWatcher> ports,
                   const QString& lockDir = {});
    ~CModemLineKind() override;

    static std::string ModemsKey();

    std::vector<std::unique_ptr<CLineDevice>> makeLines() override;

    // The modems as stored, in the order they were made, then those found on the ports.
    std::vector<ModemSettings> Load() const;
    // Stores a new or changed modem; the lines are made again with it (now or after the call).
    [[nodiscard]] kx::Result<bool, kx::RegistryError> Save(const ModemSettings& modem);
    // The running line of that modem; null while it is not made.
    CModemLine* FindLine(const std::string& strLineName) const;

    // The sentence the error log and the wizard show for a modem's trouble.
    static std::string TroubleText(const CModemLine& line);

private:
    void OnPortsChanged();
    void ProbeWaiting();
    void OnProbed();
    // The lines are made again where the modems found are not those the lines were made with.
    void RemakeIfChanged();

    QString m_strLockDir;
    std::unique_ptr<CModemPortWatcher> m_pPorts;
    CModemProbe m_probe;
    bool m_bProbing = false;
    QStringList m_known;                     // the ports there were when last looked
    QStringList m_waiting;                   // ports that came and wait for a probe
    std::vector<CModemProbe::Found> m_found; // in the order of m_known
    bool m_bMade = false;
    std::vector<QString> m_madePorts; // the found modems' ports the last makeLines used
    std::vector<QPointer<CModemLine>> m_lines;
};
