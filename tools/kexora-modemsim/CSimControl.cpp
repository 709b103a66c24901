/*
 * Turns text commands from a local socket into calls on the simulated ports and the exchange.
 * onConnection() cuts the incoming bytes into lines and writes back the one-line answer of
 * execute(), which finds the port through findPort() and then acts by verb. Commands run one after
 * another in the thread that delivers the socket's signals, and execute() can also be called
 * directly, without a socket.
 */
#include "tools/kexora-modemsim/CSimControl.h"

#include "tools/kexora-modemsim/CSimExchange.h"
#include "tools/kexora-modemsim/CSimPort.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

CSimControl::CSimControl(CSimExchange& exchange, std::vector<CSimPort*> ports, QObject* parent)
    : QObject(parent), m_exchange(exchange), m_ports(std::move(ports)),
      m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &CSimControl::onConnection);
}

bool CSimControl::listen(const QString& path, QString& error)
{
    // A socket file left by an earlier run would make listen() fail with the address in use. The
    // access option has to be set before listen(), as it applies when the socket is created.
    QFile::remove(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        error = path + ": " + m_server->errorString();
        return false;
    }
    return true;
}

void CSimControl::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One readyRead can bring several commands or part of one. An incomplete line stays in
            // the socket's buffer: after "busy a o" nothing runs until "n" and the line feed
            // arrive.
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                socket->write(execute(line).toUtf8() + '\n');
            }
        });
    }
}

int CSimControl::findPort(const QString& name) const
{
    // With two ports, "b" or "B" gives 1, while "c" or a single digit falls through to the
    // exchange's lookup. Either way the index serves both m_ports and the exchange's lines, so the
    // two must be in the same order.
    if (name.size() == 1 && name[0].toLower() >= 'a' &&
        name[0].toLower().unicode() < 'a' + m_ports.size())
        return name[0].toLower().unicode() - 'a';
    return m_exchange.findLine(name.toStdString());
}

QString CSimControl::execute(const QString& line)
{
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("ERROR empty command");
    const QString verb = words[0].toLower();
    if (verb == "quit") {
        // The answer is written after directly connected handlers return, so a handler must not
        // destroy this object on the spot.
        emit quitRequested();
        return QStringLiteral("OK");
    }
    if (words.size() < 2)
        return QStringLiteral("ERROR %1 needs a port").arg(verb);
    const int index = findPort(words[1]);
    if (index < 0 || index >= static_cast<int>(m_ports.size()))
        return QStringLiteral("ERROR no port %1").arg(words[1]);
    CSimPort& port = *m_ports[static_cast<std::size_t>(index)];
    // Lower case is for matching keywords; file names, numbers and names are taken from words,
    // which keeps their case.
    const QString arg = words.size() > 2 ? words[2].toLower() : QString();
    const auto onOff = [&](auto apply) {
        if (arg != "on" && arg != "off")
            return QStringLiteral("ERROR %1 takes on or off").arg(verb);
        apply(arg == "on");
        return QStringLiteral("OK");
    };
    if (verb == "status")
        return "OK " + QString::fromStdString(port.status());
    if (verb == "unplug") {
        port.unplug();
        return QStringLiteral("OK");
    }
    if (verb == "plug") {
        QString error;
        return port.plug(error) ? QStringLiteral("OK") : "ERROR " + error;
    }
    if (verb == "handset") {
        // Exactly four words are needed, so a file name containing a space ends in the error
        // below.
        if ((arg == "speak" || arg == "listen") && words.size() == 4) {
            QString error;
            const bool opened = arg == "speak" ? port.localSet().speak(words[3], error)
                                               : port.localSet().listen(words[3], error);
            return opened ? QStringLiteral("OK") : "ERROR " + error;
        }
        if (arg != "up" && arg != "down")
            return QStringLiteral("ERROR handset takes up, down, speak FILE or listen FILE");
        port.setHandset(arg == "up");
        return QStringLiteral("OK");
    }
    if (verb == "fault") {
        static const std::pair<const char*, SimFault> kFaults[] = {
            {"none", SimFault::None}, {"silent", SimFault::Silent}, {"garbage", SimFault::Garbage}};
        for (const auto& [name, fault] : kFaults) {
            if (arg == name) {
                port.setFault(fault);
                return QStringLiteral("OK");
            }
        }
        return QStringLiteral("ERROR fault takes none, silent or garbage");
    }
    if (verb == "busy")
        return onOff([&](bool on) { m_exchange.setEngaged(index, on); });
    // The exchange stores the opposite sense: "on" sets missing to false.
    if (verb == "dialtone")
        return onOff([&](bool on) { m_exchange.setDialToneMissing(index, !on); });
    if (verb == "callerid") {
        if (words.size() < 3)
            return QStringLiteral("ERROR callerid needs a number or a kind");
        SimCallerId id;
        if (arg == "private")
            id.kind = SimCallerId::Kind::Private;
        else if (arg == "unavailable")
            id.kind = SimCallerId::Kind::OutOfArea;
        else if (arg == "none")
            id.kind = SimCallerId::Kind::None;
        else if (arg == "caller")
            id.kind = SimCallerId::Kind::Caller;
        else {
            // Any other word counts as a number. The name is joined from the remaining words with
            // single spaces, so "callerid a 555 MAIN   DESK" gives the name "MAIN DESK"; without
            // further words it is empty.
            id.kind = SimCallerId::Kind::Given;
            id.number = words[2].toStdString();
            id.name = words.mid(3).join(' ').toStdString();
        }
        m_exchange.setCallerId(index, id);
        return QStringLiteral("OK");
    }
    return QStringLiteral("ERROR unknown command %1").arg(verb);
}
