/*
 * Plays the part of a modem that a computer drives with AT commands over a pseudo-terminal. Bytes
 * from the port come in through one entry point and are handed on by the current mode: gathered
 * into command lines, unpacked as a voice stream, or passed to the fax modem. The exchange brings
 * rings, call progress and audio frames. What the computer plays waits in one sample queue, which
 * the frames drain and whose length pauses and resumes the port. A command that takes time sends
 * no result when it starts; the call that completes it goes back to command mode and sends the
 * result then.
 */
#include "tools/kexora-modemsim/CSimVoiceModem.h"

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/LineAudio.h"
#include "tools/kexora-modemsim/CSimExchange.h"
#include "tools/kexora-modemsim/CSimLocalSet.h"
#include "tools/kexora-modemsim/CSimPty.h"
#include "tools/kexora-modemsim/SimLog.h"
#include "tools/kexora-modemsim/SimSampleCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <spandsp.h>

namespace {

// In a voice stream a DLE followed by a code is an event or an order, and a DLE that belongs to
// the samples is sent twice. ETX marks the end of a stream, CAN drops it.
constexpr char kDle = 0x10;
constexpr char kEtx = 0x03;
constexpr char kCan = 0x18;

// The computer is held back while this much is waiting to be played, and let go again below
// half of it.
constexpr std::size_t kPlayHighWater = kx::dsp::kSampleRate;

// The level below which the line counts as silent for AT+VSD.
constexpr float kSilenceDbm0 = -43.0f;

// AT+VLS devices: which of them put the modem on the telephone line, and which play and record
// on the telephone set or speaker alone.
struct Device
{
    // The value of AT+VLS and also the position in kDevices: m_device is used directly as an
    // index, so a new row must keep ids and positions equal.
    int id;
    const char* label;
    // Choosing a device with this set takes the modem off hook, and choosing one without it hangs
    // up.
    bool line;
    bool local;
};
// Devices 3 and 5 name a set or speaker as well, but have local false, so their sound passes over
// the line alone.
constexpr Device kDevices[] = {
    {0, "", false, false},  {1, "T", true, false}, {2, "H", false, true},
    {3, "HT", true, false}, {4, "S", false, true}, {5, "ST", true, false},
};

// Makes bytes readable in the log: the three bytes 41 10 0d come out as A<10><0d>.
std::string printable(std::string_view bytes)
{
    std::string text;
    for (char c : bytes) {
        if (c >= 0x20 && c < 0x7f) {
            text += c;
        } else {
            char hex[8];
            // Without the cast a byte of 0x80 or more could be widened with its sign and print as
            // eight hex digits.
            std::snprintf(hex, sizeof hex, "<%02x>", static_cast<unsigned char>(c));
            text += hex;
        }
    }
    return text;
}

// Spaces are dropped too, so a position in the result may lie earlier than the same character in
// the input; faxBytes allows for that.
std::string upper(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Takes unsigned decimals of one to six digits, so the sum stays at or below 999999 and cannot
// overflow. Empty text, a sign or a space gives nullopt.
std::optional<int> toInt(std::string_view text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Splits at the commas outside brackets and braces: "[697,1209,20],5" gives "[697,1209,20]" and
// "5".
std::vector<std::string> splitTopLevel(std::string_view args)
{
    // Starting with one empty part means there is a first element even for empty input, which
    // callers rely on when they read index 0 unchecked.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : args) {
        if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
        if (c == ',' && depth == 0)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// A dual tone of `ms` milliseconds (a frequency of 0 is left out), appended to `out`.
void appendDualTone(int f1, int f2, int ms, std::deque<std::int16_t>& out)
{
    const int samples = kx::dsp::samplesForMs(ms);
    // A pair of zeros means silence, which needs no tone generator.
    if (f1 == 0 && f2 == 0) {
        out.insert(out.end(), static_cast<std::size_t>(samples), 0);
        return;
    }
    tone_gen_descriptor_t* descriptor =
        tone_gen_descriptor_init(nullptr, f1, -10, f2, f2 ? -10 : 0, ms, 0, 0, 0, 0);
    tone_gen_state_t* state = tone_gen_init(nullptr, descriptor);
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(samples));
    const int n = tone_gen(state, buffer.data(), samples);
    // Appends the samples the generator says it made, not the whole buffer, so a shorter tone
    // brings no padding with it.
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::max(0, n));
    tone_gen_free(state);
    tone_gen_descriptor_free(descriptor);
}

// Adds one DTMF digit lasting `ms` to `out`. A digit the generator refuses adds nothing.
void appendDigit(char digit, int ms, std::deque<std::int16_t>& out)
{
    kx::dsp::DtmfGenerator generator(ms, 50);
    if (!generator.queue(std::string_view(&digit, 1)).ok())
        return;
    kx::dsp::Frame frame;
    while (!generator.idle()) {
        const int n = generator.generate(frame);
        out.insert(out.end(), frame.begin(), frame.begin() + n);
        // A generator that yields no samples without turning idle would otherwise keep this loop
        // running for good.
        if (n == 0)
            break;
    }
}

// Turns a parsed command back into text, so that what follows +FCLASS=1 on a line can be given to
// the fax modem. A basic command E with number 0 becomes "E0", and +IFC set to 2,2 becomes
// "+IFC=2,2;", where the semicolon lets another command follow.
std::string commandText(const SimAtCommand& c)
{
    std::string text = c.name;
    // A dial command has its whole string in args, and no number is written between the two.
    if (c.name == "D")
        return text + c.args;
    const bool extended = c.name[0] == '+' || c.name[0] == '#';
    if (!extended)
        text += std::to_string(c.number);
    switch (c.form) {
    case SimAtCommand::Form::Action:
        break;
    case SimAtCommand::Form::Set:
        text += "=" + c.args;
        break;
    case SimAtCommand::Form::Query:
        text += "?";
        break;
    case SimAtCommand::Form::Test:
        text += "=?";
        break;
    }
    return extended ? text + ";" : text;
}

} // namespace

// m_format points into the formats of the dialect passed in, so that dialect must outlive the
// modem and have at least one format.
CSimVoiceModem::CSimVoiceModem(CSimExchange& exchange, int line, CSimPty& port,
                               CSimLocalSet& localSet, const SimDialect& dialect, SimDuplex duplex)
    : m_exchange(exchange), m_line(line), m_port(port), m_localSet(localSet), m_dialect(dialect),
      m_duplex(duplex), m_format(&dialect.formats.front())
{
    connect(&m_port, &CSimPty::received, this, &CSimVoiceModem::onReceived);
}

CSimVoiceModem::~CSimVoiceModem()
{
    // The port is not owned here and may be paused at this moment; nobody else would let it go
    // again on this modem's behalf.
    m_port.setReading(true);
}

std::string CSimVoiceModem::status() const
{
    return "class=" + std::to_string(m_class) + " mode=" + toString(m_mode) +
           " device=" + std::to_string(m_device) + " hook=" + (m_offHook ? "off" : "on") +
           " format=" + std::to_string(m_format->id);
}

// Reports the local telephone's handset as a DLE event, H for lifted and h for replaced, in voice
// class alone.
void CSimVoiceModem::handsetChanged(bool offHook)
{
    if (m_class == 8)
        sendDle(offHook ? 'H' : 'h');
}

// --- What the exchange brings -----------------------------------------------------------------

void CSimVoiceModem::onRing(int ring)
{
    switch (m_mode) {
    case Mode::Fax:
        m_fax->callEvent(AT_CALL_EVENT_ALERTING);
        return;
    case Mode::Command:
        sendResult(Result::Ring);
        // Zero turns automatic answering off. With S0=2 the first ring sends RING, and the second
        // sends RING and then, in voice class, VCON with the line off hook.
        if (m_autoAnswerRings > 0 && ring >= m_autoAnswerRings) {
            if (m_class == 8) {
                m_device = 1;
                setHook(true);
                sendResult(Result::Vcon);
            } else {
                sendResult(Result::NoCarrier);
            }
        }
        return;
    case Mode::Play:
    case Mode::Record:
    case Mode::Duplex:
        // While a stream runs the computer reads samples, so a ring goes out as a DLE code; the
        // text RING would be taken for sound.
        sendDle('R');
        return;
    case Mode::Dialing:
    case Mode::Tones:
        return;
    }
}

void CSimVoiceModem::onCallerId(const std::string& date, const std::string& time,
                                const std::string& number, const std::string& name)
{
    if (!m_callerId)
        return;
    std::string text =
        "\r\nDATE = " + date + "\r\nTIME = " + time + "\r\nNMBR = " + number + "\r\n";
    if (!name.empty())
        text += "NAME = " + name + "\r\n";
    send(text);
}

// In fax mode progress is translated into events for the fax modem, which answers the computer
// itself. Otherwise it supplies the result of a dial command that is still waiting, and is ignored
// when none is.
void CSimVoiceModem::onCallProgress(SimCallProgress progress)
{
    if (m_mode == Mode::Fax) {
        switch (progress) {
        case SimCallProgress::Answered:
            m_fax->callEvent(AT_CALL_EVENT_CONNECTED);
            break;
        case SimCallProgress::Busy:
            m_fax->callEvent(AT_CALL_EVENT_BUSY);
            break;
        case SimCallProgress::NoDialTone:
            m_fax->callEvent(AT_CALL_EVENT_NO_DIALTONE);
            break;
        case SimCallProgress::NoAnswer:
            m_fax->callEvent(AT_CALL_EVENT_NO_ANSWER);
            break;
        case SimCallProgress::Unobtainable:
        case SimCallProgress::FarHungUp:
            m_fax->callEvent(AT_CALL_EVENT_HANGUP);
            break;
        case SimCallProgress::RingingStopped:
            break;
        }
        return;
    }
    // A dial string ending in a semicolon gets its OK from produceAudio instead, so progress must
    // not send a second result.
    if (m_mode != Mode::Dialing || m_dialReturnsAtOnce)
        return;
    Result result = Result::NoCarrier;
    switch (progress) {
    case SimCallProgress::Answered:
        // Class 0 has no data pump: a data call finds no carrier.
        result = m_class == 8 ? Result::Vcon : Result::NoCarrier;
        break;
    case SimCallProgress::Busy:
        result = Result::Busy;
        break;
    case SimCallProgress::NoDialTone:
        result = Result::NoDialTone;
        break;
    case SimCallProgress::NoAnswer:
        result = Result::NoAnswer;
        break;
    case SimCallProgress::Unobtainable:
    case SimCallProgress::FarHungUp:
    case SimCallProgress::RingingStopped:
        result = Result::NoCarrier;
        break;
    }
    // A call that did not reach voice gives up the line before its result is sent, so the computer
    // can dial again as soon as it reads it.
    if (result != Result::Vcon) {
        m_device = 0;
        setHook(false);
    }
    finishCommand(result);
}

// Called for each frame that goes out. Besides filling the frame it acts as the clock of the
// slower commands: it hands delayed bytes to the fax modem and notices when dialling or playing is
// over.
void CSimVoiceModem::produceAudio(std::span<std::int16_t> frame)
{
    switch (m_mode) {
    case Mode::Fax:
        // The exchange empties m_faxPending before the call. faxBytes queues data while that
        // string has anything in it, so passing it still full would only append the bytes to it
        // again.
        if (!m_holdComputer && !m_faxPending.empty())
            faxBytes(std::exchange(m_faxPending, std::string()));
        // The bytes just handed over may have held a command that left the fax class, and then
        // m_fax is gone.
        if (m_fax)
            m_fax->produceAudio(frame);
        return;
    case Mode::Dialing:
        // For a dial string ending in a semicolon, OK means the digits are sent, whatever becomes
        // of the call.
        if (m_dialReturnsAtOnce && m_exchange.state(m_line) != "dialing")
            finishCommand(Result::Ok);
        return;
    case Mode::Command:
    case Mode::Record:
        return;
    case Mode::Tones:
    case Mode::Play:
    case Mode::Duplex:
        break;
    }
    // When the queue runs short, the rest of the frame is left as it was passed in.
    const std::size_t n = std::min(frame.size(), m_playQueue.size());
    const bool toLine = lineDevice();
    kx::dsp::Frame local{};
    // With a device that is neither line nor set, samples still leave the queue at the normal pace
    // and are dropped, so a playback ends on time.
    for (std::size_t i = 0; i < n; ++i) {
        (toLine ? frame[i] : local[i]) = m_playQueue.front();
        m_playQueue.pop_front();
    }
    if (localDevice())
        m_localSet.play(std::span<const std::int16_t>(local.data(), n));
    updateReading();
    if (!m_playQueue.empty())
        return;
    // An empty queue ends a playback only after the computer has sent its end mark; before that it
    // is just a gap in the supply. Tones are queued whole, so for them empty means done. A duplex
    // stream runs on until it is stopped.
    if (m_mode == Mode::Tones || (m_mode == Mode::Play && m_playEnding))
        finishCommand(Result::Ok);
}

// Takes each frame from the line and turns it into what the computer reads: the samples, unless
// only playing, and then the DLE events found in that frame.
void CSimVoiceModem::hearAudio(std::span<const std::int16_t> frame, SimTone tone, bool onset)
{
    if (m_mode == Mode::Fax) {
        m_fax->hearAudio(frame);
        return;
    }
    if (m_mode != Mode::Play && m_mode != Mode::Record && m_mode != Mode::Duplex)
        return;
    const bool fromLine = lineDevice();
    const bool fromSet = localDevice();
    // If no source is connected the frame stays zero, so a recording goes on as silence at its
    // normal rate.
    kx::dsp::Frame heard{};
    if (fromLine)
        std::copy_n(frame.begin(), std::min(frame.size(), heard.size()), heard.begin());
    else if (fromSet)
        m_localSet.pickUp(heard);

    std::string out;
    if (m_mode != Mode::Play) {
        std::string samples;
        SimSampleCodec::encode(m_format->coding, heard, samples);
        for (char c : samples) {
            // Doubles a DLE among the samples so that it is not read as the start of an event: the
            // bytes 10 41 are sent as 10 10 41.
            if (c == kDle)
                out += kDle;
            out += c;
        }
    }
    if (fromLine || fromSet) {
        // The keys of the telephone set, and its silence, are heard as the line's are.
        for (char digit : m_dtmf->process(heard))
            out += std::string{kDle, digit};
        // The same detector reports two things: q is silence after something was heard, s is
        // silence with no sound before it. It is absent when AT+VSD set the time to 0.
        if (m_silence && m_silence->process(heard))
            out += std::string{kDle, m_silence->heardSound() ? 'q' : 's'};
    }
    // Fax tones and call progress tones are looked for on the telephone line alone; a local set
    // has none to give.
    if (fromLine) {
        if (m_faxTone->process(heard))
            out += std::string{kDle, 'c'};
        // Testing the onset sends one event for each start of the tone, not one for each frame it
        // lasts.
        if (onset && tone == SimTone::Busy)
            out += std::string{kDle, 'b'};
        if (onset && tone == SimTone::Ringback)
            out += std::string{kDle, 'r'};
        // Dial tone may have begun before the stream was opened, so its onset can be missed. A
        // flag limits it to one report instead, and going on hook clears the flag.
        if (tone == SimTone::Dial && !m_dialToneReported) {
            m_dialToneReported = true;
            out += std::string{kDle, 'd'};
        }
    }
    send(out);
}

// --- What the computer writes -------------------------------------------------------------------

const char* CSimVoiceModem::toString(Mode mode)
{
    switch (mode) {
    case Mode::Command:
        return "command";
    case Mode::Dialing:
        return "dialing";
    case Mode::Tones:
        return "tones";
    case Mode::Play:
        return "play";
    case Mode::Record:
        return "record";
    case Mode::Duplex:
        return "duplex";
    case Mode::Fax:
        return "fax";
    }
    return "?";
}

void CSimVoiceModem::changeMode(Mode mode)
{
    if (mode == m_mode)
        return;
    SimLog::line("modem " + m_exchange.number(m_line) + ": from " + toString(m_mode) + " to " +
                 toString(mode));
    m_mode = mode;
}

void CSimVoiceModem::onReceived(const QByteArray& bytes)
{
    // A silent modem drops the input here, so no command runs and there is no echo.
    if (m_fault == SimFault::Silent)
        return;
    if (SimLog::trace())
        SimLog::line("modem " + m_exchange.number(m_line) + " < " +
                     printable(std::string_view(bytes.constData(), bytes.size())));
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The mode is looked up again for each byte, because a byte can change it. When "AT+VTX" and
    // its carriage return arrive together with the first samples, the samples already go to
    // streamBytes.
    while (!rest.empty()) {
        switch (m_mode) {
        case Mode::Command:
            commandByte(rest.front());
            rest.remove_prefix(1);
            break;
        case Mode::Dialing:
            // Any character ends the dialling, as V.250 has it.
            m_device = 0;
            setHook(false);
            finishCommand(Result::NoCarrier);
            rest.remove_prefix(1);
            break;
        case Mode::Tones:
            // Input during tones is thrown away; the tones play to their end.
            rest.remove_prefix(1);
            break;
        case Mode::Play:
        case Mode::Record:
        case Mode::Duplex:
            // streamBytes takes everything left, and passes what follows the end of a stream back
            // to onReceived itself.
            streamBytes(rest);
            return;
        case Mode::Fax:
            faxBytes(rest);
            return;
        }
    }
}

// Looks for the two letters A and T, then collects the line up to the carriage return. "A/"
// repeats the last line at once, with no return needed.
void CSimVoiceModem::commandByte(char c)
{
    if (m_echo)
        send(std::string(1, c));
    const char previous = m_previous;
    m_previous = c;
    if (!m_inCommand) {
        if (previous == 'A' || previous == 'a') {
            if (c == 'T' || c == 't') {
                m_inCommand = true;
                m_lineBuffer.clear();
            } else if (c == '/') {
                executeLine(m_lastLine);
            }
        }
        return;
    }
    if (c == '\r') {
        m_inCommand = false;
        m_previous = 0;
        executeLine(m_lineBuffer);
        return;
    }
    if (c == '\b') {
        if (!m_lineBuffer.empty())
            m_lineBuffer.pop_back();
        return;
    }
    if (c == '\n')
        return;
    // The 256th character gives ERROR, and the remainder is passed over until another AT is seen.
    if (m_lineBuffer.size() >= 255) {
        m_inCommand = false;
        sendResult(Result::Error);
        return;
    }
    m_lineBuffer += c;
}

void CSimVoiceModem::executeLine(const std::string& body)
{
    // Stored before it is parsed, so A/ repeats a faulty line as well.
    m_lastLine = body;
    auto commands = SimAtCommand::parseLine(body);
    if (!commands) {
        sendResult(Result::Error);
        return;
    }
    // Commands run from left to right and stop at the first that does not give Ok; those before it
    // keep their effect. One final OK stands for the whole line.
    for (auto it = commands->cbegin(); it != commands->cend(); ++it) {
        const Result result = execute(*it, it + 1, *commands);
        // The command has begun something that sends its own result later, or has sent it already.
        // Another result here would be one too many, and the rest of the line is not run.
        if (result == Result::None)
            return;
        if (result != Result::Ok) {
            sendResult(result);
            return;
        }
    }
    sendResult(Result::Ok);
}

// Picks out the change to fax class before the other commands, since from there on the rest of the
// line belongs to the fax modem. Everything else goes by its first character: + or # is extended,
// the rest basic.
CSimVoiceModem::Result CSimVoiceModem::execute(const SimAtCommand& command,
                                               std::vector<SimAtCommand>::const_iterator rest,
                                               const std::vector<SimAtCommand>& all)
{
    if (command.name == "+FCLASS" && command.form == SimAtCommand::Form::Set &&
        command.args == "1") {
        std::string text;
        for (auto it = rest; it != all.cend(); ++it)
            text += commandText(*it);
        enterFax(text);
        return Result::None;
    }
    const bool extended = command.name[0] == '+' || command.name[0] == '#';
    return extended ? this->extended(command) : basic(command);
}

CSimVoiceModem::Result CSimVoiceModem::basic(const SimAtCommand& c)
{
    const std::string& n = c.name;
    if (n == "A") {
        if (m_class != 8) {
            setHook(false);
            return Result::NoCarrier;
        }
        m_device = 1;
        setHook(true);
        return Result::Vcon;
    }
    if (n == "D")
        return dial(c.args);
    if (n == "E")
        m_echo = c.number != 0;
    else if (n == "V")
        m_verbose = c.number != 0;
    else if (n == "Q")
        m_quiet = c.number != 0;
    else if (n == "H") {
        m_device = c.number ? 1 : 0;
        setHook(c.number != 0);
    } else if (n == "I") {
        sendInfo(c.number == 0   ? m_dialect.ati
                 : c.number == 3 ? m_dialect.model
                                 : m_dialect.revision);
    } else if (n == "Z" || n == "&F") {
        resetSettings();
    } else if (n == "S") {
        // Register 0 is the one that is kept. Others accept a value from 0 to 255 and read back as
        // 000.
        int* reg = c.number == 0 ? &m_autoAnswerRings : nullptr;
        if (c.form == SimAtCommand::Form::Query) {
            char value[8];
            std::snprintf(value, sizeof value, "%03d", reg ? *reg : 0);
            sendInfo(value);
        } else if (c.form == SimAtCommand::Form::Set) {
            const auto value = toInt(c.args);
            if (!value || *value > 255)
                return Result::Error;
            if (reg)
                *reg = *value;
        }
    } else if (n != "L" && n != "M" && n != "X" && n != "B" && n != "W" && n != "&C" && n != "&D" &&
               n != "&K" && n != "&S" && n != "&W" && n != "&V") {
        // The names listed above are accepted without effect; any other stops the line with ERROR.
        return Result::Error;
    }
    return Result::Ok;
}

CSimVoiceModem::Result CSimVoiceModem::extended(const SimAtCommand& c)
{
    using Form = SimAtCommand::Form;
    const std::string& n = c.name;
    // A modem without voice refuses the whole +V and # families, and with them caller ID under
    // either name.
    if (!m_dialect.voice && (n.rfind("+V", 0) == 0 || n[0] == '#'))
        return Result::Error;
    if (n == "+FCLASS") {
        if (c.form == Form::Test)
            sendInfo(m_dialect.voice ? "0,1,8" : "0,1");
        else if (c.form == Form::Query)
            sendInfo(std::to_string(m_class));
        else if (c.args == "0" || (c.args == "8" && m_dialect.voice)) {
            m_class = c.args == "8" ? 8 : 0;
            // The device follows the hook, so changing class during a call keeps the line instead
            // of dropping it.
            m_device = m_offHook ? 1 : 0;
        } else
            return Result::Error;
        return Result::Ok;
    }
    if (n == "+GMI" || n == "+GMM" || n == "+GMR") {
        sendInfo(n == "+GMI"   ? m_dialect.manufacturer
                 : n == "+GMM" ? m_dialect.model
                               : m_dialect.revision);
        return Result::Ok;
    }
    if (n == "+GCAP") {
        sendInfo("+GCAP: +FCLASS");
        return Result::Ok;
    }
    if (n == "+VCID" || n == "#CID") {
        // Each dialect knows one caller ID command; the other name is an error, as an unknown
        // command would be.
        if (n != m_dialect.callerIdCommand)
            return Result::Error;
        if (c.form == Form::Test)
            sendInfo("(0-1)");
        else if (c.form == Form::Query)
            sendInfo(m_callerId ? "1" : "0");
        else if (c.args == "0" || c.args == "1")
            m_callerId = c.args == "1";
        else
            return Result::Error;
        return Result::Ok;
    }
    if (n == "+VSM") {
        if (c.form == Form::Test) {
            sendInfo(m_dialect.formatList());
        } else if (c.form == Form::Query) {
            sendInfo(std::to_string(m_format->id) + ",8000,0,0");
        } else if (c.form == Form::Set) {
            const std::vector<std::string> args = splitTopLevel(c.args);
            const auto id = toInt(args[0]);
            const SimSampleFormat* format = id ? m_dialect.format(*id) : nullptr;
            // Format and rate are both checked before m_format changes, so a refused command
            // leaves the old format in force. The rate may be left out, but if given it must be
            // 8000.
            if (!format || (args.size() > 1 && !args[1].empty() && args[1] != "8000"))
                return Result::Error;
            m_format = format;
        } else {
            return Result::Error;
        }
        return Result::Ok;
    }
    if (n == "+VLS") {
        if (m_class != 8)
            return Result::Error;
        if (c.form == Form::Test) {
            std::vector<std::string> lines;
            for (const Device& d : kDevices)
                lines.push_back(std::to_string(d.id) + ",\"" + d.label +
                                "\",00000000,00000000,00000000");
            sendInfo(lines);
        } else if (c.form == Form::Query) {
            sendInfo(std::to_string(m_device));
        } else {
            const auto id = toInt(c.args);
            // This bound keeps m_device a valid index for lineDevice and localDevice.
            if (!id || *id >= static_cast<int>(std::size(kDevices)))
                return Result::Error;
            m_device = *id;
            // The device decides the hook: AT+VLS=1 seizes the line, AT+VLS=2 hangs up and uses
            // the handset.
            setHook(kDevices[*id].line);
        }
        return Result::Ok;
    }
    if (n == "+VSD") {
        if (c.form == Form::Test) {
            sendInfo("(0-255),(0-255)");
        } else if (c.form == Form::Query) {
            sendInfo("128," + std::to_string(m_silenceTenths));
        } else if (c.form == Form::Set) {
            const std::vector<std::string> args = splitTopLevel(c.args);
            // The time is in tenths of a second: "128,30" means 3 seconds, and a missing second
            // value means 50, or 5 seconds. It takes effect when the next stream starts, as the
            // detector is built there.
            const auto tenths = args.size() > 1 ? toInt(args[1]) : std::optional<int>(50);
            if (!tenths || *tenths > 255)
                return Result::Error;
            m_silenceTenths = *tenths;
        }
        return Result::Ok;
    }
    if (n == "+VTD") {
        if (c.form == Form::Query) {
            sendInfo(std::to_string(m_toneTenMs));
        } else if (c.form == Form::Set) {
            const auto value = toInt(c.args);
            // Counted in units of 10 ms, so 1 to 500 allows tones from 10 ms to 5 seconds.
            if (!value || *value == 0 || *value > 500)
                return Result::Error;
            m_toneTenMs = *value;
        }
        return Result::Ok;
    }
    if (n == "+VTS")
        return c.form == Form::Set ? playTones(c.args) : Result::Error;
    if (n == "+VTX" || n == "+VRX" || n == "+VTR") {
        if (c.form != Form::Action)
            return Result::Error;
        return startStream(n == "+VTX" ? Mode::Play : n == "+VRX" ? Mode::Record : Mode::Duplex);
    }
    // Settings a driver sends that change nothing the line carries: gains, ring timers, event
    // reporting, flow control, the port's rate.
    static const char* const kAccepted[] = {"+VGT", "+VGR", "+VGM", "+VGS", "+VRA", "+VRN",
                                            "+VEM", "+VDR", "+VNH", "+VIP", "+VIT", "+IFC",
                                            "+IPR", "+ICF", "+VBT", "+VDT", "+VPR"};
    if (std::find(std::begin(kAccepted), std::end(kAccepted), n) != std::end(kAccepted)) {
        if (c.form == Form::Query)
            sendInfo(n == "+IFC" ? "2,2" : "0");
        return Result::Ok;
    }
    return Result::Error;
}

// Takes the line and starts dialling without a result; that comes from onCallProgress or, for a
// string ending in a semicolon, from produceAudio.
CSimVoiceModem::Result CSimVoiceModem::dial(const std::string& dialString)
{
    if (m_class == 1)
        return Result::Error;
    std::string digits;
    // Everything but digits, star and hash is dropped: "T0,555;" dials 0555 and returns at once.
    for (char c : dialString)
        if ((c >= '0' && c <= '9') || c == '*' || c == '#')
            digits += c;
    m_dialReturnsAtOnce = !dialString.empty() && dialString.back() == ';';
    if (m_class == 8)
        m_device = 1;
    setHook(true);
    m_exchange.dial(m_line, digits);
    changeMode(Mode::Dialing);
    return Result::None;
}

CSimVoiceModem::Result CSimVoiceModem::playTones(const std::string& args)
{
    if (m_class != 8)
        return Result::Error;
    // Tones are built aside first, so an error in the last part of the list means that nothing is
    // played.
    std::deque<std::int16_t> tones;
    for (const std::string& part : splitTopLevel(args)) {
        if (part.empty())
            continue;
        if (part.front() == '[' && part.back() == ']') {
            const auto fields = splitTopLevel(part.substr(1, part.size() - 2));
            const auto f1 = toInt(fields[0]);
            const auto f2 = fields.size() > 1 ? toInt(fields[1]) : std::optional<int>(0);
            // "[697,1209,20]" is two frequencies for 200 ms. Without the third field the time set
            // by AT+VTD applies, 100 ms after a reset.
            const auto d = fields.size() > 2 && !fields[2].empty()
                               ? toInt(fields[2])
                               : std::optional<int>(m_toneTenMs);
            if (!f1 || !f2 || !d || *f1 > 4000 || *f2 > 4000)
                return Result::Error;
            appendDualTone(*f1, *f2, *d * 10, tones);
        } else if (part.front() == '{' && part.back() == '}') {
            // "{5,30}" is the digit 5 for 300 ms.
            const auto fields = splitTopLevel(part.substr(1, part.size() - 2));
            const auto d = fields.size() > 1 ? toInt(fields[1]) : std::optional<int>(m_toneTenMs);
            if (fields[0].size() != 1 || !kx::dsp::DtmfGenerator::isDigit(fields[0][0]) || !d)
                return Result::Error;
            appendDigit(fields[0][0], *d * 10, tones);
        } else if (part.size() == 1 && kx::dsp::DtmfGenerator::isDigit(part[0])) {
            appendDigit(part[0], m_toneTenMs * 10, tones);
        } else if (part == "!") {
            appendDualTone(0, 0, 500, tones); // hook flash: the line is only broken briefly
        } else {
            return Result::Error;
        }
    }
    // A list without tones leaves the queue empty, and the next frame then ends the command with
    // OK.
    m_playQueue = std::move(tones);
    changeMode(Mode::Tones);
    return Result::None;
}

CSimVoiceModem::Result CSimVoiceModem::startStream(Mode mode)
{
    if (m_class != 8 || (mode == Mode::Duplex && m_duplex == SimDuplex::Half))
        return Result::Error;
    // Detectors are made anew for each stream, so a tone or silence half heard in an earlier one
    // cannot cause an event in this one.
    m_dtmf.emplace();
    m_faxTone = std::make_unique<kx::dsp::FaxToneDetector>();
    // Tenths of a second become samples: 50 gives five times the sample rate.
    if (m_silenceTenths > 0)
        m_silence.emplace(kSilenceDbm0, m_silenceTenths * kx::dsp::kSampleRate / 10,
                          m_silenceTenths * kx::dsp::kSampleRate / 10);
    else
        m_silence.reset();
    m_playQueue.clear();
    m_partialSample.clear();
    m_dle = false;
    m_playEnding = false;
    // Sent while still in command mode, which also keeps CONNECT in the trace, since send leaves
    // out what is written in the recording modes.
    sendResult(Result::Connect);
    changeMode(mode);
    return Result::None;
}

// Separates the computer's DLE codes from its samples, and decodes the samples into the play
// queue. While recording, samples from the computer are ignored and only the codes count. A DLE
// with an unknown code is dropped together with that code.
void CSimVoiceModem::streamBytes(std::string_view bytes)
{
    std::string data;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        // Kept in a member because a DLE and its code may arrive in separate reads.
        if (!m_dle) {
            if (b == kDle)
                m_dle = true;
            else if (m_mode != Mode::Record)
                data += b;
            continue;
        }
        m_dle = false;
        if (b == kDle) {
            if (m_mode != Mode::Record)
                data += kDle;
        } else if (b == kEtx) {
            // The end of what the computer plays: it is played out before OK.
            if (m_mode == Mode::Record) {
                endStream(true);
                // What follows the end mark is already the next command, so it goes through
                // onReceived under the new mode.
                onReceived(
                    QByteArray(bytes.data() + i + 1, static_cast<int>(bytes.size() - i - 1)));
                return;
            }
            // The loop goes on, and the samples that came before the mark in this same read are
            // still queued below.
            m_playEnding = true;
        } else if (b == '!' || b == '^' || b == kCan) {
            // Stop now: what waits to be played is dropped.
            endStream(m_mode != Mode::Play);
            // Returning here also drops the samples collected from this read, as they have not
            // reached the queue yet.
            onReceived(QByteArray(bytes.data() + i + 1, static_cast<int>(bytes.size() - i - 1)));
            return;
        }
    }
    if (m_mode == Mode::Record || data.empty())
        return;
    // A read may end in the middle of a sample. The decoder tells how many bytes it used, and the
    // remainder waits here for the next read; a coding of two bytes a sample would turn three
    // bytes into one sample and keep one byte.
    m_partialSample += data;
    std::vector<std::int16_t> samples;
    const std::size_t used = SimSampleCodec::decode(m_format->coding, m_partialSample, samples);
    m_partialSample.erase(0, used);
    m_playQueue.insert(m_playQueue.end(), samples.begin(), samples.end());
    // The queue has just grown, so this is where the port may be paused.
    updateReading();
}

