#include "platform/line/modem/CModemLine.h"

#include "platform/win/Wait.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

std::optional<CModemLine::Result> resultOf(const QString& line)
{
    using Result = CModemLine::Result;
    if (line == u"OK")
        return Result::Ok;
    if (line.startsWith(u"CONNECT"))
        return Result::Connect;
    if (line == u"VCON")
        return Result::Vcon;
    if (line == u"ERROR")
        return Result::Error;
    if (line == u"NO CARRIER")
        return Result::NoCarrier;
    if (line == u"NO DIALTONE" || line == u"NO DIAL TONE")
        return Result::NoDialtone;
    if (line == u"BUSY")
        return Result::Busy;
    if (line == u"NO ANSWER")
        return Result::NoAnswer;
    return std::nullopt;
}

// "NMBR = 201" -> ("NMBR", "201"); also without the spaces.
std::optional<std::pair<QString, QString>> callerIdField(const QString& line)
{
    static const QRegularExpression field(
        QStringLiteral(R"(^(DATE|TIME|NMBR|NAME|DDN_NMBR|MESG)\s*=\s*(.*)$)"));
    const auto match = field.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair(match.captured(1), match.captured(2).trimmed());
}

// Only the characters a modem dials.
QByteArray dialString(const QString& number)
{
    QByteArray dial;
    for (const QChar c : number)
        if (c.isDigit() || c == u'*' || c == u'#' || c == u',' || c == u'W' || c == u'w' ||
            c == u'P' || c == u'p' || c == u'T' || c == u't' || c == u'!' || c == u'@' ||
            (c >= u'A' && c <= u'D'))
            dial.append(c.toLatin1());
    return dial;
}

} // namespace

CModemLine::CModemLine(ModemSettings settings, QObject* parent)
    : CLineDevice(settings.m_strLineName, parent), m_settings(std::move(settings)),
      m_pDialect(&modemDialectOf({})), m_faxPath(*this)
{
    m_commandTimer.setSingleShot(true);
    connect(&m_commandTimer, &QTimer::timeout, this, &CModemLine::onCommandTimeout);
    m_ringsGoneTimer.setSingleShot(true);
    connect(&m_ringsGoneTimer, &QTimer::timeout, this, [this] {
        if (m_callState == CallState::Offering)
            endCall(LineDisconnectMode::Normal);
    });
    m_playTimer.setInterval(kLineFrameMilliseconds);
    m_playTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_playTimer, &QTimer::timeout, this, &CModemLine::onPlayTick);
    m_faxClock.setInterval(kLineFrameMilliseconds);
    m_faxClock.setTimerType(Qt::PreciseTimer);
    connect(&m_faxClock, &QTimer::timeout, this, [this] {
        if (m_mode == Mode::Fax && m_callState == CallState::Connected)
            (void)runAudioHandler(LineAudioFrame{});
    });
    m_reopenTimer.setInterval(kReopenMs);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] {
        if (openPort()) {
            m_reopenTimer.stop();
            startSetUp();
        }
    });
}

CModemLine::~CModemLine()
{
    close();
}

LineCapabilities CModemLine::capabilities() const
{
    LineCapabilities caps;
    caps.m_dwBearerModes = kLineBearerVoice | kLineBearerPassThrough;
    caps.m_dwMediaModes =
        kLineMediaUnknown | kLineMediaInteractiveVoice | kLineMediaAutomatedVoice | kLineMediaG3Fax;
    // Touch tones on a call (AT+VTS) are V.253's: every voice modem can page.
    caps.m_dwModemCaps = QRVCAP_PAGER;
    if (m_bHandset)
        caps.m_dwModemCaps |= QRVCAP_RECORD_HANDSET | QRVCAP_TELEPHONE_HANDSET;
    if (m_bSpeaker)
        caps.m_dwModemCaps |= QRVCAP_RECORD_HANDSFREE;
    return caps;
}

kx::Result<void, LineError> CModemLine::open()
{
    if (m_bOpen)
        return {};
    m_bOpen = true;
    if (openPort())
        startSetUp();
    else
        m_reopenTimer.start(); // the port may come (a modem plugged in later)
    return {};
}

