// CModemLineKind: the voice modems as a kind of line: one CModemLine for each modem of the user
// hive, beside the SIP accounts, one key each under ModemsKey() named after the modem's line:
// Port (the device path, a /dev/serial/by-id name where there is one), Speed (missing: 115200),
// Init (the user's own commands after the reset), Country (T.35 code in hexadecimal for AT+GCI;
// empty: as the modem is).
//
// Beside them, every port of the computer that has a modem on it (CModemProbe, run once as the
// kind is made, without blocking) is a line named after the modem's model, with the default
// settings; a modem found after the lines were made has them made again.
//
// What a modem's set-up finds wrong (a port another program holds, one the user may not open, a
// modem that does not answer or has no voice mode) goes to the error log with the cause and the
// remedy, once each time the modem's state changes.
#pragma once

#include "platform/line/CLineKind.h"
#include "platform/line/modem/CModemLine.h"
#include "platform/line/modem/CModemProbe.h"
#include "platform/registry/CRegistry.h"

#include <QPointer>
#include <vector>

class CModemLineKind : public CLineKind
{
public:
    // ports: the serial ports to look for modems on (normally CModemProbe::SystemPorts()).
    CModemLineKind(Host& host, CErrorLog& errorLog, const QStringList& ports,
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
    void OnProbed();

    QString m_strLockDir;
    CModemProbe m_probe;
    bool m_bMade = false;
    std::vector<QString> m_madePorts; // the found modems' ports the last makeLines used
    std::vector<QPointer<CModemLine>> m_lines;
};
