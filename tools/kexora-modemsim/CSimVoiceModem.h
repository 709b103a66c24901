// CSimVoiceModem: one simulated voice modem, the computer's side of a subscriber line.
//
// It reads what the computer writes on its port and answers as a V.253 voice modem does:
// echo and result codes (verbose or numeric), identity, the classes 0 (data, without a data
// pump: a data call gets NO CARRIER), 1 (fax, handed to CSimFaxModem) and 8 (voice). In voice:
// the sample formats of its dialect (AT+VSM), the devices (AT+VLS: line, handset, speaker; the
// handset and speaker alone play and record on the telephone set, CSimLocalSet), play (AT+VTX),
// record (AT+VRX) and, in full-duplex mode, both at once (AT+VTR), with the data DLE-shielded both
// ways and the line's events as DLE codes in the stream: touch-tone digits, busy b, dial tone d,
// ringback r, quiet q and silence s, fax calling tone c, handset H and h. RING for each ring with
// caller ID after the first when it is on (AT+VCID=1 or the dialect's command); ATD with the result
// the exchange decides; AT+VTS tones; ATH. A modem whose dialect has no voice answers ERROR to
// class 8 and the voice commands.
//
// Audio is taken and given one frame at a time by the exchange (ISimTerminal), which is the
// pace: recorded samples reach the computer at the line's rate, and a computer that plays
// faster than that is held back by pausing the port's reading, as CTS does on a real modem.
#pragma once

#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxToneDetector.h"
#include "platform/dsp/SilenceDetector.h"
#include "tools/kexora-modemsim/CSimFaxModem.h"
#include "tools/kexora-modemsim/SimAtCommand.h"
#include "tools/kexora-modemsim/SimDialect.h"
#include "tools/kexora-modemsim/SimTerminal.h"

#include <QObject>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSimExchange;
class CSimLocalSet;
class CSimPty;

enum class SimDuplex
{
    Half,
    Full,
};

// A modem that fails: one that has stopped answering (its firmware hangs, mid-command or not),
// or one that answers noise.
enum class SimFault
{
    None,
    Silent,
    Garbage,
};

class CSimVoiceModem : public QObject, public ISimTerminal, public ISimFaxHost
{
    Q_OBJECT
public:
    CSimVoiceModem(CSimExchange& exchange, int line, CSimPty& port, CSimLocalSet& localSet,
                   const SimDialect& dialect, SimDuplex duplex);
    ~CSimVoiceModem() override;

    // For the control socket: "class=8 mode=record device=1".
    std::string status() const;
    // The handset beside the modem was lifted or put down (reported as DLE H / h in voice).
    void handsetChanged(bool offHook);
    void setFault(SimFault fault) { m_fault = fault; }

    // ISimTerminal
    void onRing(int ring) override;
    void onCallerId(const std::string& date, const std::string& time, const std::string& number,
                    const std::string& name) override;
    void onCallProgress(SimCallProgress progress) override;
    void produceAudio(std::span<std::int16_t> frame) override;
    void hearAudio(std::span<const std::int16_t> frame, SimTone tone, bool onset) override;

private:
    enum class Mode
    {
        Command,
        Dialing, // ATD waits for the exchange
        Tones,   // AT+VTS sounds
        Play,    // AT+VTX
        Record,  // AT+VRX
        Duplex,  // AT+VTR
        Fax,     // class 1: the port belongs to the T.31 modem
    };
    enum class Result
    {
        Ok,
        Connect,
        Ring,
        NoCarrier,
        Error,
        NoDialTone,
        Busy,
        NoAnswer,
        Vcon,
        None, // the command answers later (ATD, AT+VTS, AT+VTX...)
    };

    static const char* toString(Mode mode);
    void changeMode(Mode mode);
    void onReceived(const QByteArray& bytes);
    void commandByte(char c);
    void executeLine(const std::string& body);
    Result execute(const SimAtCommand& command, std::vector<SimAtCommand>::const_iterator rest,
                   const std::vector<SimAtCommand>& all);
    Result basic(const SimAtCommand& command);
    Result extended(const SimAtCommand& command);
    Result dial(const std::string& dialString);
    Result playTones(const std::string& args);
    Result startStream(Mode mode);
    void streamBytes(std::string_view bytes);
    void endStream(bool sendEtx);
    void finishCommand(Result result);
    void sendResult(Result result);
    void sendInfo(const std::string& text);
    void sendInfo(const std::vector<std::string>& lines);
    void sendDle(char code);
    void send(const std::string& bytes);
    void resetSettings();
    void setHook(bool offHook);
    void enterFax(const std::string& rest);
    void leaveFax();
    void faxBytes(std::string_view bytes);
    bool lineDevice() const;
    // The telephone set or the speaker without the line (AT+VLS=2, 4).
    bool localDevice() const;
    void updateReading();

    // ISimFaxHost
    void faxToComputer(std::string_view bytes) override;
    void faxDial(const std::string& number) override;
    void faxAnswer() override;
    void faxHangUp() override;
    void faxHoldComputer(bool hold) override;

    CSimExchange& m_exchange;
    const int m_line;
    CSimPty& m_port;
    CSimLocalSet& m_localSet;
    const SimDialect& m_dialect;
    const SimDuplex m_duplex;

    // Settings (ATZ restores them).
    bool m_echo = true;
    bool m_verbose = true;
    bool m_quiet = false;
    int m_class = 0;
    int m_device = 0; // AT+VLS
    const SimSampleFormat* m_format;
    int m_silenceTenths = 50; // AT+VSD's silence time
    int m_toneTenMs = 10;     // AT+VTD
    bool m_callerId = false;
    int m_autoAnswerRings = 0; // S0
    std::string m_lastLine;

    Mode m_mode = Mode::Command;
    bool m_offHook = false;
    std::string m_lineBuffer;
    bool m_inCommand = false; // "AT" seen
    char m_previous = 0;

    // ATD: a dial string ending in ';' returns to command mode once dialled.
    bool m_dialReturnsAtOnce = false;
    // Samples waiting to be played (AT+VTX, AT+VTR, AT+VTS), with a split sample's bytes.
    std::deque<std::int16_t> m_playQueue;
    std::string m_partialSample;
    bool m_dle = false;
    bool m_playEnding = false;
    bool m_holdComputer = false; // the T.31 modem's buffer is full
    std::string m_faxPending;    // data read for it meanwhile, which it takes once it has room
    bool m_playFull = false;     // a second of audio waits to be played

    std::optional<kx::dsp::DtmfReceiver> m_dtmf;
    std::unique_ptr<kx::dsp::FaxToneDetector> m_faxTone;
    std::optional<kx::dsp::SilenceDetector> m_silence;
    bool m_dialToneReported = false;

    std::unique_ptr<CSimFaxModem> m_fax;
    SimFault m_fault = SimFault::None;
    unsigned m_noise = 1;
};
