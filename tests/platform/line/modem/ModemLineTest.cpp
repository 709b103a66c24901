// The modem line against the simulated modem pair (kexora-modemsim): the line on port a, the far
// end on port b driven by its own AT commands, the exchange by the simulator's control socket.
#include "platform/dsp/FaxTerminal.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/line/modem/CModemLine.h"
#include "platform/line/modem/CModemLineKind.h"
#include "platform/line/modem/CModemProbe.h"
#include "platform/media/FaxPageMerger.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
    // What the handset on modem a's own jack picks up once the modem records on it.
    bool speakIntoTheHandset(const std::vector<std::int16_t>& samples)
    {
        QFile mouth(m_dir.filePath("mouth.raw"));
        if (!mouth.open(QIODevice::WriteOnly))
            return false;
        mouth.write(reinterpret_cast<const char*>(samples.data()),
                    static_cast<qint64>(samples.size() * sizeof(std::int16_t)));
        mouth.close();
        return control("handset a speak " + mouth.fileName().toLocal8Bit()).startsWith("OK");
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

// Another program with the port: a process that holds the device open, as a terminal program
// does (or none open at all), with its lock in the lock directory.
class CPortHolder
{
public:
    CPortHolder(const QString& lockDir, const QString& port, bool holdsPort)
    {
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         holdsPort ? QStringLiteral("exec 3<>\"$0\"; exec cat") : "exec cat",
                         port});
        m_bStarted = m_process.waitForStarted();
        const QString device = QFileInfo(port).canonicalFilePath();
        const QString held = QStringLiteral("/proc/%1/fd/3").arg(m_process.processId());
        if (holdsPort)
            m_bStarted =
                m_bStarted &&
                kx::WaitUntil([&] { return QFileInfo(held).canonicalFilePath() == device; },
                              kDeadline) == kx::WaitResult::Satisfied;
        m_lock.setFileName(CModemPort::lockPath(lockDir, port));
        if (m_lock.open(QIODevice::WriteOnly))
            m_lock.write(QByteArray::number(m_process.processId()).rightJustified(10, ' ') + '\n');
        m_lock.close();
    }
    ~CPortHolder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool started() const { return m_bStarted; }
    bool lockThere() const { return m_lock.exists(); }

private:
    QProcess m_process;
    QFile m_lock;
    bool m_bStarted = false;
};

} // namespace

TEST_P(ModemLineTest, TheProbeFindsTheModemsByTheirModelAndLeavesSilentAndHeldPortsAlone)
{
    int master = -1;
    int slave = -1;
    char silent[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, silent, nullptr, nullptr), 0);
    // Port b held by another program, with its lock.
    CPortHolder other(m_dir.path(), m_dir.filePath("modem-b"), true);
    ASSERT_TRUE(other.started());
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
    EXPECT_TRUE(other.lockThere()); // the other program's lock is untouched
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

