#include "platform/line/modem/CModemFaxFrontEnd.h"

#include "platform/line/modem/ModemVoice.h"

#include <QRegularExpression>
#include <algorithm>
#include <new>
#include <spandsp.h>
#include <utility>

namespace {

// T.30 asks 75 ms +-20 between the far end's signal and ours, and between two of ours.
constexpr const char* kGapCommand = "AT+FTS=8";
// What breaks off a receive command: any character does.
constexpr char kAbort = 0x18;
// Back-to-back flags that tell the engine the far end's framing has begun.
constexpr int kFramingFlags = 5;
// Flag octets after the last frame, so that it ends whole before the carrier goes.
constexpr int kClosingFlags = 3;

bool isFast(int type)
{
    return type == T30_MODEM_V27TER || type == T30_MODEM_V29 || type == T30_MODEM_V17;
}

// The T.31 number of a fast modulation: its rate in hundreds; V.17's one more with the long
// training, two more with the short.
QByteArray modulation(int type, int bitRate, int shortTrain)
{
    const int hundreds = bitRate / 100;
    return QByteArray::number(type == T30_MODEM_V17 ? hundreds + (shortTrain ? 2 : 1) : hundreds);
}

QByteArray frameBytes(const std::uint8_t* msg, int len)
{
    return QByteArray(reinterpret_cast<const char*>(msg), len);
}

} // namespace

CModemFaxFrontEnd::CModemFaxFrontEnd(kx::dsp::FaxRole role, int modems, Start start, Writer write)
    : FaxFrontEnd(role), m_nModems(modems), m_write(std::move(write))
{
    m_t30 = t30_init(nullptr, role == kx::dsp::FaxRole::Calling, &onSetRxType, this, &onSetTxType,
                     this, &onSendHdlc, this);
    if (!m_t30)
        throw std::bad_alloc();
    // The framer and the engine's own frame handler: the deframer's frames and its reports of
    // framing go to the engine as they would from a soft modem.
    m_framer = hdlc_tx_init(nullptr, FALSE, 1, FALSE, &onFramerEmpty, this);
    m_deframer = hdlc_rx_init(nullptr, FALSE, TRUE, kFramingFlags, &t30_hdlc_accept, m_t30);
    if (!m_framer || !m_deframer) {
        if (m_framer)
            hdlc_tx_free(m_framer);
        if (m_deframer)
            hdlc_rx_free(m_deframer);
        t30_free(m_t30);
        throw std::bad_alloc();
    }
    if (start == Start::HdlcReceiving) {
        // The dial's CONNECT: the modem heard the far end's flags and reads its first frame.
        m_bAnswered = true;
        m_bRxCarrier = true;
        setState(State::HdlcReceiving);
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_UP, TRUE);
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_FRAMING_OK, TRUE);
    }
}

CModemFaxFrontEnd::~CModemFaxFrontEnd()
{
    m_write = nullptr;
    hdlc_tx_free(m_framer);
    hdlc_rx_free(m_deframer);
    t30_free(m_t30);
}

void CModemFaxFrontEnd::process(std::span<const std::int16_t> in, std::span<std::int16_t> out)
{
    std::fill(out.begin(), out.end(), std::int16_t{0});
    if (!m_bStarted) {
        // What the modem said before the terminal had set the engine up is read now.
        m_bStarted = true;
        if (!m_early.isEmpty())
            fromModem(std::exchange(m_early, QByteArray()));
    }
    t30_timer_update(m_t30, static_cast<int>(in.size()));
    m_bHoldReceive = false;
    pump();
}

void CModemFaxFrontEnd::fromModem(const QByteArray& bytes)
{
    if (!m_bStarted) {
        m_early += bytes;
        return;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The line feed of the CONNECT that starts the data is not data.
        if (std::exchange(m_bLineEnded, false) && bytes[i] == '\n')
            continue;
        if (m_state == State::HdlcReceiving || m_state == State::DataReceiving)
            readData(bytes, i);
        else
            readLine(bytes[i]);
    }
    pump();
}

QByteArray CModemFaxFrontEnd::abortBytes() const
{
    switch (m_state) {
    case State::Idle:
        return {};
    case State::Commanded:
        return m_command == Command::ReceiveHdlc || m_command == Command::ReceiveData
                   ? QByteArray(1, kAbort)
                   : QByteArray();
    case State::HdlcSending:
    case State::FrameSending:
        return modemDleCode(kModemEtx);
    case State::HdlcReceiving:
    case State::DataReceiving:
        return QByteArray(1, kAbort);
    }
    return {};
}

