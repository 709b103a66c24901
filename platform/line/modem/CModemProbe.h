// CModemProbe: which serial ports have a modem on them, found without blocking the caller.
//
// Every port is opened as the modem line opens it (CModemPort: a port another program holds is
// left alone), sent AT, and given kSilenceMs to answer OK; one that stays silent is no modem. A
// modem is then asked its identity (ATI, AT+GMM), each answer given as long. All ports are probed
// at once on the caller's event loop; finished() comes when the last is done, and each port is let
// go before that.
#pragma once

#include "platform/line/modem/CModemPort.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class CModemProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSilenceMs = 300;

    struct Found
    {
        QString m_strPort;  // as listed
        QString m_strModel; // the modem's own name for itself
    };

    // The serial ports of this computer: the stable names of /dev/serial/by-id first, then the
    // ttyACM*, ttyUSB* and ttyS* devices that no by-id name leads to.
    static QStringList SystemPorts();

    explicit CModemProbe(QObject* parent = nullptr);
    ~CModemProbe() override;

    // Probes the ports (lockDir empty: the system's); a probe under way is given up first.
    void start(const QStringList& ports, const QString& lockDir = {});
    bool isRunning() const { return !m_ports.empty(); }
    // The modems found by the last probe, in the order of the ports.
    const std::vector<Found>& found() const { return m_found; }

signals:
    void finished();

private:
    struct Port;
    void step(Port& port);
    void read(Port& port);
    void done(Port& port);

    std::vector<std::unique_ptr<Port>> m_ports;
    std::vector<Found> m_found;
    std::vector<QString> m_order;
};