// The handset on the modem's own jack, played and recorded on with no call: the modem takes it as
// its device while the line stays on hook, and gives it back when the audio stops or a call rings.
TEST_P(ModemLineTest, TheHandsetPlaysAndRecordsWithoutACall)
{
    openLine();
    const auto loud = [](std::int16_t s) { return std::abs(s) > 4000; };
    // A second of a tone as the handset's microphone picks it up, then silence.
    std::vector<std::int16_t> spoken(8000);
    for (std::size_t i = 0; i < spoken.size(); ++i)
        spoken[i] = static_cast<std::int16_t>(i % 16 < 8 ? 8000 : -8000);
    spoken.resize(16000, 0);
    ASSERT_TRUE(speakIntoTheHandset(spoken));
    const QString earpiece = m_dir.filePath("earpiece.raw");
    ASSERT_TRUE(control("handset a listen " + earpiece.toLocal8Bit()).startsWith("OK"));
    const auto modemIs = [&](const char* state) {
        return kx::WaitUntil([&] { return control("status a").contains(state); }, kDeadline) ==
               kx::WaitResult::Satisfied;
    };

    int loudHeard = 0;
    m_line->setAudioHandler([&](const LineAudioFrame& in) {
        loudHeard += static_cast<int>(std::count_if(in.begin(), in.end(), loud));
        return LineAudioFrame{};
    });
    ASSERT_TRUE(m_line->startLocalAudio(CLineDevice::LocalAudio::Record).ok());
    ASSERT_EQ(kx::WaitUntil([&] { return loudHeard >= 6000; }, kDeadline),
              kx::WaitResult::Satisfied);
    EXPECT_TRUE(control("status a").contains("line=idle"));
    EXPECT_TRUE(control("status a").contains("device=2"));
    EXPECT_FALSE(m_line->canDial());
    m_line->stopLocalAudio();
    ASSERT_TRUE(modemIs("class=8 mode=command device=0"));

    int frames = 0;
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        LineAudioFrame out{};
        if (++frames <= 50)
            std::copy_n(spoken.begin(), kLineFrameSamples, out.begin());
        return out;
    });
    ASSERT_TRUE(m_line->startLocalAudio(CLineDevice::LocalAudio::Play).ok());
    ASSERT_EQ(kx::WaitUntil([&] { return frames > 75; }, kDeadline), kx::WaitResult::Satisfied);
    m_line->stopLocalAudio();
    ASSERT_TRUE(modemIs("class=8 mode=command device=0"));
    QFile heard(earpiece);
    ASSERT_TRUE(heard.open(QIODevice::ReadOnly));
    const QByteArray bytes = heard.readAll();
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    EXPECT_GE(std::count_if(samples, samples + bytes.size() / 2, loud), 7000);

    // A call that rings while the handset records wins: the recording ends, the call rings.
    bool ended = false;
    QObject::connect(m_line.get(), &CLineDevice::localAudioEnded, [&] { ended = true; });
    ASSERT_TRUE(m_line->startLocalAudio(CLineDevice::LocalAudio::Record).ok());
    ASSERT_TRUE(modemIs("mode=record"));
    CAtPort far(m_dir.filePath("modem-b"));
    ASSERT_TRUE(far.command("ATE0"));
    ASSERT_TRUE(far.command("AT+FCLASS=8"));
    far.send("ATD201\r");
    ASSERT_EQ(kx::WaitUntil(
                  [&] { return ended && m_line->callState() == CLineDevice::CallState::Offering; },
                  kDeadline),
              kx::WaitResult::Satisfied);
    ASSERT_TRUE(m_line->answer().ok());
    ASSERT_EQ(kx::WaitUntil([&] { return far.saw("VCON"); }, kDeadline), kx::WaitResult::Satisfied);
}

// What the handset picks up reaches the line's handler sample for sample, also when the program
// was held while the modem went on recording: the reads after it bring the stream in pieces that
// cut samples and DLE pairs anywhere, and the line feed of the CONNECT is no part of it.
TEST_P(ModemLineTest, WhatTheHandsetPicksUpIsHeardSampleForSampleThoughTheProgramWasHeld)
{
    openLine();
    // Half a second of samples, each with a byte that the modem shields (DLE), then silence.
    std::vector<std::int16_t> spoken(4000);
    for (std::size_t i = 0; i < spoken.size(); ++i)
        spoken[i] = static_cast<std::int16_t>(((i * 2654435761u) >> 16) | 0x1010u);
    std::vector<std::int16_t> mouthSamples = spoken;
    mouthSamples.resize(12000, 0);
    ASSERT_TRUE(speakIntoTheHandset(mouthSamples));

    std::vector<std::int16_t> heard;
    m_line->setAudioHandler([&](const LineAudioFrame& in) {
        heard.insert(heard.end(), in.begin(), in.end());
        if (heard.size() == 3 * kLineFrameSamples) {
            // As a loaded machine keeps the program from running while the modem records.
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 300) {
            }
        }
        return LineAudioFrame{};
    });
    ASSERT_TRUE(m_line->startLocalAudio(CLineDevice::LocalAudio::Record).ok());
    ASSERT_EQ(kx::WaitUntil([&] { return heard.size() >= mouthSamples.size(); }, kDeadline),
              kx::WaitResult::Satisfied);
    m_line->stopLocalAudio();
    const auto first = std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s; });
    ASSERT_GE(heard.end() - first, static_cast<std::ptrdiff_t>(spoken.size()));
    const std::vector<std::int16_t> got(first, first + static_cast<std::ptrdiff_t>(spoken.size()));
    const auto wrong = std::mismatch(got.begin(), got.end(), spoken.begin());
    EXPECT_EQ(wrong.first, got.end()) << "the first wrong sample is number "
                                      << (wrong.first - got.begin()) << " of " << spoken.size();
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
    ASSERT_TRUE(app.Initialize(m_dir.path().toStdString()));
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

