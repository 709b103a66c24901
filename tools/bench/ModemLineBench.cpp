// kexora-bench-modem: what the modem line costs against the virtual line, and how soon a touch
// tone the modem reports reaches the media framework's window (as the call handler gets it).
//
// Processor time: the media framework in this process records a message of a minute (by
// default) over the modem line, on port a of kexora-modemsim in full duplex, against the same
// message recorded over the virtual line from kexora-line, in alternated rounds; this process's
// time from the ring to the recording's end, per minute of message recorded. The far modem is
// played by a child process of this bench (--far): it dials the line, plays the message (the
// simulator takes samples at the line's rate, so the call lasts as long as the message) and hangs
// up. The simulator, the far end and kexora-line are other processes and are not counted.
//
// Digit delay: the modem line on a pseudo-terminal whose other end is this bench playing a
// half-duplex voice modem; a call is up and the line plays, so the modem's DLE reports are the
// touch tones. The bench writes DLE and a digit to the port and takes the time until the media
// framework's digit message reaches its window; the baseline is the same write to a plain reader
// of a second pseudo-terminal in the same event loop (what the port and the loop cost alone).
// The added delay is the one less the other, over alternated rounds of one digit each.
#include "platform/line/CLineProvider.h"
#include "platform/line/modem/CModemLine.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/win/Wait.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/CBenchLineHost.h"
#include "tools/bench/CBenchWindow.h"
#include "tools/bench/MessageRecording.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"
#include "tools/bench/ToneFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kDescription =
    R"(The modem line: processor time per minute of a recorded message over the modem line (the
simulated modem pair) against the same over the virtual line (alternated rounds, min / median;
goal within 1.5), and the delay a DLE touch tone on the port adds before the media framework's
digit message, against a plain read of the port (min / median; goal under 20 ms).)";

const QString kModemLineName = QStringLiteral("Modem bench");
constexpr char kDle = 0x10;
constexpr char kEtx = 0x03;

