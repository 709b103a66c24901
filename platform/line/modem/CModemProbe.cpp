/*
 * Lists the serial ports and asks many of them at once whether a modem answers, driven by
 * notifiers and timers instead of waiting. start() opens the ports and sends each its first
 * command; from then on read() or the port's timer moves it through its stages by way of step(),
 * and done() ends it. A port shares nothing with the others but the list of results, and the last
 * one to end sorts that list and has finished() emitted from the event loop.
 */
#include "platform/line/modem/CModemProbe.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct CModemProbe::Port
{
    QString m_strPath;
    CModemPort m_port;
    // Declared after m_port and so destroyed before it: the notifier must not outlive the
    // descriptor it watches.
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    QTimer m_timer;
    // done() sets this to -1, and any value below 0 counts as ended when it checks whether all
    // ports are through.
    int m_nStage = 0; // 0 AT, 1 ATI, 2 AT+GMM, 3 done
    QByteArray m_text;
    QStringList m_lines;
    QString m_strIdentity;
    QString m_strModel;
    bool m_bModem = false;
};

namespace {

const char* commandOf(int stage)
{
    return stage == 0 ? "AT" : stage == 1 ? "ATI" : "AT+GMM";
}

} // namespace

QStringList CModemProbe::SystemPorts()
{
    QStringList ports;
    QStringList targets;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // The links lead to device nodes, which Qt lists only with QDir::System. The link itself goes
    // into the result, while its target is kept to recognise the same device under its /dev name.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        ports.append(link.absoluteFilePath());
        targets.append(link.canonicalFilePath());
    }
    // /dev holds hundreds of entries: it is read once, by name, and only the names of a serial
    // port's kind are looked at further.
    std::vector<std::string> names;
    if (DIR* dev = ::opendir("/dev")) {
        while (const dirent* entry = ::readdir(dev))
            names.emplace_back(entry->d_name);
        ::closedir(dev);
    }
    // readdir gives no useful order. The sort is by character, so ttyS10 comes before ttyS2.
    std::sort(names.begin(), names.end());
    for (const std::string_view prefix : {"ttyACM", "ttyUSB", "ttyS"})
        for (const std::string& name : names) {
            if (!name.starts_with(prefix))
                continue;
            const std::string path = "/dev/" + name;
            struct stat status = {};
            // Only character devices that can be looked up count; a plain file with a fitting name
            // is passed over.
            if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
                continue;
            const QString port = QString::fromStdString(path);
            // If a by-id link leads to /dev/ttyACM0, that device is in the list already and would
            // otherwise be probed twice.
            if (targets.isEmpty() || !targets.contains(QFileInfo(port).canonicalFilePath()))
                ports.append(port);
        }
    return ports;
}

CModemProbe::CModemProbe(QObject* parent) : QObject(parent) {}

CModemProbe::~CModemProbe() = default;

void CModemProbe::start(const QStringList& ports, const QString& lockDir)
{
    // Destroying the old ports stops their timers and notifiers and closes them, which also
    // removes their locks, so the same ports can be opened again below.
    m_ports.clear();
    m_found.clear();
    m_order.clear();
    for (const QString& path : ports) {
        m_order.push_back(path);
        auto port = std::make_unique<Port>();
        port->m_strPath = path;
        // A port another program holds, or one that cannot be opened, is no modem of ours.
        if (!port->m_port.open(path, 115200, lockDir))
            continue;
        // The lambdas keep this plain pointer. It stays good when m_ports grows, because the
        // vector moves the unique_ptr and not the Port it owns.
        Port* p = port.get();
        p->m_pNotifier = std::make_unique<QSocketNotifier>(p->m_port.fd(), QSocketNotifier::Read);
        connect(p->m_pNotifier.get(), &QSocketNotifier::activated, this, [this, p] { read(*p); });
        p->m_timer.setSingleShot(true);
        connect(&p->m_timer, &QTimer::timeout, this, [this, p] {
            // Silent at the first command: no modem. Silent later: a modem that does not say.
            if (p->m_nStage == 0)
                return done(*p);
            ++p->m_nStage;
            step(*p);
        });
        m_ports.push_back(std::move(port));
        step(*p);
    }
    // With no port to wait for, the signal still comes from the event loop and not from inside
    // start(), so the caller sees the same order either way.
    if (m_ports.empty())
        QTimer::singleShot(0, this, [this] { emit finished(); });
}