TEST_P(ModemLineTest, WhatTheLinePlaysReachesTheFarEndWholeInEitherDuplex)
{
    openLine();
    // The line plays a tone for its first second, then silence. One frame mid-tone keeps the
    // handler busy for a while, as a loaded machine keeps the program from running: the modem
    // still plays the tone without a break.
    int played = 0;
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        LineAudioFrame out{};
        if (++played == 20) {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 60) {
            }
        }
        if (played <= 50)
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
    const auto isLoud = [](char c) {
        return std::abs(static_cast<unsigned char>(c) - 0x80) > 0x10;
    };
    const auto loud = [&] {
        const QByteArray heard = far.after("CONNECT");
        return std::count_if(heard.begin(), heard.end(), isLoud) > 7000;
    };
    ASSERT_EQ(kx::WaitUntil(loud, kDeadline), kx::WaitResult::Satisfied);
    // From its first sample to its last the tone has no gap (a millisecond of quiet is one).
    ASSERT_EQ(kx::WaitUntil([&] { return played > 100; }, kDeadline), kx::WaitResult::Satisfied);
    const QByteArray heard = far.after("CONNECT\r\n");
    const auto first = std::find_if(heard.begin(), heard.end(), isLoud);
    const auto last = std::find_if(heard.rbegin(), heard.rend(), isLoud).base();
    int quiet = 0;
    int longestQuiet = 0;
    for (auto it = first; it < last; ++it) {
        quiet = isLoud(*it) ? 0 : quiet + 1;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 8) << (last - first) << " samples from the first loud one to the last";
    EXPECT_LE(last - first, 8000 + 8);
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

namespace {

using kx::dsp::FaxRole;
using kx::dsp::FaxTerminal;

constexpr auto kFaxDeadline = 180s;
// efax writes its header line over the top of each page it sends.
constexpr int kEfaxHeaderRows = 32;

std::vector<QImage> pagesOf(const QString& path)
{
    std::vector<QImage> pages;
    auto reader = kx::CFaxTiffReader::Open(path);
    if (!reader)
        return pages;
    for (int n = 0; n < reader.value()->PageCount(); ++n)
        if (auto page = reader.value()->ReadPage(n))
            pages.push_back(page.value().convertToFormat(QImage::Format_Mono));
    return pages;
}

// The rows of a page from `top` down.
QImage below(const QImage& page, int top)
{
    return page.copy(0, top, page.width(), page.height() - top);
}

// The fax class of the modem line against efax on the far modem: the line's fax path with a fax
// terminal on the front end it makes, wired as the media framework's fax stream wires it.
class ModemFaxTest : public ModemLineTest
{
protected:
    // A page of text lines as efix makes it, at fine (204x196) or normal (204x98) resolution.
    // The tests' pages take efax more than a second each to send: it divides by that time.
    QString page(const QString& name, const QString& text, bool fine, const char* size)
    {
        const QString textFile = m_dir.filePath(name + ".txt");
        QFile out(textFile);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        QProcess efix;
        efix.setStandardOutputFile(m_dir.filePath(name));
        efix.start("efix",
                   {"-itext", "-otiffg3", "-r", fine ? "204x196" : "204x98", "-p", size, textFile});
        EXPECT_TRUE(efix.waitForFinished(30000));
        return m_dir.filePath(name);
    }
    void startEfax(const QStringList& arguments)
    {
        m_efax.setWorkingDirectory(m_dir.path());
        m_efax.setProcessChannelMode(QProcess::MergedChannels);
        m_efax.start("efax", QStringList{"-d", m_dir.filePath("modem-b"), "-o1", "-v", "ewinchrt"} +
                                 arguments);
        ASSERT_TRUE(m_efax.waitForStarted());
    }
    bool efaxDone()
    {
        return kx::WaitUntil([&] { return m_efax.state() == QProcess::NotRunning; },
                             kFaxDeadline) == kx::WaitResult::Satisfied;
    }
    QString efaxSaid() { return QString::fromLocal8Bit(m_efax.readAll()).right(3000); }
    // The line's audio drives the terminal, as the fax stream does.
    void openFaxLine()
    {
        openLine();
        m_line->setAudioHandler([this](const LineAudioFrame& in) {
            LineAudioFrame out{};
            ++m_nFrames;
            if (m_terminal)
                m_terminal->process(in, out);
            return out;
        });
    }
    bool terminalFinished()
    {
        return kx::WaitUntil([&] { return m_terminal && m_terminal->finished(); }, kFaxDeadline) ==
               kx::WaitResult::Satisfied;
    }
    // After the fax the line hangs up and the modem is back in voice mode for the next call.
    void hangUpToVoice()
    {
        m_line->hangup();
        EXPECT_EQ(kx::WaitUntil(
                      [&] {
                          const QString status = control("status a");
                          return status.contains("line=idle") && status.contains("class=8");
                      },
                      kDeadline),
                  kx::WaitResult::Satisfied)
            << control("status a").toStdString();
    }