void CModemLine::close()
{
    if (!m_bOpen)
        return;
    const bool hadCall = m_callState != CallState::Idle;
    if (m_port.isOpen() && m_mode == Mode::Voice) {
        write(modemDleCode('!'));
    }
    if (const auto abort = m_faxPath.close(); abort && m_port.isOpen())
        (void)::write(m_port.fd(), abort->constData(), abort->size());
    if (m_port.isOpen() && hadCall) {
        // The modem hangs up on the next command; nobody waits for its answer any more.
        const QByteArray hangup = "\rATH\r";
        (void)::write(m_port.fd(), hangup.constData(), hangup.size());
    }
    m_bOpen = false;
    m_bLocalAudio = false;
    m_reopenTimer.stop();
    m_playTimer.stop();
    m_faxClock.stop();
    m_bFaxClass = false;
    m_commandTimer.stop();
    m_ringsGoneTimer.stop();
    m_commands.clear();
    m_bWaiting = false;
    m_pReadNotifier.reset();
    m_pWriteNotifier.reset();
    m_port.close();
    m_mode = Mode::Command;
    m_bReady = false;
    if (hadCall) {
        setCallState(CallState::Idle);
        emit callStartedOrEndedBySystem();
    }
}

kx::Result<void, LineError> CModemLine::answer()
{
    if (!m_bOpen)
        return kx::fail(LineError::NotOpen);
    if (m_callState == CallState::Idle)
        return kx::fail(LineError::NoCall);
    if (m_callState != CallState::Offering)
        return kx::fail(LineError::WrongCallState);
    m_ringsGoneTimer.stop();
    setCallState(CallState::Connected);
    send(m_bHasVls ? "AT+VLS=1" : "ATA", [this](Result result, const std::vector<QString>&) {
        if (m_callState != CallState::Connected)
            return;
        if (result == Result::Ok || result == Result::Vcon || result == Result::Connect)
            startVoice();
        else
            endCall(LineDisconnectMode::Normal);
    });
    emit connected();
    return {};
}

kx::Result<void, LineError> CModemLine::dial(const QString& number)
{
    if (!m_bOpen || !m_bReady)
        return kx::fail(LineError::NotOpen);
    if (m_callState != CallState::Idle || m_bLocalAudio)
        return kx::fail(LineError::LineBusy);
    m_nRings = 0;
    m_strCallerNumber.clear();
    m_strCallerName.clear();
    setCallState(CallState::Dialling);
    if (m_faxPath.diallingFax())
        m_faxPath.dial(dialString(number));
    else
        send(
            "ATD" + dialString(number),
            [this](Result result, const std::vector<QString>&) { onDialled(result); }, kDialMs);
    emit callStartedOrEndedBySystem();
    return {};
}

void CModemLine::onDialled(Result result)
{
    if (m_callState != CallState::Dialling)
        return; // hung up while it dialled
    switch (result) {
    case Result::Ok:
    case Result::Vcon:
    case Result::Connect:
        if (m_bFaxClass) {
            // In Class 1 only CONNECT is a fax machine on the line.
            if (result != Result::Connect)
                return endCall(LineDisconnectMode::Unreachable);
            m_faxPath.dialled();
            setCallState(CallState::Connected);
            emit connected();
            return;
        }
        setCallState(CallState::Connected);
        emit connected();
        startVoice();
        return;
    case Result::Busy:
        endCall(LineDisconnectMode::Busy);
        return;
    case Result::NoAnswer:
        endCall(LineDisconnectMode::NoAnswer);
        return;
    case Result::Error:
    case Result::NoCarrier:
    case Result::NoDialtone:
    case Result::TimedOut:
        endCall(LineDisconnectMode::Unreachable);
        return;
    }
}

void CModemLine::hangup()
{
    if (m_callState == CallState::Idle)
        return;
    endCall(std::nullopt);
    emit callStartedOrEndedBySystem();
}