bool CModemFaxFrontEnd::busy() const
{
    return m_state != State::Idle;
}

int CModemFaxFrontEnd::modemsOf(const std::vector<QString>& info)
{
    static const QRegularExpression number(QStringLiteral(R"(\d+)"));
    int modems = 0;
    for (const QString& line : info) {
        for (auto it = number.globalMatch(line); it.hasNext();) {
            switch (it.next().captured().toInt()) {
            case 24:
            case 48:
                modems |= T30_SUPPORT_V27TER;
                break;
            case 72:
            case 96:
                modems |= T30_SUPPORT_V29;
                break;
            case 73:
            case 74:
            case 97:
            case 98:
            case 121:
            case 122:
            case 145:
            case 146:
                modems |= T30_SUPPORT_V17;
                break;
            default:
                break;
            }
        }
    }
    return modems;
}

void CModemFaxFrontEnd::onSetRxType(void* user, int type, int bitRate, int shortTrain, int useHdlc)
{
    auto* self = static_cast<CModemFaxFrontEnd*>(user);
    self->m_rx = {type, bitRate, shortTrain, useHdlc != 0};
    self->m_bRxNew = true;
}

void CModemFaxFrontEnd::onSetTxType(void* user, int type, int bitRate, int shortTrain, int useHdlc)
{
    auto* self = static_cast<CModemFaxFrontEnd*>(user);
    self->m_tx = {type, bitRate, shortTrain, useHdlc != 0};
    self->m_bTxNew = true;
}

void CModemFaxFrontEnd::onSendHdlc(void* user, const std::uint8_t* msg, int len)
{
    auto* self = static_cast<CModemFaxFrontEnd*>(user);
    if (msg && len > 0)
        self->m_frames.emplace_back(frameBytes(msg, len));
    else
        self->m_frames.emplace_back(std::nullopt);
}

void CModemFaxFrontEnd::pump()
{
    // The engine is told only from here, never from inside its own callbacks.
    if (m_bPumping)
        return;
    m_bPumping = true;
    for (;;) {
        if (m_nStepsDone > 0) {
            --m_nStepsDone;
            t30_front_end_status(m_t30, T30_FRONT_END_SEND_STEP_COMPLETE);
            continue;
        }
        if (!advance())
            break;
    }
    m_bPumping = false;
}

bool CModemFaxFrontEnd::wantsToSend() const
{
    return (m_bTxNew && m_tx.type != T30_MODEM_NONE && m_tx.type != T30_MODEM_DONE) ||
           !m_frames.empty();
}

// One move of the modem towards what the engine wants; false when there is none to make now.
bool CModemFaxFrontEnd::advance()
{
    switch (m_state) {
    case State::Idle:
        if (std::exchange(m_bRefusedTraining, false)) {
            // In place of the training the far end was promised it hears a burst of V.21 flags
            // that carries no frame: the training check did not come, and it answers FTT, which
            // makes T.30 try the next slower modulation. Left without a carrier, a receiver
            // would wait longer for the training than the engine waits for its answer.
            command("AT+FTH=3", Command::StandIn);
            return true;
        }
        if (m_bTxNew)
            return startTransmit();
        if (!m_frames.empty()) {
            // Frames with the carrier off: the end of frames whose last said it was the last
            // (the modem turned its carrier off then), or frames the modem would not send.
            if (!m_frames.front() || m_bTxRefused) {
                m_frames.pop_front();
                stepDone();
                return true;
            }
            command("AT+FTH=3", Command::SendHdlc);
            return true;
        }
        return startReceive();
    case State::Commanded:
        // A receive that waits for its carrier gives way to a wish to send or to hear another.
        if ((m_command == Command::ReceiveHdlc || m_command == Command::ReceiveData) &&
            (wantsToSend() || m_bRxNew)) {
            m_write(QByteArray(1, kAbort));
            m_command = Command::Abort;
            return true;
        }
        return false;
    case State::HdlcSending:
    case State::FrameSending: {
        const bool framed = m_state == State::FrameSending;
        if (std::exchange(m_bTxNew, false) &&
            !(framed ? isFast(m_tx.type) && m_tx.hdlc : m_tx.type == T30_MODEM_V21)) {
            // The engine wants something else than these frames: the carrier goes first.
            endFrames();
            m_bTxNew = true;
            command({}, Command::DropCarrier);
            return true;
        }
        if (m_frames.empty())
            return false;
        if (!m_frames.front()) {
            m_frames.pop_front();
            endFrames();
            command({}, Command::EndHdlc);
            return true;
        }
        if (framed) {
            sendFramed(*m_frames.front());
            m_frames.pop_front();
            stepDone();
            return true;
        }
        // After a DCS the training check follows (the frame's third octet is its FCF, with the
        // bit that tells which end sent the DIS).
        m_bDcsSent = m_frames.front()->size() >= 3 &&
                     (static_cast<std::uint8_t>(m_frames.front()->at(2)) & 0xFE) == T30_DCS;
        m_write(shieldModemData(*m_frames.front()) + modemDleCode(kModemEtx));
        m_frames.pop_front();
        command({}, Command::SendFrame);
        return true;
    }
    case State::HdlcReceiving:
    case State::DataReceiving:
        return false;
    }
    return false;
}