    QProcess m_efax;
    std::unique_ptr<FaxTerminal> m_terminal;
};

} // namespace

TEST_P(ModemFaxTest, AFaxFromEfaxIsAnsweredInVoiceTakenInClassOneAndArrivesPelForPel)
{
    for (const bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "fine" : "normal");
        openFaxLine();
        const QStringList sent = {
            page("one.tif", "First page\nof the fax from efax\n", fine, "215x120mm"),
            page("two.tif", "Second page\n0123456789 ABCDEFG\n", fine, "215x120mm")};
        const QString received = m_dir.filePath("received.tif");
        startEfax(QStringList{"-t", "201"} + sent);
        ASSERT_EQ(kx::WaitUntil([&] { return m_line->ringCount() >= 1; }, kDeadline),
                  kx::WaitResult::Satisfied);
        ASSERT_TRUE(m_line->answer().ok());
        CLineFaxPath* path = m_line->faxPath();
        ASSERT_TRUE(path);
        QObject context;
        QObject::connect(path, &CLineFaxPath::opened, &context, [&] {
            auto terminal =
                FaxTerminal::createReceiver({FaxRole::Answering, "201", ""}, received.toStdString(),
                                            {}, path->makeFrontEnd(FaxRole::Answering));
            ASSERT_TRUE(terminal.ok());
            m_terminal = std::move(terminal).value();
        });
        // The fax stream asks once the fax calling tone is heard; here once the call is up.
        path->request();
        ASSERT_TRUE(terminalFinished()) << efaxSaid().toStdString();
        EXPECT_EQ(m_terminal->outcome(), FaxTerminal::Outcome::Done) << m_terminal->outcomeText();
        ASSERT_TRUE(efaxDone());
        EXPECT_EQ(m_efax.exitCode(), 0) << efaxSaid().toStdString();
        const std::vector<QImage> got = pagesOf(received);
        ASSERT_EQ(got.size(), 2u);
        for (int n = 0; n < 2; ++n) {
            const std::vector<QImage> expected = pagesOf(sent[n]);
            ASSERT_EQ(expected.size(), 1u);
            // efax's page may be longer by its header: the two are lined up at their feet.
            const int offset = got[n].height() - expected[0].height();
            ASSERT_GE(offset, 0);
            ASSERT_EQ(got[n].width(), expected[0].width());
            const int top = std::max(0, kEfaxHeaderRows - offset);
            EXPECT_TRUE(below(got[n], offset + top) == below(expected[0], top)) << "page " << n + 1;
        }
        hangUpToVoice();
        m_terminal.reset();
        m_line.reset();
    }
}

TEST_P(ModemFaxTest, AFaxDialledInClassOneReachesEfaxPelForPel)
{
    for (const bool fine : {true, false}) {
        SCOPED_TRACE(fine ? "fine" : "normal");
        openFaxLine();
        const QString sent = m_dir.filePath("sent.tif");
        // Two pages in one file, as the fax stream sends a list of documents.
        {
            const QString one =
                page("one.tif", "First page\nfrom the modem line\n", fine, "215x120mm");
            const QString two =
                page("two.tif", "Second page\nZYXWVU 9876543210\n", fine, "215x120mm");
            ASSERT_TRUE(
                FaxPageMerger::merge({one.toStdString(), two.toStdString()}, sent.toStdString())
                    .ok());
        }
        CLineFaxPath* path = m_line->faxPath();
        QObject context;
        QObject::connect(m_line.get(), &CLineDevice::connected, &context, [&] {
            ASSERT_TRUE(path->isOpen());
            auto terminal =
                FaxTerminal::createSender({FaxRole::Calling, "201", ""}, sent.toStdString(), {},
                                          path->makeFrontEnd(FaxRole::Calling));
            ASSERT_TRUE(terminal.ok());
            m_terminal = std::move(terminal).value();
        });
        path->setDiallingFax(true);
        ASSERT_TRUE(m_line->dial("202").ok());
        path->setDiallingFax(false);
        ASSERT_EQ(
            kx::WaitUntil([&] { return control("status b").contains("line=ringing"); }, kDeadline),
            kx::WaitResult::Satisfied);
        QDir(m_dir.path()).remove("received.001");
        QDir(m_dir.path()).remove("received.002");
        startEfax({"-r", "received"});
        ASSERT_TRUE(terminalFinished()) << efaxSaid().toStdString();
        EXPECT_EQ(m_terminal->outcome(), FaxTerminal::Outcome::Done) << m_terminal->outcomeText();
        ASSERT_TRUE(efaxDone());
        EXPECT_EQ(m_efax.exitCode(), 0) << efaxSaid().toStdString();
        const std::vector<QImage> expected = pagesOf(sent);
        ASSERT_EQ(expected.size(), 2u);
        for (int n = 0; n < 2; ++n) {
            const std::vector<QImage> got = pagesOf(
                m_dir.filePath(QStringLiteral("received.%1").arg(n + 1, 3, 10, QChar('0'))));
            ASSERT_EQ(got.size(), 1u) << "page " << n + 1;
            EXPECT_TRUE(got[0] == expected[n]) << "page " << n + 1;
        }
        hangUpToVoice();
        m_terminal.reset();
        m_line.reset();
    }
}

