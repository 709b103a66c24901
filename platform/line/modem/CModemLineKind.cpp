/*
 * Merges the modems stored in the user's hive with those a probe finds on the serial ports, and
 * turns the merged list into line devices for the host. A port goes from m_waiting through the
 * probe into m_found; Load adds the found modems to the stored ones, and makeLines builds the
 * lines from that list. A port change or a finished probe ends in RemakeIfChanged, which asks for
 * new lines once m_found differs from m_madePorts. Until the first makeLines, stored modems' ports
 * are probed like the others; after it they are left out.
 */
#include "platform/line/modem/CModemLineKind.h"

#include "platform/kxhelp/kxhelp.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

std::string keyOf(const QString& lineName)
{
    // A '\' would make the name a path of keys.
    QString name = lineName;
    // Load takes the key's name as the line's name, so a line saved as "a\b" comes back as "a_b".
    name.replace(u'\\', u'_');
    return CModemLineKind::ModemsKey() + "\\" + name.toStdString();
}

} // namespace

CModemLineKind::CModemLineKind(Host& host, CErrorLog& errorLog,
                               std::unique_ptr<CModemPortWatcher> ports, const QString& lockDir)
    : CLineKind(host, errorLog), m_strLockDir(lockDir), m_pPorts(std::move(ports))
{
    // Both signals are connected before the first probe starts, and their senders are members, so
    // the captured this outlives them.
    QObject::connect(&m_probe, &CModemProbe::finished, [this] { OnProbed(); });
    QObject::connect(m_pPorts.get(), &CModemPortWatcher::portsChanged,
                     [this] { OnPortsChanged(); });
    m_known = m_pPorts->ports();
    m_waiting = m_known;
    ProbeWaiting();
}

// With A and B known and B and C there now, C joins m_waiting, A leaves m_found, and m_known
// becomes B and C. The comparison needs the old m_known, so it is replaced last.
void CModemLineKind::OnPortsChanged()
{
    const QStringList now = m_pPorts->ports();
    for (const QString& port : now)
        if (!m_known.contains(port) && !m_waiting.contains(port))
            m_waiting.append(port);
    m_waiting.removeIf([&](const QString& port) { return !now.contains(port); });
    std::erase_if(m_found,
                  [&](const CModemProbe::Found& found) { return !now.contains(found.m_strPort); });
    m_known = now;
    ProbeWaiting();
    RemakeIfChanged();
}

void CModemLineKind::ProbeWaiting()
{
    // One probe runs at a time: ports that come meanwhile stay in m_waiting until OnProbed calls
    // here again.
    if (m_bProbing || m_waiting.isEmpty())
        return;
    // Once the lines are made, a stored modem's port is its line's: a probe would take it over.
    const std::vector<ModemSettings> modems = m_bMade ? Load() : std::vector<ModemSettings>();
    QStringList ports;
    for (const QString& port : std::exchange(m_waiting, {})) {
        // A by-id link and the device it points to are the same port, hence the canonical paths.
        // The path is empty for a port that is not there, and must not count as a match.
        const QString canonical = QFileInfo(port).canonicalFilePath();
        const bool stored = std::any_of(modems.begin(), modems.end(), [&](const auto& modem) {
            return modem.m_strPort == port ||
                   (!canonical.isEmpty() &&
                    QFileInfo(modem.m_strPort).canonicalFilePath() == canonical);
        });
        if (!stored)
            ports.append(port);
    }
    if (ports.isEmpty())
        return;
    // Set before the start, so that a finish reported from within start() would not be
    // overwritten.
    m_bProbing = true;
    m_probe.start(ports, m_strLockDir);
}

void CModemLineKind::OnProbed()
{
    m_bProbing = false;
    // A port may have gone while it was probed; its modem is dropped here.
    for (const CModemProbe::Found& modem : m_probe.found())
        if (m_known.contains(modem.m_strPort))
            m_found.push_back(modem);
    // Keeps m_found in port order whichever probe came first: RemakeIfChanged compares the order
    // too, and Load numbers modems of the same model by it.
    std::sort(m_found.begin(), m_found.end(), [this](const auto& a, const auto& b) {
        return m_known.indexOf(a.m_strPort) < m_known.indexOf(b.m_strPort);
    });
    ProbeWaiting();
    RemakeIfChanged();
}

// m_madePorts changes only in makeLines, so while a remake is still to come, a further call asks
// for it again.
void CModemLineKind::RemakeIfChanged()
{
    std::vector<QString> found;
    for (const CModemProbe::Found& modem : m_found)
        found.push_back(modem.m_strPort);
    // Lines not made yet take the modems when they are; the same modems need nothing new.
    if (m_bMade && found != m_madePorts)
        (void)host().RemakeLines();
}

CModemLineKind::~CModemLineKind() = default;

std::string CModemLineKind::ModemsKey()
{
    return kxhelpGetProductKey() + "\\Modems";
}