void CSimVoiceModem::endStream(bool sendEtx)
{
    // The end mark goes out before OK, so the computer can tell where samples stop and text
    // begins. A plain playback sent no samples and needs no mark.
    if (sendEtx)
        send(std::string{kDle, kEtx});
    m_playQueue.clear();
    m_partialSample.clear();
    finishCommand(Result::Ok);
}

// The mode changes first: updateReading then sees command mode and lifts a pause caused by a full
// queue, without which the computer's next command would not be read.
void CSimVoiceModem::finishCommand(Result result)
{
    changeMode(Mode::Command);
    updateReading();
    sendResult(result);
}

// --- What the modem says --------------------------------------------------------------------

void CSimVoiceModem::sendResult(Result result)
{
    if (m_quiet || result == Result::None)
        return;
    // VCON has no number in V.250; 9 is what the vendor sets give it.
    static const struct
    {
        Result result;
        const char* text;
        int number;
    } kResults[] = {
        {Result::Ok, "OK", 0},       {Result::Connect, "CONNECT", 1},
        {Result::Ring, "RING", 2},   {Result::NoCarrier, "NO CARRIER", 3},
        {Result::Error, "ERROR", 4}, {Result::NoDialTone, "NO DIALTONE", 6},
        {Result::Busy, "BUSY", 7},   {Result::NoAnswer, "NO ANSWER", 8},
        {Result::Vcon, "VCON", 9},
    };
    for (const auto& r : kResults) {
        if (r.result != result)
            continue;
        // With verbose results OK is framed by line breaks; without them it is the digit 0 and a
        // carriage return.
        if (m_verbose)
            send(std::string("\r\n") + r.text + "\r\n");
        else
            send(std::to_string(r.number) + "\r");
        return;
    }
}