kx::Result<void, LineError> CModemLine::flash()
{
    if (!m_bOpen)
        return kx::fail(LineError::NotOpen);
    if (m_callState != CallState::Connected)
        return kx::fail(LineError::NoCall);
    // A hook flash is a dial modifier: the voice stream pauses for it and goes on.
    stopVoice([this] {
        send("ATD!;", [this](Result, const std::vector<QString>&) {
            if (m_callState == CallState::Connected)
                startVoice();
        });
    });
    return {};
}

kx::Result<void, LineError> CModemLine::startLocalAudio(LocalAudio direction)
{
    if (!m_bOpen || !m_bReady)
        return kx::fail(LineError::NotOpen);
    if (!m_bHandset)
        return kx::fail(LineError::NoLocalDevice);
    if (m_callState != CallState::Idle)
        return kx::fail(LineError::LineBusy);
    if (m_bLocalAudio)
        return kx::fail(LineError::WrongCallState);
    m_bLocalAudio = true;
    send("AT+VLS=2", [this, direction](Result result, const std::vector<QString>&) {
        if (!m_bLocalAudio)
            return;
        if (result != Result::Ok)
            return loseLocalAudio();
        const bool playing = direction == LocalAudio::Play;
        send(playing ? "AT+VTX" : "AT+VRX",
             [this, playing](Result streaming, const std::vector<QString>&) {
                 if (!m_bLocalAudio) {
                     if (streaming == Result::Connect)
                         stopVoice([] {}); // stopped before it began
                     return;
                 }
                 if (streaming != Result::Connect)
                     return loseLocalAudio();
                 if (playing)
                     startPlayClock(0);
             });
    });
    return {};
}

void CModemLine::stopLocalAudio()
{
    if (!std::exchange(m_bLocalAudio, false))
        return;
    const auto giveBack = [this] { send("AT+VLS=0", [](Result, const std::vector<QString>&) {}); };
    // What is played is let finish; a recording stops at once.
    if (m_mode == Mode::Voice && m_stream == Stream::Play && !m_bVoiceStopping)
        finishPlaying(giveBack);
    else
        stopVoice(giveBack);
}

void CModemLine::loseLocalAudio()
{
    if (!m_bLocalAudio)
        return;
    if (m_port.isOpen())
        stopLocalAudio();
    m_bLocalAudio = false;
    emit localAudioEnded();
}

CLineDevice::SelfTest CModemLine::selfTest()
{
    // A modem not in use is opened for the test, and let go after it.
    const bool wasOpen = m_bOpen;
    if (!wasOpen)
        (void)open();
    QPointer<CModemLine> alive(this);
    const bool settled =
        kx::WaitUntil([&] { return !alive || m_bReady || m_trouble != Trouble::None; },
                      std::chrono::milliseconds(kSetUpMs)) == kx::WaitResult::Satisfied;
    if (!alive)
        return SelfTest::NoResponse;
    SelfTest result = SelfTest::NoResponse;
    if (settled && m_trouble == Trouble::None)
        result = SelfTest::Passed;
    else if (settled && m_trouble == Trouble::NoVoice)
        result = SelfTest::NoVoice;
    if (!wasOpen)
        close();
    return result;
}

bool CModemLine::openPort()
{
    auto opened = m_port.open(m_settings.m_strPort, m_settings.m_nSpeed, m_settings.m_strLockDir);
    if (!opened) {
        m_portError = opened.error();
        m_trouble = Trouble::Port;
        return false;
    }
    m_pReadNotifier = std::make_unique<QSocketNotifier>(m_port.fd(), QSocketNotifier::Read);
    connect(m_pReadNotifier.get(), &QSocketNotifier::activated, this, &CModemLine::onReadable);
    m_pWriteNotifier = std::make_unique<QSocketNotifier>(m_port.fd(), QSocketNotifier::Write);
    m_pWriteNotifier->setEnabled(false);
    connect(m_pWriteNotifier.get(), &QSocketNotifier::activated, this, &CModemLine::onWritable);
    m_mode = Mode::Command;
    m_output.clear();
    m_lineText.clear();
    m_bTextDle = false;
    return true;
}

void CModemLine::startSetUp()
{
    m_trouble = Trouble::None;
    m_strIdentity.clear();
    setUpStep(0);
}

