// The modem line against the simulated modem pair (kexora-modemsim): the line on port a, the far
// end on port b driven by its own AT commands, the exchange by the simulator's control socket.
#include "platform/line/modem/CModemLine.h"
#include "platform/line/modem/CModemLineKind.h"
#include "platform/line/modem/CModemProbe.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/Wait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kDeadline = 30s;

// A raw client of a port: writes commands, gathers what comes back.
class CAtPort
{
public:
    explicit CAtPort(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                m_got.append(buffer, n);
        });
    }
    ~CAtPort()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    void send(const QByteArray& text) { (void)::write(m_fd, text.constData(), text.size()); }
    bool saw(const char* text) const { return m_got.contains(text); }
    // The bytes that came after the text, if it came.
    QByteArray after(const char* text) const
    {
        const qsizetype at = m_got.indexOf(text);
        return at < 0 ? QByteArray() : m_got.mid(at + qstrlen(text));
    }
    // Sends a command and waits for the text.
    bool command(const QByteArray& text, const char* answer = "OK")
    {
        m_got.clear();
        send(text + "\r");
        return kx::WaitUntil([&] { return saw(answer); }, kDeadline) == kx::WaitResult::Satisfied;
    }

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_got;
};

class ModemLineTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_sim.start(QStringLiteral(KEXORA_MODEMSIM_PROGRAM),
                    {"--dir", m_dir.path(), "--duplex", GetParam(), "--ring-cycle-ms", "1500"});
        ASSERT_EQ(kx::WaitUntil(
                      [&] { return m_sim.canReadLine() || m_sim.state() == QProcess::NotRunning; },
                      kDeadline),
                  kx::WaitResult::Satisfied);
        ASSERT_TRUE(m_sim.readLine().startsWith("ready"));
        m_control.connectToServer(m_dir.filePath("control"));
        ASSERT_TRUE(m_control.waitForConnected(5000));
    }
    void TearDown() override
    {
        m_line.reset();
        m_sim.terminate();
        m_sim.waitForFinished(5000);
    }
    QString control(const QByteArray& command)
    {
        m_control.write(command + "\n");
        m_control.flush();
        EXPECT_EQ(kx::WaitUntil([&] { return m_control.canReadLine(); }, kDeadline),
                  kx::WaitResult::Satisfied);
        return QString::fromLatin1(m_control.readLine()).trimmed();
    }
    // The simulator's ports of those names that are there, watched as the system's are.
    std::unique_ptr<CModemPortWatcher> portsIn(const QStringList& names)
    {
        return std::make_unique<CModemPortWatcher>(QStringList{m_dir.path()}, [this, names] {
            QStringList ports;
            for (const QString& name : names)
                if (QFileInfo::exists(m_dir.filePath(name)))
                    ports.append(m_dir.filePath(name));
            return ports;
        });
    }
    // The line on port a, set up and ready.
    void openLine()
    {
        ModemSettings settings;
        settings.m_strLineName = "Modem";
        settings.m_strPort = m_dir.filePath("modem-a");
        settings.m_strLockDir = m_dir.path();
        m_line = std::make_unique<CModemLine>(settings);
        m_line->setAudioHandler([this](const LineAudioFrame& in) {
            ++m_nFrames;
            return in;
        });
        QObject::connect(m_line.get(), &CLineDevice::disconnected,
                         [this](LineDisconnectMode mode) { m_disconnected = mode; });
        QObject::connect(m_line.get(), &CLineDevice::farEndFailed,
                         [this](LineError error) { m_failure = error; });
        ASSERT_TRUE(m_line->open().ok());
        ASSERT_EQ(kx::WaitUntil([&] { return m_line->isReady(); }, kDeadline),
                  kx::WaitResult::Satisfied)
            << static_cast<int>(m_line->trouble());
    }
    // The line dials port b, which answers; audio flows.
    void callTheFarEnd(CAtPort& far)
    {
        ASSERT_TRUE(far.command("ATE0"));
        ASSERT_TRUE(far.command("AT+FCLASS=8"));
        ASSERT_TRUE(m_line->dial("202").ok());
        ASSERT_EQ(kx::WaitUntil([&] { return far.saw("RING"); }, kDeadline),
                  kx::WaitResult::Satisfied);
        ASSERT_TRUE(far.command("ATA", "VCON"));
        ASSERT_TRUE(connectedWithAudio());
    }
    bool connectedWithAudio()
    {
        return kx::WaitUntil(
                   [&] {
                       return m_line->callState() == CLineDevice::CallState::Connected &&
                              m_nFrames > 25;
                   },
                   kDeadline) == kx::WaitResult::Satisfied;
    }

    QTemporaryDir m_dir;
    QProcess m_sim;
    QLocalSocket m_control;
    std::unique_ptr<CModemLine> m_line;
    int m_nFrames = 0;
    std::optional<LineDisconnectMode> m_disconnected;
    std::optional<LineError> m_failure;
};

} // namespace