// Sends the command of the current stage and starts its time limit. Text of the previous answer is
// cleared first, or an ATI line could be taken for the model. A write that fails or is cut short
// ends the port, but a modem that has already answered AT is still reported.
void CModemProbe::step(Port& port)
{
    if (port.m_nStage > 2)
        return done(port);
    port.m_lines.clear();
    port.m_text.clear();
    const QByteArray command = QByteArray(commandOf(port.m_nStage)) + "\r";
    if (::write(port.m_port.fd(), command.constData(), command.size()) != command.size())
        return done(port);
    // The timer is not restarted by incoming text, so the limit covers the whole answer up to OK
    // or ERROR.
    port.m_timer.start(kSilenceMs);
}

// Collects bytes into lines and acts on the final OK or ERROR. An answer may arrive over several
// calls, so the unfinished line stays in m_text and the finished ones in m_lines.
void CModemProbe::read(Port& port)
{
    char buffer[512];
    const ssize_t n = ::read(port.m_port.fd(), buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0)
        return done(port);
    for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (c != '\r' && c != '\n') {
            // A device that sends without line ends cannot make the buffer grow: past 256
            // characters the rest of the line is dropped.
            if (port.m_text.size() < 256)
                port.m_text.append(c);
            continue;
        }
        const QString line = QString::fromLatin1(port.m_text).trimmed();
        port.m_text.clear();
        // CR LF gives an empty second line, and a modem with echo on sends the command back;
        // neither is part of the answer.
        if (line.isEmpty() || line.toLatin1() == commandOf(port.m_nStage))
            continue;
        if (line != u"OK" && line != u"ERROR") {
            port.m_lines.append(line);
            continue;
        }
        port.m_timer.stop();
        if (port.m_nStage == 0 && line == u"OK")
            port.m_bModem = true;
        else if (port.m_nStage == 1 && line == u"OK" && !port.m_lines.isEmpty())
            port.m_strIdentity = port.m_lines.first();
        else if (port.m_nStage == 2 && line == u"OK" && !port.m_lines.isEmpty())
            port.m_strModel = port.m_lines.first();
        // ERROR to plain AT ends the port as no modem. ERROR to ATI or AT+GMM only leaves that
        // name empty, and the next stage follows.
        if (port.m_nStage == 0 && !port.m_bModem)
            return done(port);
        ++port.m_nStage;
        // step() has cleared the text or ended the port, so the bytes left in the buffer are
        // dropped.
        return step(port);
    }
}

void CModemProbe::done(Port& port)
{
    port.m_timer.stop();
    // done() may run inside the notifier's own signal: it goes once the signal has returned.
    if (port.m_pNotifier) {
        // It is disabled before the port closes, so that it does not go on watching a closed
        // descriptor until it is deleted.
        port.m_pNotifier->setEnabled(false);
        port.m_pNotifier.release()->deleteLater();
    }
    port.m_port.close();
    if (port.m_bModem) {
        // The AT+GMM answer is preferred, then the first line of ATI, then the file name of the
        // port, so the model is not left empty for a modem that names nothing.
        const QString model = !port.m_strModel.isEmpty() ? port.m_strModel
                              : !port.m_strIdentity.isEmpty()
                                  ? port.m_strIdentity
                                  : QFileInfo(port.m_strPath).fileName();
        m_found.push_back({port.m_strPath, model});
        port.m_bModem = false;
    }
    port.m_nStage = -1;
    const bool all =
        std::all_of(m_ports.begin(), m_ports.end(), [](const auto& p) { return p->m_nStage < 0; });
    if (!all)
        return;
    // In the order of the ports, whatever order they answered in.
    std::sort(m_found.begin(), m_found.end(), [this](const Found& a, const Found& b) {
        return std::find(m_order.begin(), m_order.end(), a.m_strPort) <
               std::find(m_order.begin(), m_order.end(), b.m_strPort);
    });
    // The ports are let go after this returns: the notifiers may be running now.
    QTimer::singleShot(0, this, [this] {
        m_ports.clear();
        emit finished();
    });
}