// The set-up, one command after the other; each answer decides the next.
void CModemLine::setUpStep(int step)
{
    auto next = [this, step](Result, const std::vector<QString>&) { setUpStep(step + 1); };
    switch (step) {
    case 0:
        // A modem left in voice mode by another program ends it first: DLE ! and a fresh line.
        write(modemDleCode('!') + "\r");
        send(
            "ATZ",
            [this](Result result, const std::vector<QString>&) {
                if (result == Result::TimedOut)
                    return failSetUp(Trouble::Silent);
                setUpStep(1);
            },
            5000);
        return;
    case 1:
        send("ATE0V1Q0", [this](Result result, const std::vector<QString>&) {
            if (result != Result::Ok)
                return failSetUp(Trouble::Silent);
            setUpStep(2);
        });
        return;
    case 2:
        if (m_settings.m_strInit.trimmed().isEmpty())
            return setUpStep(3);
        send(m_settings.m_strInit.trimmed().toLatin1(), next);
        return;
    case 3:
    case 4:
    case 5:
        send(step == 3   ? "ATI"
             : step == 4 ? "AT+GMI"
                         : "AT+GMM",
             [this, step](Result result, const std::vector<QString>& info) {
                 if (result == Result::Ok)
                     for (const QString& line : info)
                         m_strIdentity += (m_strIdentity.isEmpty() ? "" : " ") + line;
                 setUpStep(step + 1);
             });
        return;
    case 6:
        m_pDialect = &modemDialectOf(m_strIdentity);
        send("AT+FCLASS=8", [this](Result result, const std::vector<QString>&) {
            if (result != Result::Ok)
                return failSetUp(Trouble::NoVoice);
            setUpStep(7);
        });
        return;
    case 7:
        send("AT+VSM=?", [this](Result result, const std::vector<QString>& info) {
            const auto chosen = result == Result::Ok
                                    ? chooseModemVoiceFormat(parseModemVoiceFormats(info))
                                    : std::nullopt;
            if (!chosen)
                return failSetUp(Trouble::NoVoice);
            m_format = *chosen;
            setUpStep(8);
        });
        return;
    case 8:
        send("AT+VSM=" + QByteArray::number(m_format.m_nId) + ",8000",
             [this](Result result, const std::vector<QString>&) {
                 if (result != Result::Ok)
                     return failSetUp(Trouble::NoVoice);
                 setUpStep(9);
             });
        return;
    case 9:
        send("AT+VLS=?", [this](Result result, const std::vector<QString>& info) {
            m_bHasVls = result == Result::Ok;
            // V.253 lists one device a line: its number and the letters of what it joins
            // ("H" the handset, "S" the speaker, "T" the telephone line).
            static const QRegularExpression device(
                QStringLiteral(R"re(^\s*\d+\s*,\s*"([A-Z]*)")re"));
            m_bHandset = false;
            m_bSpeaker = false;
            for (const QString& line : info) {
                const auto match = device.match(line);
                if (!match.hasMatch())
                    continue;
                m_bHandset = m_bHandset || match.captured(1).contains(u'H');
                m_bSpeaker = m_bSpeaker || match.captured(1).contains(u'S');
            }
            setUpStep(10);
        });
        return;
    case 10:
        send(m_pDialect->m_pszCallerId, [this](Result result, const std::vector<QString>&) {
            if (result == Result::Ok || !*m_pDialect->m_pszCallerIdAlternative)
                return setUpStep(12);
            setUpStep(11);
        });
        return;
    case 11:
        send(m_pDialect->m_pszCallerIdAlternative, next);
        return;
    case 12:
        if (m_settings.m_strCountry.isEmpty())
            return setUpStep(13);
        send("AT+GCI=" + m_settings.m_strCountry.toLatin1(), next);
        return;
    default:
        m_bReady = true;
        emit readyChanged(true);
        return;
    }
}

void CModemLine::failSetUp(Trouble trouble)
{
    m_trouble = trouble;
    m_bReady = false;
    emit farEndFailed(trouble == Trouble::Silent ? LineError::Silent : LineError::ProtocolError);
    emit readyChanged(false);
}