// The far modem of a round: dials 201 on the port, plays seconds of a tone as 8-bit samples and
// hangs up. Blocking I/O: it is a process of its own.
int RunFarEnd(const char* port, int seconds)
{
    const int fd = ::open(port, O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 2;
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    std::string heard;
    const auto await = [&](const char* answer, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (heard.find(answer) == std::string::npos) {
            pollfd in{fd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || ::poll(&in, 1, int(left.count())) <= 0)
                return false;
            char buffer[1024];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            heard.append(buffer, std::size_t(n));
        }
        heard.erase(0, heard.find(answer) + std::strlen(answer));
        return true;
    };
    const auto command = [&](const std::string& text, const char* answer, int timeoutMs) {
        const std::string line = text + "\r";
        return ::write(fd, line.data(), line.size()) == ssize_t(line.size()) &&
               await(answer, timeoutMs);
    };
    if (!command("ATE0", "OK", 5000) || !command("AT+FCLASS=8", "OK", 5000) ||
        !command("AT+VSM=1,8000", "OK", 5000) || !command("ATD201", "VCON", 60000) ||
        !command("AT+VTX", "CONNECT", 5000))
        return 3;
    // 8-bit unsigned samples of a 440 Hz tone, DLE doubled; the simulator takes them at 8 kHz.
    std::string samples;
    for (int i = 0; i < seconds * 8000; ++i) {
        const auto sample =
            static_cast<char>(128 + std::lround(60 * std::sin(i * 2 * M_PI * 440 / 8000)));
        samples += sample;
        if (sample == kDle)
            samples += kDle;
    }
    samples += kDle;
    samples += kEtx;
    for (std::size_t at = 0; at < samples.size();) {
        const ssize_t n =
            ::write(fd, samples.data() + at, std::min<std::size_t>(1024, samples.size() - at));
        if (n <= 0)
            return 4;
        at += std::size_t(n);
    }
    if (!await("OK", 30000) || !command("ATH", "OK", 5000))
        return 5;
    ::close(fd);
    return 0;
}

// The bench's one modem line, the kind of line the media framework makes it from.
class CBenchModemLine : public CLineKind
{
public:
    CBenchModemLine(CBenchLineHost& host, ModemSettings modem)
        : CLineKind(host, host), m_modem(std::move(modem))
    {
    }
    std::vector<std::unique_ptr<CLineDevice>> makeLines() override
    {
        std::vector<std::unique_ptr<CLineDevice>> lines;
        lines.push_back(std::make_unique<CModemLine>(m_modem));
        return lines;
    }

private:
    ModemSettings m_modem;
};

ModemSettings BenchModem(const QString& port, const QString& lockDir)
{
    ModemSettings modem;
    modem.m_strLineName = kModemLineName;
    modem.m_strPort = port;
    modem.m_strLockDir = lockDir;
    return modem;
}

std::optional<RecordedMessage> OverTheModemLine(const QString& self, int seconds)
{
    QTemporaryDir dir;
    QProcess simulator;
    simulator.setStandardErrorFile(QProcess::nullDevice());
    simulator.start(QStringLiteral(KEXORA_MODEMSIM_PROGRAM),
                    {"--dir", dir.path(), "--duplex", "full", "--ring-cycle-ms", "1500"});
    if (kx::WaitUntil([&] { return simulator.canReadLine(); }, 15s) != kx::WaitResult::Satisfied)
        return std::nullopt;
    CBenchLineHost host;
    CBenchModemLine modemLine(host, BenchModem(dir.filePath("modem-a"), dir.path()));
    std::optional<RecordedMessage> recorded;
    {
        QRVApp app;
        app.AddLineKind(modemLine);
        if (!app.Initialize(dir.path().toStdString()))
            return std::nullopt;
        CLineDevice* device = app.GetLineProvider()->line(kModemLineName).value();
        QProcess far;
        far.setProcessChannelMode(QProcess::ForwardedChannels);
        recorded = RecordMessageOn(kModemLineName.toStdString(), dir.filePath("message.wav"), [&] {
            if (kx::WaitUntil([&] { return device->canDial(); }, 30s) != kx::WaitResult::Satisfied)
                return;
            far.start(self, {"--far", dir.filePath("modem-b"), QString::number(seconds)});
        });
        (void)kx::WaitUntil([&] { return far.state() == QProcess::NotRunning; }, 60s);
        app.Shutdown();
    }
    simulator.terminate();
    simulator.waitForFinished(10000);
    return recorded;
}

// A half-duplex voice modem on the master side of a pseudo-terminal, as far as the line needs
// one to set up, dial, record and play; it answers the bench's frames of silence while it records.
class CBenchModem
{
public:
    explicit CBenchModem(int master) : m_fd(master), m_notifier(master, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { OnReadable(); });
        m_recordClock.setInterval(kLineFrameMilliseconds);
        QObject::connect(&m_recordClock, &QTimer::timeout,
                         [this] { Write(std::string(kLineFrameSamples, char(0x80))); });
    }
    bool IsPlaying() const { return m_mode == Mode::Play; }
    void Write(const std::string& bytes) { (void)::write(m_fd, bytes.data(), bytes.size()); }

private:
    enum class Mode
    {
        Command,
        Record,
        Play,
    };

    void OnReadable()
    {
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (m_bDle) {
                m_bDle = false;
                OnDle(c);
            } else if (c == kDle) {
                m_bDle = true;
            } else if (m_mode == Mode::Command) {
                if (c != '\r') {
                    m_command += c;
                    continue;
                }
                OnCommand(m_command);
                m_command.clear();
            }
        }
    }
    void OnDle(char code)
    {
        if (m_mode == Mode::Record && (code == '!' || code == '^' || code == kEtx)) {
            m_recordClock.stop();
            Write(std::string{kDle, kEtx} + "\r\nOK\r\n");
            m_mode = Mode::Command;
        } else if (m_mode == Mode::Play && (code == '!' || code == '^' || code == kEtx)) {
            Write("\r\nOK\r\n");
            m_mode = Mode::Command;
        }
    }
    void OnCommand(const std::string& text)
    {
        if (text.empty())
            return;
        if (text == "AT+VSM=?") {
            Write("\r\n1,\"UNSIGNED PCM\",8,0,(8000),(0),(0)\r\nOK\r\n");
        } else if (text == "AT+VTR") {
            Write("\r\nERROR\r\n");
        } else if (text == "AT+VRX") {
            Write("\r\nCONNECT\r\n");
            m_mode = Mode::Record;
            m_recordClock.start();
        } else if (text == "AT+VTX") {
            Write("\r\nCONNECT\r\n");
            m_mode = Mode::Play;
        } else if (text.rfind("ATD", 0) == 0) {
            Write("\r\nVCON\r\n");
        } else {
            Write("\r\nOK\r\n");
        }
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QTimer m_recordClock;
    Mode m_mode = Mode::Command;
    bool m_bDle = false;
    std::string m_command;
};