bool CModemFaxFrontEnd::startTransmit()
{
    const Wish wish = m_tx;
    switch (wish.type) {
    case T30_MODEM_PAUSE:
        m_bTxNew = false;
        if (wish.shortTrain <= 0) {
            stepDone();
            return true;
        }
        command("AT+FTS=" + QByteArray::number(std::clamp((wish.shortTrain + 9) / 10, 1, 255)),
                Command::Silence);
        m_bGapDone = true;
        return true;
    case T30_MODEM_CED:
        m_bTxNew = false;
        if (role() == kx::dsp::FaxRole::Answering && !m_bAnswered) {
            command("ATA", Command::Answer);
            return true;
        }
        stepDone();
        return true;
    case T30_MODEM_V21:
    case T30_MODEM_V27TER:
    case T30_MODEM_V29:
    case T30_MODEM_V17:
        if (!m_bGapDone) {
            command(kGapCommand, Command::Gap);
            return true;
        }
        m_bTxNew = false;
        m_bGapDone = false;
        m_bTxRefused = false;
        if (wish.type == T30_MODEM_V21)
            command("AT+FTH=3", Command::SendHdlc);
        else if (wish.hdlc)
            command("AT+FTM=" + modulation(wish.type, wish.bitRate, wish.shortTrain),
                    Command::SendFrames);
        else
            command("AT+FTM=" + modulation(wish.type, wish.bitRate, wish.shortTrain),
                    Command::SendData);
        return true;
    default:
        // Nothing to send (CNG is the dialling modem's own), or nothing more.
        m_bTxNew = false;
        return true;
    }
}

bool CModemFaxFrontEnd::startReceive()
{
    m_bRxNew = false;
    if (m_bHoldReceive)
        return false;
    switch (m_rx.type) {
    case T30_MODEM_V21:
        command("AT+FRH=3", Command::ReceiveHdlc);
        return true;
    case T30_MODEM_V27TER:
    case T30_MODEM_V29:
    case T30_MODEM_V17:
        // With ECM the data are frames, which the front end takes out of the bits.
        m_bRxFramed = m_rx.hdlc;
        command("AT+FRM=" + modulation(m_rx.type, m_rx.bitRate, m_rx.shortTrain),
                Command::ReceiveData);
        return true;
    default:
        return false;
    }
}

// Writes the command (none: the result of what was written last is awaited) and waits for it.
void CModemFaxFrontEnd::command(const QByteArray& text, Command command)
{
    if (!text.isEmpty())
        m_write(text + "\r");
    m_command = command;
    setState(State::Commanded);
}

void CModemFaxFrontEnd::readLine(char c)
{
    if (c != '\r' && c != '\n') {
        // A DLE in command mode is the tail of a stream; a line longer than a modem's is noise.
        if (c != kModemDle && m_line.size() < 256)
            m_line.append(c);
        return;
    }
    m_bLineEnded = c == '\r';
    const QByteArray line = std::exchange(m_line, QByteArray()).trimmed();
    if (line.isEmpty() || m_state != State::Commanded)
        return; // a result nobody waits for, or the echo of a blank
    if (line == "OK")
        onCommandResult(m_command, Result::Ok);
    else if (line.startsWith("CONNECT"))
        onCommandResult(m_command, Result::Connect);
    else if (line == "NO CARRIER")
        onCommandResult(m_command, Result::NoCarrier);
    else if (line == "ERROR")
        onCommandResult(m_command, Result::Error);
    else if (line == "+FCERROR")
        onCommandResult(m_command, Result::CarrierError);
    // Anything else (an echo, information text) is no result.
}