void CModemLine::send(const QByteArray& command, Done done, int timeoutMs)
{
    m_commands.push_back({command, timeoutMs, std::move(done)});
    if (!m_bWaiting)
        sendNext();
}

void CModemLine::sendNext()
{
    if (m_bWaiting || m_commands.empty() || !m_port.isOpen() || m_mode != Mode::Command)
        return;
    m_bWaiting = true;
    m_info.clear();
    const Command& command = m_commands.front();
    // An empty command waits for the result of what was written before (the end of a stream).
    if (!command.m_text.isEmpty())
        write(command.m_text + "\r");
    m_commandTimer.start(command.m_nTimeoutMs);
}

void CModemLine::write(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return;
    m_output.append(bytes);
    onWritable();
}

void CModemLine::onWritable()
{
    while (!m_output.isEmpty()) {
        const ssize_t n = ::write(m_port.fd(), m_output.constData(), m_output.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                break;
            portLost();
            return;
        }
        m_output.remove(0, n);
    }
    if (m_pWriteNotifier)
        m_pWriteNotifier->setEnabled(!m_output.isEmpty());
}

void CModemLine::onReadable()
{
    char buffer[4096];
    const ssize_t n = ::read(m_port.fd(), buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        portLost();
        return;
    }
    const QByteArray bytes(buffer, n);
    switch (m_mode) {
    case Mode::Voice:
        readVoice(bytes);
        return;
    case Mode::Fax:
        m_faxPath.fromModem(bytes);
        return;
    case Mode::Command:
        readCommandText(bytes);
        return;
    }
}

void CModemLine::readCommandText(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (m_bTextDle) {
            // The modem reports the handset beside it in command mode too (DLE H, DLE h).
            m_bTextDle = false;
            if (c == 'H' || c == 'h')
                setHandsetOffHook(c == 'H');
            continue;
        }
        if (c == kModemDle) {
            m_bTextDle = true;
            continue;
        }
        if (c == '\r' || c == '\n') {
            const QString line = QString::fromLatin1(m_lineText).trimmed();
            m_lineText.clear();
            if (!line.isEmpty())
                onLine(line);
            if (m_mode == Mode::Voice) {
                // The line feed after the CONNECT's carriage return is no sample.
                m_bLineFeedDue = c == '\r';
                readVoice(bytes.mid(i + 1));
                return;
            }
            if (m_mode == Mode::Fax) {
                m_faxPath.fromModem(bytes.mid(i + 1));
                return;
            }
            if (!m_port.isOpen())
                return;
        } else if (m_lineText.size() < 512) {
            // What is longer than a line of a modem is garbage; it is cut, never kept growing.
            m_lineText.append(c);
        }
    }
}

void CModemLine::onLine(const QString& line)
{
    if (line == u"RING" || callerIdField(line)) {
        onUnsolicited(line);
        return;
    }
    if (!m_bWaiting || m_commands.empty()) {
        onUnsolicited(line);
        return;
    }
    const std::optional<Result> result = resultOf(line);
    if (!result) {
        // The echo of the command itself (before ATE0) is no answer to it.
        if (line.toLatin1() != m_commands.front().m_text)
            m_info.push_back(line);
        return;
    }
    m_commandTimer.stop();
    Command command = std::move(m_commands.front());
    m_commands.pop_front();
    m_bWaiting = false;
    const std::vector<QString> info = std::move(m_info);
    m_info.clear();
    if (*result == Result::Connect &&
        (command.m_text == "AT+VTR" || command.m_text == "AT+VRX" || command.m_text == "AT+VTX")) {
        m_mode = Mode::Voice;
        m_stream = command.m_text == "AT+VTR"   ? Stream::Duplex
                   : command.m_text == "AT+VRX" ? Stream::Record
                                                : Stream::Play;
        m_dleReader.reset();
        m_heardBytes.clear();
        m_heard.clear();
    }
    command.m_done(*result, info);
    sendNext();
}

