// CSimControl: the control socket through which tests (or a person) act on the simulated line.
//
// A Unix-domain socket; each line written to it is one command and gets one line back, "OK ..."
// or "ERROR ...". A port is named by its letter (a, b) or its line's number:
//   status PORT                  the port, its line's state, the modem's class and mode
//   unplug PORT / plug PORT      the modem vanishes from its port, and comes back
//   handset PORT up|down         the telephone beside the modem
//   callerid PORT NUMBER [NAME]  the caller ID the exchange sends to PORT's incoming calls
//   callerid PORT private|unavailable|none|caller
//   fault PORT none|silent|garbage  the modem stops answering, or answers noise, until unplugged
//   busy PORT on|off             the line is engaged to whoever calls it
//   dialtone PORT on|off         the exchange gives the line dial tone (on) or none
//   quit                         ends the simulator
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class CSimExchange;
class CSimPort;
class QLocalServer;

class CSimControl : public QObject
{
    Q_OBJECT
public:
    CSimControl(CSimExchange& exchange, std::vector<CSimPort*> ports, QObject* parent = nullptr);

    bool listen(const QString& path, QString& error);
    // One command line; the answer without its line end.
    QString execute(const QString& line);

signals:
    void quitRequested();

private:
    void onConnection();
    int findPort(const QString& name) const;

    CSimExchange& m_exchange;
    std::vector<CSimPort*> m_ports;
    QLocalServer* m_server;
};