TEST_P(ModemFaxTest, AFarModemLostMidPageEndsTheFaxAsFailedAndTheLineTakesCallsAgain)
{
    openFaxLine();
    QString text;
    for (int n = 0; n < 60; ++n)
        text += QStringLiteral("Line %1 of a long page that is still on its way\n").arg(n);
    const QString sent = page("long.tif", text, true, "215x297mm");
    const QString received = m_dir.filePath("received.tif");
    startEfax({"-l", "202", "-t", "201", sent});
    ASSERT_EQ(kx::WaitUntil([&] { return m_line->ringCount() >= 1; }, kDeadline),
              kx::WaitResult::Satisfied);
    ASSERT_TRUE(m_line->answer().ok());
    CLineFaxPath* path = m_line->faxPath();
    QObject context;
    bool met = false;
    QObject::connect(path, &CLineFaxPath::opened, &context, [&] {
        m_terminal = std::move(
            FaxTerminal::createReceiver({FaxRole::Answering, "201", ""}, received.toStdString(),
                                        {[&](const std::string&) { met = true; }, {}, {}},
                                        path->makeFrontEnd(FaxRole::Answering))
                .value());
    });
    path->request();
    ASSERT_EQ(kx::WaitUntil([&] { return met; }, kFaxDeadline), kx::WaitResult::Satisfied);
    // Some seconds of line time on, the page is under way: the far modem goes.
    const int at = m_nFrames;
    ASSERT_EQ(kx::WaitUntil([&] { return m_nFrames > at + 300; }, kFaxDeadline),
              kx::WaitResult::Satisfied);
    ASSERT_FALSE(m_terminal->finished());
    ASSERT_TRUE(control("unplug b").startsWith("OK"));
    ASSERT_TRUE(terminalFinished());
    EXPECT_EQ(m_terminal->outcome(), FaxTerminal::Outcome::TransferFailed)
        << m_terminal->outcomeText();
    EXPECT_EQ(m_terminal->pages(), 0);
    hangUpToVoice();
    EXPECT_TRUE(m_line->isReady());
}

INSTANTIATE_TEST_SUITE_P(Fax, ModemFaxTest, ::testing::Values("full"));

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

    // Held: the lock of a live process that has the port open.
    {
        CPortHolder other(dir.path(), settings.m_strPort, true);
        ASSERT_TRUE(other.started());
        CModemPort port;
        auto opened = port.open(settings.m_strPort, 115200, dir.path());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), CModemPort::Error::HeldByOther);
        EXPECT_TRUE(std::string(CModemPort::toString(opened.error())).find("ID_MM_DEVICE_IGNORE") !=
                    std::string::npos);
        EXPECT_TRUE(other.lockThere());
    }
    // Stale: the lock of a program killed long ago whose process id now belongs to a process
    // that has not the port open. The port is taken, and its lock is the line's own.
    {
        CPortHolder unrelated(dir.path(), settings.m_strPort, false);
        ASSERT_TRUE(unrelated.started());
        CModemPort port;
        ASSERT_TRUE(port.open(settings.m_strPort, 115200, dir.path()).ok());
        QFile lock(CModemPort::lockPath(dir.path(), settings.m_strPort));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_EQ(lock.readAll().trimmed().toLongLong(), static_cast<qint64>(::getpid()));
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