void CModemLine::onUnsolicited(const QString& line)
{
    if (line == u"RING") {
        loseLocalAudio(); // a call wins over the handset
        if (m_callState == CallState::Idle) {
            m_nRings = 0;
            m_strCallerNumber.clear();
            m_strCallerName.clear();
            setCallState(CallState::Offering);
        }
        if (m_callState != CallState::Offering)
            return;
        m_ringsGoneTimer.start(kRingsGoneMs);
        emit ringing(++m_nRings);
        return;
    }
    if (const auto field = callerIdField(line)) {
        if (m_callState != CallState::Offering)
            return;
        // NMBR = P (private) and O (out of area): no number given, as a call without caller ID.
        if (field->first == u"NMBR") {
            if (field->second != u"P" && field->second != u"O") {
                m_strCallerNumber = field->second;
                emit callerIdReceived(m_strCallerNumber, m_strCallerName);
            }
        } else if (field->first == u"NAME") {
            m_strCallerName = field->second;
            if (!m_strCallerNumber.isEmpty())
                emit callerIdReceived(m_strCallerNumber, m_strCallerName);
        }
        return;
    }
    // Anything else the modem says on its own (an echo, garbage) is of no use to the line.
}

void CModemLine::startVoice()
{
    if (m_bFaxClass)
        return; // the call went to fax before its voice stream began
    m_playTimer.stop();
    const QByteArray command = m_bFullDuplex ? "AT+VTR" : "AT+VRX";
    send(command, [this](Result result, const std::vector<QString>&) {
        if (result == Result::Connect) {
            // Both ways at once: the modem plays a frame for each it records, kept ahead by
            // the lead's silence, so that a handler late by less than the lead leaves no gap.
            if (m_stream == Stream::Duplex)
                for (int n = 0; n < kPlayLeadFrames; ++n)
                    writeFrame(LineAudioFrame{});
            return;
        }
        if (result == Result::Error && m_bFullDuplex) {
            // No full duplex on this modem: it records, and what the line plays waits.
            m_bFullDuplex = false;
            if (m_callState == CallState::Connected)
                startVoice();
            return;
        }
        if (m_callState == CallState::Connected) {
            if (result == Result::TimedOut)
                emit farEndFailed(LineError::Stalled);
            endCall(LineDisconnectMode::Normal);
        }
    });
}

void CModemLine::readVoice(const QByteArray& bytes)
{
    if (m_bLineFeedDue && !bytes.isEmpty()) {
        m_bLineFeedDue = false;
        if (bytes.front() == '\n')
            return readVoice(bytes.mid(1));
    }
    CModemDleReader::Chunk chunk = m_dleReader.read(bytes);
    m_heardBytes += chunk.m_data;
    decodeModemSamples(m_format.m_format, m_heardBytes, m_heard);
    for (char event : chunk.m_events) {
        onVoiceEvent(event);
        if (m_mode != Mode::Voice || !m_port.isOpen())
            return;
    }
    std::size_t used = 0;
    while (m_heard.size() - used >= static_cast<std::size_t>(kLineFrameSamples) && audioRuns() &&
           !m_bVoiceStopping) {
        LineAudioFrame frame;
        std::copy_n(m_heard.begin() + static_cast<std::ptrdiff_t>(used), kLineFrameSamples,
                    frame.begin());
        used += kLineFrameSamples;
        const LineAudioFrame reply = runAudioHandler(frame);
        if (m_mode != Mode::Voice || m_bVoiceStopping || !m_port.isOpen())
            break;
        if (m_bLocalAudio)
            continue; // the handset records: nothing goes back to it
        if (m_stream == Stream::Duplex) {
            writeFrame(reply);
        } else if (std::any_of(reply.begin(), reply.end(), [](std::int16_t s) { return s != 0; })) {
            // The handler has something to say: the half-duplex modem stops recording to play it.
            startPlaying(reply);
            break;
        }
    }
    m_heard.erase(m_heard.begin(),
                  m_heard.begin() + static_cast<std::ptrdiff_t>(std::min(used, m_heard.size())));
    if (chunk.m_bEnded) {
        m_mode = Mode::Command;
        m_bVoiceStopping = false;
        m_dleReader.reset();
        readCommandText(chunk.m_rest);
    }
}