struct DigitDelays
{
    std::vector<double> lineMs, plainMs, addedMs;
};

std::optional<DigitDelays> DigitDelaysOf(int digits)
{
    int master = -1, slave = -1, plainMaster = -1, plainSlave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0 ||
        ::openpty(&plainMaster, &plainSlave, nullptr, nullptr, nullptr) != 0)
        return std::nullopt;
    // The line opens the port by its name; this end stays open so the port lives.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    termios raw{};
    ::tcgetattr(plainSlave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(plainSlave, TCSANOW, &raw);
    ::fcntl(plainSlave, F_SETFL, O_NONBLOCK);
    QTemporaryDir dir;
    std::optional<DigitDelays> delays;
    {
        CBenchModem modem(master);
        CBenchLineHost host;
        CBenchModemLine modemLine(host, BenchModem(QString::fromLocal8Bit(name), dir.path()));
        QRVApp app;
        app.AddLineKind(modemLine);
        const QString tone = dir.filePath("tone.wav");
        if (!app.Initialize(dir.path().toStdString()) || !WriteToneFile(tone, 440, 600'000))
            return std::nullopt;
        CLineDevice* device = app.GetLineProvider()->line(kModemLineName).value();
        CBenchWindow window;
        if (!window.CreateHidden().ok())
            return std::nullopt;
        auto line = QRVLine::New(kModemLineName.toStdString());
        if (!line || !line->Open(window.GetSafeHwnd(), 4, 0x2E) ||
            kx::WaitUntil([&] { return device->canDial(); }, 30s) != kx::WaitResult::Satisfied ||
            line->MakeCall("202", "202", "202", 0, 0) != QRV_OK ||
            kx::WaitUntil([&] { return device->callState() == CLineDevice::CallState::Connected; },
                          30s) != kx::WaitResult::Satisfied)
            return std::nullopt;
        // The line plays a tone: the half-duplex modem plays, and its reports are the digits.
        auto wave = QRVWave::New(line.get());
        if (wave->OpenPlayback(line.get(), tone.toStdString(), 0, window.GetSafeHwnd()) != QRV_OK ||
            wave->Play() != QRV_OK ||
            kx::WaitUntil([&] { return modem.IsPlaying(); }, 30s) != kx::WaitResult::Satisfied)
            return std::nullopt;

        std::optional<Clock::time_point> arrived;
        window.onMessage = [&](UINT message, WPARAM, LPARAM) {
            if (message == MSGID_QRV_DTMF)
                arrived = Clock::now();
        };
        QSocketNotifier plainReader(plainSlave, QSocketNotifier::Read);
        QObject::connect(&plainReader, &QSocketNotifier::activated, [&] {
            char byte[16];
            if (::read(plainSlave, byte, sizeof byte) > 0)
                arrived = Clock::now();
        });
        const auto timeOne = [&](const std::function<void()>& write) -> std::optional<double> {
            arrived.reset();
            const Clock::time_point sent = Clock::now();
            write();
            if (kx::WaitUntil([&] { return arrived.has_value(); }, 10s) !=
                kx::WaitResult::Satisfied)
                return std::nullopt;
            return std::chrono::duration<double, std::milli>(*arrived - sent).count();
        };
        delays.emplace();
        for (int round = 0; round < digits; ++round) {
            const char digit = char('0' + round % 10);
            std::optional<double> viaLine, plain;
            const auto lineRound = [&] {
                viaLine = timeOne([&] { modem.Write(std::string{kDle, digit}); });
            };
            const auto plainRound = [&] {
                plain = timeOne([&] { (void)::write(plainMaster, &digit, 1); });
            };
            // Alternated: the line first in one round, last in the next.
            if (round % 2 == 0) {
                lineRound();
                plainRound();
            } else {
                plainRound();
                lineRound();
            }
            if (!viaLine || !plain) {
                delays.reset();
                break;
            }
            delays->lineMs.push_back(*viaLine);
            delays->plainMs.push_back(*plain);
            delays->addedMs.push_back(*viaLine - *plain);
        }
        wave->Stop();
        line->Hangup();
        line.reset();
        app.Shutdown();
    }
    ::close(master);
    ::close(slave);
    ::close(plainMaster);
    ::close(plainSlave);
    return delays;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "kexora-bench-modem: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--far") == 0)
        return RunFarEnd(argv[2], std::max(1, std::atoi(argv[3])));
    QCoreApplication application(argc, argv);
    const std::vector<int> arguments =
        ParseBenchCommandLine(application, kDescription,
                              {{"rounds", "Rounds of the processor time (default 7).", 7},
                               {"message", "Seconds of the recorded message (default 60).", 60},
                               {"digits", "Rounds of the digit delay (default 50).", 50}});
    const int rounds = arguments[0];
    const int messageSeconds = arguments[1];
    const int digits = arguments[2];

    // Kept in memory, so that reading it costs the virtual line's far end little.
    QTemporaryDir sounds(QStringLiteral("/dev/shm/kexora-bench-modem-XXXXXX"));
    const QString message = sounds.filePath("message.wav");
    if (!WriteToneFile(message, 440, messageSeconds * 1000))
        return Fail("cannot write the sound file");
    const double loadBefore = LoadAverage();

    std::vector<double> modemPerMinute, virtualPerMinute, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::optional<RecordedMessage> modem, virt;
        // Alternated: the virtual line first in one round, last in the next.
        if (round % 2 == 0)
            virt = RecordMessageOverTheVirtualLine(KEXORA_LINE_PROGRAM, message);
        modem = OverTheModemLine(QCoreApplication::applicationFilePath(), messageSeconds);
        if (round % 2 == 1)
            virt = RecordMessageOverTheVirtualLine(KEXORA_LINE_PROGRAM, message);
        if (!modem || !virt)
            return Fail(!modem ? "no message over the modem line"
                               : "no message over the virtual line");
        modemPerMinute.push_back(modem->perMinute());
        virtualPerMinute.push_back(virt->perMinute());
        ratios.push_back(modem->perMinute() / virt->perMinute());
        std::printf("  round %d: modem line %.1f ms (%.1f s recorded), virtual line %.1f ms "
                    "(%.1f s recorded) per minute\n",
                    round + 1, modem->perMinute() * 1000, modem->messageSeconds,
                    virt->perMinute() * 1000, virt->messageSeconds);
        std::fflush(stdout);
    }
    const RoundFigures modem = FiguresOf(modemPerMinute);
    const RoundFigures virt = FiguresOf(virtualPerMinute);
    const RoundFigures ratio = FiguresOf(ratios);
    std::printf("processor time per minute of a recorded message, %d alternated rounds, "
                "min / median\n",
                rounds);
    std::printf("  modem line:   %.1f / %.1f ms\n", modem.min * 1000, modem.median * 1000);
    std::printf("  virtual line: %.1f / %.1f ms\n", virt.min * 1000, virt.median * 1000);
    std::printf("  modem / virtual: %.2f / %.2f times (goal: within 1.5)\n", ratio.min,
                ratio.median);

    const std::optional<DigitDelays> delays = DigitDelaysOf(digits);
    if (!delays)
        return Fail("the digits did not come through");
    const RoundFigures line = FiguresOf(delays->lineMs);
    const RoundFigures plain = FiguresOf(delays->plainMs);
    const RoundFigures added = FiguresOf(delays->addedMs);
    std::printf("a DLE digit on the port to the digit message, %d alternated rounds, min / "
                "median\n",
                digits);
    std::printf("  through the modem line: %.3f / %.3f ms\n", line.min, line.median);
    std::printf("  a plain read of a port: %.3f / %.3f ms\n", plain.min, plain.median);
    std::printf("  added by the line:      %.3f / %.3f ms (goal: under %d ms)\n", added.min,
                added.median, kLineFrameMilliseconds);
    std::printf("load average (1 min): %.2f before, %.2f after\n", loadBefore, LoadAverage());
    return 0;
}