void CModemFaxFrontEnd::readData(const QByteArray& bytes, qsizetype& at)
{
    QByteArray data;
    bool ended = false;
    for (; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (m_bDle) {
            m_bDle = false;
            if (c == kModemDle) {
                data.append(c);
            } else if (c == kModemEtx) {
                ended = true;
                break;
            }
            // Any other DLE code is the modem's report of nothing the fax needs.
        } else if (c == kModemDle) {
            m_bDle = true;
        } else {
            data.append(c);
        }
    }
    if (m_state == State::DataReceiving && m_bRxFramed) {
        // The modem gives the first bit of the line as the least significant of each octet, the
        // deframer takes the most significant first.
        if (!data.isEmpty()) {
            auto* octets = reinterpret_cast<std::uint8_t*>(data.data());
            bit_reverse(octets, octets, static_cast<int>(data.size()));
            hdlc_rx_put(m_deframer, octets, static_cast<int>(data.size()));
        }
        if (ended)
            command({}, Command::DataResult);
    } else if (m_state == State::DataReceiving) {
        if (!data.isEmpty())
            t30_non_ecm_put_chunk(m_t30, reinterpret_cast<const std::uint8_t*>(data.constData()),
                                  static_cast<int>(data.size()));
        if (ended)
            command({}, Command::DataResult);
    } else {
        // A frame longer than any of T.30's is cut, never kept growing.
        if (m_received.size() < 1024)
            m_received += data;
        if (ended)
            command({}, Command::FrameResult);
    }
}

void CModemFaxFrontEnd::onCommandResult(Command asked, Result result)
{
    setState(State::Idle);
    switch (asked) {
    case Command::Answer:
        // Answered: the modem sent the answer tone and its V.21 carrier is on for our frames.
        if (result == Result::Connect) {
            m_bAnswered = true;
            setState(State::HdlcSending);
        }
        stepDone();
        return;
    case Command::Silence:
    case Command::EndHdlc:
    case Command::EndData:
        stepDone();
        return;
    case Command::Gap:
        m_bGapDone = true;
        return;
    case Command::StandIn:
        if (result == Result::Connect) {
            m_write(modemDleCode(kModemEtx));
            command({}, Command::DropCarrier);
        }
        return;
    case Command::DropCarrier:
        return;
    case Command::Abort:
        carrierDown();
        return;
    case Command::SendHdlc:
        if (result == Result::Connect)
            setState(State::HdlcSending);
        else
            m_bTxRefused = true; // the frames are dropped as the far end would miss them
        return;
    case Command::SendFrames:
        if (result != Result::Connect) {
            m_bTxRefused = true;
            return;
        }
        // The far end's receiver trains and then finds its framing in 200 ms of flags.
        hdlc_tx_restart(m_framer);
        hdlc_tx_flags(m_framer, std::max(m_tx.bitRate / 40, kFramingFlags));
        setState(State::FrameSending);
        return;
    case Command::SendFrame:
        // CONNECT: the modem takes the next frame; OK: that was the last, the carrier is off.
        if (result == Result::Connect)
            setState(State::HdlcSending);
        else if (result != Result::Ok)
            m_bTxRefused = true;
        stepDone();
        return;
    case Command::SendData:
        if (result != Result::Connect) {
            // The modem refuses the modulation: nothing goes, and the far end is made to answer
            // the training that did not come. Refused for a page, after the training went, the
            // far end's answer to the missing page moves the engine on.
            stepDone();
            m_bRefusedTraining = m_bDcsSent;
            return;
        }
        m_bDcsSent = false;
        sendData();
        return;
    case Command::ReceiveHdlc:
        if (result != Result::Connect) {
            m_bHoldReceive = true;
            carrierDown();
            return;
        }
        m_bRxCarrier = true;
        m_received.clear();
        m_bDle = false;
        setState(State::HdlcReceiving);
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_UP, TRUE);
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_FRAMING_OK, TRUE);
        return;
    case Command::FrameResult:
        frameReceived(result == Result::Ok);
        return;
    case Command::ReceiveData:
        if (result == Result::CarrierError) {
            // The far end sends frames instead (it did not hear our answer): they are read.
            command("AT+FRH=3", Command::ReceiveHdlc);
            return;
        }
        if (result != Result::Connect) {
            m_bHoldReceive = true;
            return;
        }
        m_bRxCarrier = true;
        m_bDle = false;
        setState(State::DataReceiving);
        if (m_bRxFramed) {
            hdlc_rx_restart(m_deframer);
            t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_TRAINING_SUCCEEDED, TRUE);
            t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_UP, TRUE);
            return;
        }
        m_bRxData = true;
        t30_non_ecm_put_bit(m_t30, SIG_STATUS_CARRIER_UP);
        t30_non_ecm_put_bit(m_t30, SIG_STATUS_TRAINING_SUCCEEDED);
        return;
    case Command::DataResult:
        carrierDown();
        return;
    }
}