void CModemLine::writeFrame(const LineAudioFrame& frame)
{
    write(shieldModemData(encodeModemSamples(m_format.m_format, frame.data(), kLineFrameSamples)));
}

void CModemLine::startPlaying(const LineAudioFrame& first)
{
    stopVoice([this, first] {
        if (m_callState != CallState::Connected)
            return;
        send("AT+VTX", [this, first](Result result, const std::vector<QString>&) {
            if (m_callState != CallState::Connected)
                return;
            if (result != Result::Connect)
                return startVoice(); // it would not play: it records again
            m_nQuietFrames = 0;
            writeFrame(first);
            startPlayClock(1);
        });
    });
}

// The modem's playing begins, `written` frames given it already: its lead is filled at once.
void CModemLine::startPlayClock(qint64 written)
{
    m_playClock.start();
    m_nPlayedFrames = written;
    m_playTimer.start();
    onPlayTick();
}

// The frames of the half-duplex modem's playing due by now: the handler hears silence, its
// frames are played.
void CModemLine::onPlayTick()
{
    const auto playing = [this] {
        return m_mode == Mode::Voice && m_stream == Stream::Play && !m_bVoiceStopping &&
               audioRuns();
    };
    if (!playing()) {
        m_playTimer.stop();
        return;
    }
    const qint64 due = m_playClock.elapsed() / kLineFrameMilliseconds + kPlayLeadFrames;
    // Behind by the whole lead, the modem has run dry already: what it missed would only come
    // late, so the lead is filled again from now.
    m_nPlayedFrames = std::max(m_nPlayedFrames, due - kPlayLeadFrames);
    while (m_nPlayedFrames < due) {
        const LineAudioFrame reply = runAudioHandler(LineAudioFrame{});
        if (!playing())
            return;
        writeFrame(reply);
        ++m_nPlayedFrames;
        if (m_bLocalAudio)
            continue; // the handset plays until it is stopped
        const bool quiet =
            std::all_of(reply.begin(), reply.end(), [](std::int16_t s) { return s == 0; });
        m_nQuietFrames = quiet ? m_nQuietFrames + 1 : 0;
        if (m_nQuietFrames < kQuietFramesToRecord)
            continue;
        // Played out: the modem records again.
        finishPlaying([this] {
            if (m_callState == CallState::Connected)
                startVoice();
        });
        return;
    }
}

void CModemLine::finishPlaying(std::function<void()> then)
{
    m_playTimer.stop();
    write(modemDleCode(kModemEtx));
    m_mode = Mode::Command;
    m_commands.push_front(
        {QByteArray(), kCommandMs,
         [then = std::move(then)](Result, const std::vector<QString>&) { then(); }});
    m_bWaiting = true;
    m_info.clear();
    m_commandTimer.start(kCommandMs);
}

void CModemLine::onVoiceEvent(char event)
{
    switch (event) {
    case 'b': // busy tone: the far end has hung up
    case 'd': // dial tone: the exchange gave the line back
        if (m_callState == CallState::Connected && !m_bVoiceStopping)
            endCall(LineDisconnectMode::Normal);
        return;
    case 'c':
        // The fax calling tone: while the modem plays, its report is all there is of it.
        if (m_stream == Stream::Play)
            m_faxPath.onCallingTone();
        return;
    case 'H':
    case 'h':
        setHandsetOffHook(event == 'H');
        return;
    case 'R': // a call rings: it wins over the handset
        loseLocalAudio();
        return;
    default:
        // While the modem records, touch tones and the fax calling tone are in the audio, where
        // the media framework finds them; while it plays, the modem's report is all there is.
        if (m_stream == Stream::Play && ((event >= '0' && event <= '9') || event == '*' ||
                                         event == '#' || (event >= 'A' && event <= 'D')))
            emit digitReceived(event);
        return;
    }
}