TEST_P(ModemLineTest, TheProbeFindsTheModemsByTheirModelAndLeavesSilentAndHeldPortsAlone)
{
    int master = -1;
    int slave = -1;
    char silent[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, silent, nullptr, nullptr), 0);
    // Port b held by another program: its lock names a live process (the first one).
    QFile lock(CModemPort::lockPath(m_dir.path(), m_dir.filePath("modem-b")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("         1\n");
    lock.close();
    CModemProbe probe;
    bool finished = false;
    QObject::connect(&probe, &CModemProbe::finished, [&] { finished = true; });
    probe.start(
        {QString::fromLocal8Bit(silent), m_dir.filePath("modem-a"), m_dir.filePath("modem-b")},
        m_dir.path());
    ASSERT_EQ(kx::WaitUntil([&] { return finished; }, kDeadline), kx::WaitResult::Satisfied);
    ASSERT_EQ(probe.found().size(), 1u);
    EXPECT_EQ(probe.found()[0].m_strPort, m_dir.filePath("modem-a"));
    EXPECT_EQ(probe.found()[0].m_strModel, "MODEMSIM V.253");
    EXPECT_TRUE(lock.exists()); // the other program's lock is untouched
    // The probe let the port go: the line takes it.
    openLine();
    EXPECT_EQ(m_line->selfTest(), CLineDevice::SelfTest::Passed);
    ::close(master);
    ::close(slave);
}

// A kind of line over the ports: the modem found is a line of its own, ready for calls.
TEST_P(ModemLineTest, TheModemKindMakesALineOfEachModemFound)
{
    struct : CLineKind::Host, CErrorLog
    {
        bool RemakeLines() override { return ++remade, true; }
        void Report(std::string_view text) override { reports.emplace_back(text); }
        int remade = 0;
        std::vector<std::string> reports;
    } host;
    CModemLineKind kind(host, host, portsIn({"modem-a"}), m_dir.path());
    // Made before the probe has finished: no line yet; the modem found has the lines made again.
    EXPECT_TRUE(kind.makeLines().empty());
    ASSERT_EQ(kx::WaitUntil([&] { return host.remade == 1; }, kDeadline),
              kx::WaitResult::Satisfied);
    auto lines = kind.makeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->name(), "MODEMSIM V.253");
    ASSERT_TRUE(lines[0]->open().ok());
    ASSERT_EQ(kx::WaitUntil([&] { return lines[0]->canDial(); }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(kind.FindLine("modemsim v.253"), lines[0].get());
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.reports.back().find("ready"), std::string::npos) << host.reports.back();
}

// Modems plugged in and taken away while the program runs: each found is a line, each gone is
// no longer one; the line in use on the port that stays is left alone.
TEST_P(ModemLineTest, AModemPluggedInLaterIsFoundAndOneTakenAwayIsLetGo)
{
    struct : CLineKind::Host, CErrorLog
    {
        bool RemakeLines() override { return ++remade, true; }
        void Report(std::string_view) override {}
        int remade = 0;
    } host;
    ASSERT_TRUE(control("unplug b").startsWith("OK"));
    CModemLineKind kind(host, host, portsIn({"modem-a", "modem-b"}), m_dir.path());
    EXPECT_TRUE(kind.makeLines().empty());
    ASSERT_EQ(kx::WaitUntil([&] { return host.remade == 1; }, kDeadline),
              kx::WaitResult::Satisfied);
    auto lines = kind.makeLines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0]->open().ok());
    ASSERT_EQ(kx::WaitUntil([&] { return lines[0]->canDial(); }, kDeadline),
              kx::WaitResult::Satisfied);

    // The simulator makes port b now: the modem on it is found, beside the one in use.
    ASSERT_TRUE(control("plug b").startsWith("OK"));
    ASSERT_EQ(kx::WaitUntil([&] { return host.remade == 2; }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_TRUE(lines[0]->canDial());
    const auto both = kind.makeLines();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->name(), "MODEMSIM V.253");
    EXPECT_EQ(both[1]->name(), "MODEMSIM V.253 2");
    EXPECT_EQ(kind.Load()[1].m_strPort, m_dir.filePath("modem-b"));

    ASSERT_TRUE(control("unplug b").startsWith("OK"));
    ASSERT_EQ(kx::WaitUntil([&] { return host.remade == 3; }, kDeadline),
              kx::WaitResult::Satisfied);
    const std::vector<ModemSettings> left = kind.Load();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].m_strPort, m_dir.filePath("modem-a"));
}