void CModemFaxFrontEnd::sendData()
{
    // The whole of the training check or the page goes at once; the modem's flow control paces
    // it. DLE ETX ends it, and the modem says OK once it has sent the last bit.
    QByteArray out;
    std::uint8_t chunk[256];
    for (;;) {
        const int n = t30_non_ecm_get_chunk(m_t30, chunk, static_cast<int>(sizeof chunk));
        if (n > 0)
            out += shieldModemData(frameBytes(chunk, n));
        if (n < static_cast<int>(sizeof chunk))
            break;
    }
    m_write(out + modemDleCode(kModemEtx));
    command({}, Command::EndData);
}

void CModemFaxFrontEnd::onFramerEmpty(void* user)
{
    static_cast<CModemFaxFrontEnd*>(user)->m_bFramerEmpty = true;
}

// The framer's octets in the modem's bit order, until it has taken its frame or `most` came.
QByteArray CModemFaxFrontEnd::framedBytes(qsizetype most)
{
    QByteArray out;
    while (!m_bFramerEmpty && out.size() < most) {
        const int octet = hdlc_tx_get_byte(m_framer);
        if (octet < 0)
            break;
        out.append(static_cast<char>(bit_reverse8(static_cast<std::uint8_t>(octet))));
    }
    return out;
}

void CModemFaxFrontEnd::sendFramed(const QByteArray& frame)
{
    m_bFramerEmpty = false;
    if (hdlc_tx_frame(m_framer, reinterpret_cast<const std::uint8_t*>(frame.constData()),
                      static_cast<std::size_t>(frame.size())) != 0)
        return; // longer than any of T.30's frames: it goes missing, and the far end asks again
    // The preamble's flags first, once; then the frame, bit-stuffed, with its check octets.
    m_write(shieldModemData(framedBytes(4 * frame.size() + m_tx.bitRate / 40 + 64)));
}

void CModemFaxFrontEnd::endFrames()
{
    QByteArray flags;
    for (int i = 0; m_state == State::FrameSending && i < kClosingFlags; ++i) {
        const int octet = hdlc_tx_get_byte(m_framer);
        if (octet >= 0)
            flags.append(static_cast<char>(bit_reverse8(static_cast<std::uint8_t>(octet))));
    }
    m_write(shieldModemData(flags) + modemDleCode(kModemEtx));
}

void CModemFaxFrontEnd::frameReceived(bool ok)
{
    // The modem gives the frame with its two check octets, which the engine does not take.
    QByteArray frame = std::exchange(m_received, QByteArray());
    if (frame.size() >= 2)
        frame.chop(2);
    const bool final = frame.size() >= 2 && (static_cast<std::uint8_t>(frame[1]) & 0x10);
    t30_hdlc_accept(m_t30, reinterpret_cast<const std::uint8_t*>(frame.constData()),
                    static_cast<int>(frame.size()), ok ? TRUE : FALSE);
    // After the last frame of a burst the far end's carrier goes, which moves the engine on.
    if (final)
        carrierDown();
}

void CModemFaxFrontEnd::carrierDown()
{
    if (!m_bRxCarrier)
        return;
    m_bRxCarrier = false;
    if (std::exchange(m_bRxData, false))
        t30_non_ecm_put_bit(m_t30, SIG_STATUS_CARRIER_DOWN);
    else
        t30_hdlc_accept(m_t30, nullptr, SIG_STATUS_CARRIER_DOWN, TRUE);
}