// Ends the voice stream (DLE !) and runs then once the modem is back in command mode.
void CModemLine::stopVoice(std::function<void()> then)
{
    if (m_mode != Mode::Voice) {
        then();
        return;
    }
    m_bVoiceStopping = true;
    m_playTimer.stop();
    write(modemDleCode('!'));
    // A modem that records ends its data with DLE ETX and then says OK; one that plays says OK
    // at once. The empty command waits for it.
    if (m_stream == Stream::Play) {
        m_mode = Mode::Command;
        m_bVoiceStopping = false;
    }
    m_commands.push_front(
        {QByteArray(), kCommandMs, [then](Result, const std::vector<QString>&) { then(); }});
    m_bWaiting = true;
    m_info.clear();
    m_commandTimer.start(kCommandMs);
}

void CModemLine::endCall(std::optional<LineDisconnectMode> farEnd)
{
    const CallState was = m_callState;
    m_ringsGoneTimer.stop();
    setCallState(CallState::Idle);
    if (was == CallState::Dialling && m_bWaiting && !m_commands.empty() &&
        m_commands.front().m_text.startsWith("ATD"))
        write("\r"); // any character ends the dialling: NO CARRIER, which nobody waits for now
    const std::optional<QByteArray> faxAbort = m_faxPath.close();
    if (m_bFaxClass)
        leaveFax(faxAbort);
    else if (was == CallState::Connected || was == CallState::Dialling)
        stopVoice([this] { send(m_bHasVls ? "AT+VLS=0" : "ATH", [](Result, const auto&) {}); });
    if (farEnd)
        emit disconnected(*farEnd);
}

void CModemLine::enterFax()
{
    m_mode = Mode::Fax;
    m_faxClock.start();
}

void CModemLine::leaveFax(const std::optional<QByteArray>& abort)
{
    m_faxClock.stop();
    const bool ownedByFax = m_mode == Mode::Fax;
    m_mode = Mode::Command;
    m_bFaxClass = false;
    if (ownedByFax && abort) {
        // The modem ends what it sends or waits for, with one result, which the empty command
        // waits for before the hang-up goes.
        write(*abort);
        m_commands.push_front({QByteArray(), kCommandMs, [](Result, const auto&) {}});
        m_bWaiting = true;
        m_info.clear();
        m_commandTimer.start(kCommandMs);
    }
    const auto ignore = [](Result, const std::vector<QString>&) {};
    send("ATH", ignore);
    send("AT+FCLASS=8", ignore);
    send("AT+VSM=" + QByteArray::number(m_format.m_nId) + ",8000", ignore);
    sendNext();
}

void CModemLine::onCommandTimeout()
{
    if (!m_bWaiting || m_commands.empty())
        return;
    Command command = std::move(m_commands.front());
    m_commands.pop_front();
    m_bWaiting = false;
    if (m_mode == Mode::Voice) {
        // The stream did not end: the modem is taken as back in command mode.
        m_mode = Mode::Command;
        m_bVoiceStopping = false;
    }
    command.m_done(Result::TimedOut, m_info);
    sendNext();
}

void CModemLine::portLost()
{
    const CallState was = m_callState;
    m_pReadNotifier.reset();
    m_pWriteNotifier.reset();
    m_port.close();
    m_commandTimer.stop();
    m_ringsGoneTimer.stop();
    m_playTimer.stop();
    m_faxClock.stop();
    (void)m_faxPath.close();
    m_bFaxClass = false;
    m_commands.clear();
    m_bWaiting = false;
    m_mode = Mode::Command;
    m_bVoiceStopping = false;
    m_bReady = false;
    m_trouble = Trouble::Port;
    m_portError = CModemPort::Error::NotThere;
    loseLocalAudio();
    emit farEndFailed(LineError::ConnectionLost);
    setHandsetOffHook(false); // the telephone went with the modem
    if (was != CallState::Idle) {
        setCallState(CallState::Idle);
        emit disconnected(LineDisconnectMode::Normal);
    }
    emit readyChanged(false);
    if (m_bOpen)
        m_reopenTimer.start();
}

void CModemLine::setHandsetOffHook(bool offHook)
{
    if (offHook == m_bHandsetOffHook)
        return;
    m_bHandsetOffHook = offHook;
    emit handsetChanged(offHook);
}

void CModemLine::setCallState(CallState state)
{
    m_callState = state;
}