void CSimVoiceModem::sendInfo(const std::string& text)
{
    sendInfo(std::vector<std::string>{text});
}

// Information text ignores the quiet setting, which holds back result codes alone. With numeric
// results the leading line break is left out.
void CSimVoiceModem::sendInfo(const std::vector<std::string>& lines)
{
    std::string text = m_verbose ? "\r\n" : "";
    for (const std::string& line : lines)
        text += line + "\r\n";
    send(text);
}

void CSimVoiceModem::sendDle(char code)
{
    send(std::string{kDle, code});
}

// Echo, results, events and samples all leave through here, so a simulated fault and the trace
// apply to them alike.
void CSimVoiceModem::send(const std::string& bytes)
{
    if (bytes.empty())
        return;
    if (m_fault == SimFault::Silent)
        return;
    QByteArray out(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (m_fault == SimFault::Garbage) {
        for (char& c : out) {
            // Each byte is replaced and the length kept. The upper half of the state is used
            // because the low bits of such a generator repeat after very few steps.
            m_noise = m_noise * 1103515245u + 12345u;
            c = static_cast<char>(m_noise >> 16);
        }
    }
    if (SimLog::trace() && (m_mode != Mode::Record && m_mode != Mode::Duplex))
        SimLog::line("modem " + m_exchange.number(m_line) + " > " +
                     printable(std::string_view(out.constData(), out.size())));
    m_port.write(out);
}

// --- Helpers ------------------------------------------------------------------------------------

void CSimVoiceModem::resetSettings()
{
    // The fax modem has to go first, since leaving it also restores command mode and reading.
    if (m_fax)
        leaveFax();
    m_echo = true;
    m_verbose = true;
    m_quiet = false;
    m_class = 0;
    m_device = 0;
    // The defaults that follow stand for 5 seconds of silence and tones of 100 ms.
    m_format = &m_dialect.formats.front();
    m_silenceTenths = 50;
    m_toneTenMs = 10;
    m_callerId = false;
    m_autoAnswerRings = 0;
    m_playQueue.clear();
    // A reset also ends a call in progress.
    setHook(false);
}

// Going on hook rearms the dial tone report. The flag is set before the exchange is told, so
// anything the exchange calls in return sees the new state.
void CSimVoiceModem::setHook(bool offHook)
{
    if (!offHook)
        m_dialToneReported = false;
    m_offHook = offHook;
    m_exchange.setModemOffHook(m_line, offHook);
}

// Tells whether sound passes over the telephone line. Outside voice class being off hook is
// enough; in voice class the device must be a line device as well.
bool CSimVoiceModem::lineDevice() const
{
    return m_offHook && (m_class != 8 || kDevices[m_device].line);
}

// The handset or speaker works with the line on hook, so the hook is not asked about.
bool CSimVoiceModem::localDevice() const
{
    return m_class == 8 && kDevices[m_device].local;
}

// Two limits keep the port from being switched at every frame. At 8000 samples a second it pauses
// at 8000 waiting samples and resumes below 4000; in between the last decision stands.
void CSimVoiceModem::updateReading()
{
    if (m_mode != Mode::Play && m_mode != Mode::Duplex)
        m_playFull = false;
    else if (m_playQueue.size() >= kPlayHighWater)
        m_playFull = true;
    else if (m_playQueue.size() < kPlayHighWater / 2)
        m_playFull = false;
    // The full queue and the fax modem's hold are separate reasons to pause, and the port is read
    // only when neither applies.
    m_port.setReading(!m_holdComputer && !m_playFull);
}

void CSimVoiceModem::enterFax(const std::string& rest)
{
    m_class = 1;
    // faxBytes collects partial lines in this same buffer, so text of the voice command left in it
    // would end up before the first fax command.
    m_lineBuffer.clear();
    // The fax modem starts with the echo, result and hook settings in force, so the computer
    // notices no change in how it is answered.
    m_fax = std::make_unique<CSimFaxModem>(*this, m_echo, m_verbose, m_quiet, m_offHook);
    changeMode(Mode::Fax);
    // One line gets one result. If E0 was left over, the fax modem is given "ATE0" and answers for
    // the whole line; otherwise OK is sent here.
    if (rest.empty())
        sendResult(Result::Ok);
    else
        m_fax->fromComputer("AT" + rest + "\r");
}

// Destroys the fax modem, so it must not run from inside one of that modem's own calls. The hook
// is left as it is.
void CSimVoiceModem::leaveFax()
{
    m_fax.reset();
    m_class = 0;
    // The hold was the fax modem's; kept after its end, it would leave the port paused with
    // nothing to release it.
    m_holdComputer = false;
    m_faxPending.clear();
    changeMode(Mode::Command);
    updateReading();
}

// Feeds the fax modem, data in slices and commands in whole lines. The state is checked again on
// each pass, since a line can start a data phase or end the fax class in the middle of one read.
void CSimVoiceModem::faxBytes(std::string_view bytes)
{
    while (!bytes.empty()) {
        // An earlier line in these bytes left the fax class, so the rest is handled under whatever
        // mode now applies.
        if (!m_fax) {
            onReceived(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
            return;
        }
        if (!m_fax->inCommandMode()) {
            // Data for the T.31 modem goes in slices, and no more of it once the modem holds
            // the computer back: what was read already waits for the modem to take it.
            constexpr std::size_t kSlice = 256;
            // Bytes already waiting must go first, or newer ones would overtake them. Unhindered,
            // 600 bytes go as 256, 256 and 88, with the hold looked at before each slice.
            const std::size_t n =
                m_holdComputer || !m_faxPending.empty() ? 0 : std::min(bytes.size(), kSlice);
            if (n == 0) {
                m_faxPending.append(bytes);
                return;
            }
            m_fax->fromComputer(bytes.substr(0, n));
            bytes.remove_prefix(n);
            continue;
        }
        const std::size_t cr = bytes.find('\r');
        if (cr == std::string_view::npos) {
            // An unfinished line waits for its carriage return in a later read.
            m_lineBuffer += bytes;
            return;
        }
        const std::string line = m_lineBuffer + std::string(bytes.substr(0, cr + 1));
        m_lineBuffer.clear();
        bytes.remove_prefix(cr + 1);
        // spandsp's T.31 modem knows only the fax class; leaving it, and a reset, are the voice
        // modem's again.
        const std::string command = upper(line);
        const std::size_t at = command.find("AT");
        const std::string body = at == std::string::npos ? "" : command.substr(at + 2);
        // Such a line is taken over when it names class 0 or 8 anywhere, or when Z or &F comes
        // first after AT.
        const bool ours = body.find("+FCLASS=0") != std::string::npos ||
                          body.find("+FCLASS=8") != std::string::npos || body.rfind("Z", 0) == 0 ||
                          body.rfind("&F", 0) == 0;
        if (!ours) {
            m_fax->fromComputer(line);
            continue;
        }
        leaveFax();
        // The fax modem never saw this line and so did not echo it.
        if (m_echo)
            send(line);
        // The position found in `command` does not count spaces, while `line` still has them, so
        // it serves only as the place to search from. In " AT+FCLASS=0" it is 0, the T is at 2,
        // and the body starts at 3; the length then leaves off the carriage return.
        const std::size_t start = line.find_first_of("Tt", at) + 1;
        executeLine(line.substr(start, line.size() - start - 1));
    }
}

// --- The fax class's requests ------------------------------------------------------------------

void CSimVoiceModem::faxToComputer(std::string_view bytes)
{
    send(std::string(bytes));
}

// The line must be off hook before the digits go out. How the call fares comes back to the fax
// modem through onCallProgress.
void CSimVoiceModem::faxDial(const std::string& number)
{
    setHook(true);
    m_exchange.dial(m_line, number);
}

void CSimVoiceModem::faxAnswer()
{
    setHook(true);
    // The fax modem is told of an answer only if going off hook really gave a connection; with no
    // call waiting it hears nothing.
    if (m_exchange.state(m_line) == "connected")
        m_fax->callEvent(AT_CALL_EVENT_ANSWERED);
}

void CSimVoiceModem::faxHangUp()
{
    setHook(false);
}

// Pausing the port stops further reads, while bytes already read are kept in m_faxPending by
// faxBytes.
void CSimVoiceModem::faxHoldComputer(bool hold)
{
    // spandsp tells from inside its own calls: what waits goes to it on the next frame.
    m_holdComputer = hold;
    updateReading();
}