std::vector<ModemSettings> CModemLineKind::Load() const
{
    std::vector<ModemSettings> modems;
    auto hive = kx::CRegistry::open(kx::Hive::User);
    // A hive that does not open gives no names, so the loop below, which uses hive.value(), does
    // not run and the found modems are still returned.
    auto names =
        hive ? hive.value()->subKeys(ModemsKey())
             : kx::Result<std::vector<std::string>, kx::RegistryError>(kx::fail(hive.error()));
    for (const std::string& name : names ? names.value() : std::vector<std::string>()) {
        const std::string key = ModemsKey() + "\\" + name;
        auto text = [&](const char* value) {
            auto read = hive.value()->getString(key, value);
            return read ? QString::fromStdString(read.value()) : QString();
        };
        ModemSettings modem;
        modem.m_strLineName = QString::fromStdString(name);
        modem.m_strPort = text("Port");
        auto speed = hive.value()->getDWord(key, "Speed");
        // A missing speed and a stored 0 both give 115200.
        modem.m_nSpeed = speed && speed.value() ? static_cast<int>(speed.value()) : 115200;
        modem.m_strInit = text("Init");
        modem.m_strCountry = text("Country");
        modem.m_strLockDir = m_strLockDir;
        if (!modem.m_strPort.isEmpty())
            modems.push_back(std::move(modem));
    }
    // The modems found on the ports that no stored one names, each by its model.
    const auto same = [](const QString& a, const QString& b) {
        const QString canonicalA = QFileInfo(a).canonicalFilePath();
        return a == b || (!canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath());
    };
    for (const CModemProbe::Found& found : m_found) {
        if (std::any_of(modems.begin(), modems.end(),
                        [&](const ModemSettings& m) { return same(m.m_strPort, found.m_strPort); }))
            continue;
        ModemSettings modem;
        modem.m_strLineName = found.m_strModel;
        // Names must differ beyond case, since FindLine ignores it and returns the first match.
        // With a line "X1" stored, two found modems of model "x1" become "x1 2" and "x1 3".
        for (int n = 2; std::any_of(modems.begin(), modems.end(),
                                    [&](const ModemSettings& m) {
                                        return m.m_strLineName.compare(modem.m_strLineName,
                                                                       Qt::CaseInsensitive) == 0;
                                    });
             ++n)
            modem.m_strLineName = found.m_strModel + u' ' + QString::number(n);
        modem.m_strPort = found.m_strPort;
        modem.m_strLockDir = m_strLockDir;
        modems.push_back(std::move(modem));
    }
    return modems;
}

kx::Result<bool, kx::RegistryError> CModemLineKind::Save(const ModemSettings& modem)
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return kx::fail(hive.error());
    // The name decides the key, so saving under a stored name replaces that modem's values.
    const std::string key = keyOf(modem.m_strLineName);
    {
        // The block ends the batch before RemakeLines, which may lead to Load reading the same
        // keys. Only the commit's error is returned.
        kx::CRegistry::Batch batch(*hive.value());
        (void)hive.value()->setString(key, "Port", modem.m_strPort.toStdString());
        (void)hive.value()->setDWord(key, "Speed", static_cast<DWORD>(modem.m_nSpeed));
        (void)hive.value()->setString(key, "Init", modem.m_strInit.toStdString());
        (void)hive.value()->setString(key, "Country", modem.m_strCountry.toStdString());
        if (auto committed = batch.commit(); !committed)
            return kx::fail(committed.error());
    }
    return host().RemakeLines();
}

std::vector<std::unique_ptr<CLineDevice>> CModemLineKind::makeLines()
{
    std::vector<std::unique_ptr<CLineDevice>> lines;
    m_lines.clear();
    m_bMade = true;
    m_madePorts.clear();
    // Takes all of m_found, even modems Load skips as stored ones, because RemakeIfChanged
    // compares with the whole list; otherwise such a modem would look like a change each time.
    for (const CModemProbe::Found& found : m_found)
        m_madePorts.push_back(found.m_strPort);
    for (ModemSettings& modem : Load()) {
        auto line = std::make_unique<CModemLine>(std::move(modem));
        CModemLine* pLine = line.get();
        // The line is the connection's context, so the connection ends with it; the kind, captured
        // as this, must outlive its lines.
        QObject::connect(pLine, &CModemLine::readyChanged, pLine, [this, pLine](bool ready) {
            errorLog().Report(pLine->name().toStdString() + ": " +
                              (ready ? "the modem is ready (" + pLine->identity().toStdString() +
                                           ", " + pLine->dialect().m_pszName + ")."
                                     : TroubleText(*pLine)));
        });
        // The caller owns the lines; the QPointer kept here turns null when one is destroyed,
        // which FindLine checks for.
        m_lines.emplace_back(pLine);
        lines.push_back(std::move(line));
    }
    return lines;
}

CModemLine* CModemLineKind::FindLine(const std::string& strLineName) const
{
    const QString name = QString::fromStdString(strLineName);
    for (const QPointer<CModemLine>& line : m_lines)
        if (line && line->name().compare(name, Qt::CaseInsensitive) == 0)
            return line.data();
    return nullptr;
}

std::string CModemLineKind::TroubleText(const CModemLine& line)
{
    const std::string port = line.settings().m_strPort.toStdString();
    switch (line.trouble()) {
    case CModemLine::Trouble::None:
        return "the modem on " + port + " is ready.";
    case CModemLine::Trouble::Port:
        return port + " cannot be used: " + CModemPort::toString(line.portError()) + ".";
    case CModemLine::Trouble::Silent:
        return "nothing answers on " + port + ": it is no modem, or the modem is switched off.";
    case CModemLine::Trouble::NoVoice:
        return "the modem on " + port + " answers but has no voice mode: it cannot take calls.";
    }
    // Reached only by a value outside the enumerators; without a default, the compiler can warn
    // when a new Trouble has no sentence.
    return {};
}