// The telephone beside the modem, lifted and put down while no call is up: the modem reports it
// between its result codes, and the line tells it.
TEST_P(ModemLineTest, TheHandsetLiftedWithoutACallIsSeen)
{
    openLine();
    std::vector<bool> changes;
    QObject::connect(m_line.get(), &CLineDevice::handsetChanged,
                     [&](bool offHook) { changes.push_back(offHook); });
    ASSERT_TRUE(control("handset a up").startsWith("OK"));
    ASSERT_EQ(kx::WaitUntil([&] { return m_line->isHandsetOffHook(); }, kDeadline),
              kx::WaitResult::Satisfied);
    ASSERT_TRUE(control("handset a down").startsWith("OK"));
    ASSERT_EQ(kx::WaitUntil([&] { return !m_line->isHandsetOffHook(); }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    // The events were no part of a command's answer: the modem still does what it is told.
    CAtPort far(m_dir.filePath("modem-b"));
    callTheFarEnd(far);
}

// The setup wizard's line test as the media framework runs it, on a modem the provider found and
// nobody has opened yet: the modem is asked, and let go again.
TEST_P(ModemLineTest, TheWizardsLineTestAsksAModemNotInUse)
{
    struct : CLineKind::Host, CErrorLog
    {
        bool RemakeLines() override { return false; }
        void Report(std::string_view) override {}
    } host;
    CModemLineKind kind(host, host, portsIn({"modem-a"}), m_dir.path());
    ASSERT_EQ(kx::WaitUntil([&] { return !kind.Load().empty(); }, kDeadline),
              kx::WaitResult::Satisfied);
    QRVApp app;
    app.AddLineKind(kind);
    ASSERT_TRUE(app.Initialize("Kexora", m_dir.path().toStdString(), m_dir.path().toStdString()));
    const auto line = QRVLine::New("MODEMSIM V.253");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->TestModem(), QRV_OK);
    EXPECT_FALSE(kind.FindLine("MODEMSIM V.253")->isOpen());
    ASSERT_TRUE(control("unplug a").startsWith("OK"));
    EXPECT_EQ(line->TestModem(), QRVERR_MODEM_NO_RESPONSE);
}

TEST_P(ModemLineTest, ACallRingsWithTheExchangesCallerIdIsAnsweredCarriesAudioAndEndsWithTheFarEnd)
{
    openLine();
    EXPECT_EQ(m_line->identity().contains("Kexora simulated voice modem"), true);
    EXPECT_TRUE(m_line->capabilities().m_dwModemCaps & QRVCAP_RECORD_HANDSET);
    QString number;
    QObject::connect(m_line.get(), &CLineDevice::callerIdReceived,
                     [&](const QString& n, const QString&) { number = n; });
    CAtPort far(m_dir.filePath("modem-b"));
    ASSERT_TRUE(far.isOpen());
    ASSERT_TRUE(far.command("ATE0"));
    ASSERT_TRUE(far.command("AT+FCLASS=8"));
    far.send("ATD201\r");
    ASSERT_EQ(kx::WaitUntil([&] { return m_line->ringCount() >= 2; }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(number, "202");
    EXPECT_EQ(m_line->callerName(), "LINE B");
    ASSERT_TRUE(m_line->answer().ok());
    ASSERT_EQ(kx::WaitUntil([&] { return far.saw("VCON"); }, kDeadline), kx::WaitResult::Satisfied);
    ASSERT_TRUE(connectedWithAudio());
    // The far end hangs up: busy tone on the line ends the call as the far end's.
    ASSERT_TRUE(far.command("ATH"));
    ASSERT_EQ(kx::WaitUntil([&] { return m_disconnected.has_value(); }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(*m_disconnected, LineDisconnectMode::Normal);
    EXPECT_EQ(m_line->callState(), CLineDevice::CallState::Idle);
}

TEST_P(ModemLineTest, ADialledCallConnectsOrEndsBusy)
{
    openLine();
    CAtPort far(m_dir.filePath("modem-b"));
    callTheFarEnd(far);
    m_line->hangup();
    EXPECT_EQ(m_line->callState(), CLineDevice::CallState::Idle);
    EXPECT_FALSE(m_disconnected); // the system's own hang-up is not reported back
    ASSERT_EQ(kx::WaitUntil([&] { return control("status a").contains("line=idle"); }, kDeadline),
              kx::WaitResult::Satisfied);

    ASSERT_TRUE(control("busy b on").startsWith("OK"));
    ASSERT_TRUE(m_line->dial("202").ok());
    ASSERT_EQ(kx::WaitUntil([&] { return m_disconnected.has_value(); }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(*m_disconnected, LineDisconnectMode::Busy);
}

TEST_P(ModemLineTest, WhatTheLinePlaysReachesTheFarEndInEitherDuplex)
{
    openLine();
    // The line plays a tone for its first second, then silence.
    m_line->setAudioHandler([this](const LineAudioFrame&) {
        LineAudioFrame out{};
        if (++m_nFrames <= 50)
            for (int i = 0; i < kLineFrameSamples; ++i)
                out[i] = static_cast<std::int16_t>(i % 16 < 8 ? 8000 : -8000);
        return out;
    });
    CAtPort far(m_dir.filePath("modem-b"));
    ASSERT_TRUE(far.command("ATE0"));
    ASSERT_TRUE(far.command("AT+FCLASS=8"));
    ASSERT_TRUE(far.command("AT+VSM=1,8000")); // 8-bit unsigned: silence is 0x80
    ASSERT_TRUE(m_line->dial("202").ok());
    ASSERT_EQ(kx::WaitUntil([&] { return far.saw("RING"); }, kDeadline), kx::WaitResult::Satisfied);
    ASSERT_TRUE(far.command("ATA", "VCON"));
    ASSERT_TRUE(far.command("AT+VRX", "CONNECT"));
    const auto loud = [&] {
        const QByteArray heard = far.after("CONNECT");
        return std::count_if(heard.begin(), heard.end(), [](char c) {
                   return std::abs(static_cast<unsigned char>(c) - 0x80) > 0x10;
               }) > 4000;
    };
    ASSERT_EQ(kx::WaitUntil(loud, kDeadline), kx::WaitResult::Satisfied);
    // A half-duplex modem goes back to recording once the line is quiet: the call goes on.
    EXPECT_EQ(m_line->callState(), CLineDevice::CallState::Connected);
}

TEST_P(ModemLineTest, AnUnpluggedModemEndsTheCallAndTheLineComesBackWithIt)
{
    openLine();
    CAtPort far(m_dir.filePath("modem-b"));
    callTheFarEnd(far);
    ASSERT_TRUE(control("unplug a").startsWith("OK"));
    ASSERT_EQ(kx::WaitUntil([&] { return m_disconnected.has_value(); }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(m_failure, LineError::ConnectionLost);
    EXPECT_FALSE(m_line->isReady());
    ASSERT_TRUE(control("plug a").startsWith("OK"));
    ASSERT_EQ(kx::WaitUntil([&] { return m_line->isReady(); }, kDeadline),
              kx::WaitResult::Satisfied);
}

INSTANTIATE_TEST_SUITE_P(Duplex, ModemLineTest, ::testing::Values("full", "half"));

// Ports that are no usable modem: each is refused with its cause, none hangs the line.
TEST(ModemLineFaults, AHeldPortASilentOneAndOneWithoutVoiceAreEachToldApart)
{
    QTemporaryDir dir;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    ModemSettings settings;
    settings.m_strLineName = "Modem";
    settings.m_strPort = QString::fromLocal8Bit(name);
    settings.m_strLockDir = dir.path();

    // Held: a lock of a live process (the first one, always there).
    {
        QFile lock(CModemPort::lockPath(dir.path(), settings.m_strPort));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("         1\n");
        lock.close();
        CModemPort port;
        auto opened = port.open(settings.m_strPort, 115200, dir.path());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), CModemPort::Error::HeldByOther);
        EXPECT_TRUE(std::string(CModemPort::toString(opened.error())).find("ID_MM_DEVICE_IGNORE") !=
                    std::string::npos);
        ASSERT_TRUE(lock.remove());
    }
    // Silent: nothing answers; and one that answers everything but voice mode.
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "no voice" : "silent");
        CModemLine line(settings);
        QSocketNotifier notifier(master, QSocketNotifier::Read);
        QByteArray heard;
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char buffer[1024];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0 || !answers)
                return;
            heard.append(buffer, n);
            qsizetype end;
            while ((end = heard.indexOf('\r')) >= 0) {
                const QByteArray command = heard.left(end).trimmed();
                heard.remove(0, end + 1);
                if (command.isEmpty() || command.startsWith('\x10'))
                    continue;
                // Half an answer and garbage first, as a confused modem gives.
                const QByteArray reply =
                    command.contains("FCLASS=8") ? "\r\nERROR\r\n" : "\xff\x01junk\r\nOK\r\n";
                (void)::write(master, reply.constData(), reply.size());
            }
        });
        ASSERT_TRUE(line.open().ok());
        ASSERT_EQ(
            kx::WaitUntil([&] { return line.trouble() != CModemLine::Trouble::None; }, kDeadline),
            kx::WaitResult::Satisfied);
        EXPECT_EQ(line.trouble(),
                  answers ? CModemLine::Trouble::NoVoice : CModemLine::Trouble::Silent);
        EXPECT_FALSE(line.isReady());
    }
    ::close(master);
}
