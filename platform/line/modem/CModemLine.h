// CModemLine: a voice modem on a serial port as a line device (ITU-T V.253 voice commands).
//
// Opened, the line takes its port (CModemPort), resets the modem and puts it in voice mode
// (AT+FCLASS=8), asks its identity and dialect (ModemDialect), its sample formats (AT+VSM=?, the
// best for the line chosen), its devices (AT+VLS=?) and turns on caller ID. It then waits for
// calls: every RING is a ring of the call; the caller ID the exchange sends between the first and
// second ring (DATE, TIME, NMBR, NAME; NMBR = P or O: none given) is reported; rings that stop for
// kRingsGoneMs end the offered call. answer() takes the line (AT+VLS=1); dial() dials (ATD) and
// maps the modem's result codes to the line's disconnect modes.
//
// A connected call streams voice both ways (AT+VTR) where the modem can; the modem's sample clock
// sets the pace: every 160 samples heard go to the audio handler, and its frame goes to the modem
// after the kPlayLeadFrames frames of silence the stream begins with, which keep the modem that
// far ahead of a handler that comes late.
// A modem that can only play or only record at a time (half duplex) records (AT+VRX) while the
// handler answers silence; the first frame of sound it answers switches the modem to play
// (AT+VTX), paced by a 20 ms clock of the line's own, the handler hearing silence, until it has
// answered kQuietFramesToRecord frames of silence, and the modem records again. The modem is kept
// kPlayLeadFrames ahead of the clock, and a tick that comes late writes every frame due since:
// a busy machine delays the line's clock, and a modem that runs dry sounds a gap in the middle
// of what it plays. The data is
// DLE-shielded both ways (ModemVoice). DLE events: busy tone and dial tone end the call as the far
// end's hang-up; H and h (in command mode too) are the handset beside the modem lifted and put
// down; while the modem plays, and so sends no sound, the touch tones it reports are the line's
// digitReceived.
//
// A fax goes in the modem's Class 1 (CModemFaxPath): asked for on a voice call, heard as the fax
// calling tone while the modem plays, or dialled as fax; the line's time goes on in 20 ms frames
// of silence to the audio handler meanwhile, which is what the fax's engine runs on.
//
// The handset on the modem's own jack plays and records outside a call (startLocalAudio): the
// modem takes it as its device (AT+VLS=2) and plays (AT+VTX, paced by the line's 20 ms clock) or
// records (AT+VRX, paced by the modem) as on a half-duplex call, the line staying on hook; a RING
// meanwhile ends it, and the modem is given back to the line (AT+VLS=0).
//
// hangup() ends the voice stream (DLE !) and hangs up (ATH). A modem that stops answering a
// command ends the call and is reported as failed; a port that vanishes (an unplugged USB modem)
// ends the call as lost, and the line opens the port again when it comes back.
#pragma once

#include "platform/line/CLineDevice.h"
#include "platform/line/modem/CModemFaxPath.h"
#include "platform/line/modem/CModemPort.h"
#include "platform/line/modem/ModemDialect.h"
#include "platform/line/modem/ModemVoice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The settings of one modem line.
struct ModemSettings
{
    QString m_strLineName;
    QString m_strPort; // /dev/serial/by-id/..., /dev/ttyACM0
    int m_nSpeed = 115200;
    QString m_strInit;    // the user's own commands after the reset, e.g. "ATX3"
    QString m_strCountry; // T.35 country code in hexadecimal for AT+GCI (empty: as it is)
    QString m_strLockDir; // empty: the system's
};

class CModemLine : public CLineDevice
{
    Q_OBJECT

public:
    // The result codes of the modem's commands.
    enum class Result
    {
        Ok,
        Connect,
        Vcon,
        Error,
        NoCarrier,
        NoDialtone,
        Busy,
        NoAnswer,
        TimedOut, // nothing came in time
    };
    // Why the modem could not be used, as the modem test and the error log word it.
    enum class Trouble
    {
        None,
        Port,    // the port could not be opened (portError says why)
        Silent,  // nothing answers AT on the port
        NoVoice, // it answers, but has no voice mode
    };

    static constexpr int kCommandMs = 3000;
    static constexpr int kDialMs = 90000;
    static constexpr int kRingsGoneMs = 10000;
    static constexpr int kReopenMs = 2000;
    static constexpr int kSetUpMs = 20000;
    static constexpr int kQuietFramesToRecord = 25;
    static constexpr int kPlayLeadFrames = 8;

    explicit CModemLine(ModemSettings settings, QObject* parent = nullptr);
    ~CModemLine() override;

    LineCapabilities capabilities() const override;
    [[nodiscard]] kx::Result<void, LineError> open() override;
    void close() override;
    bool isOpen() const override { return m_bOpen; }
    CallState callState() const override { return m_callState; }
    int ringCount() const override { return m_nRings; }
    DWORD mediaMode() const override { return kLineMediaUnknown; }
    const QString& callerNumber() const override { return m_strCallerNumber; }
    const QString& callerName() const override { return m_strCallerName; }
    bool isHandsetOffHook() const override { return m_bHandsetOffHook; }
    bool canDial() const override { return m_bReady && !m_bLocalAudio; }
    // Waits (at most kSetUpMs) for a set-up under way to end.
    SelfTest selfTest() override;
    [[nodiscard]] kx::Result<void, LineError> answer() override;
    [[nodiscard]] kx::Result<void, LineError> dial(const QString& number) override;
    void hangup() override;
    [[nodiscard]] kx::Result<void, LineError> flash() override;
    // On the modem's handset (AT+VLS=2): recording with AT+VRX, playing with AT+VTX.
    [[nodiscard]] kx::Result<void, LineError> startLocalAudio(LocalAudio direction) override;
    void stopLocalAudio() override;
    CLineFaxPath* faxPath() override { return &m_faxPath; }

    const ModemSettings& settings() const { return m_settings; }
    // Whether the modem has been set up for voice and waits for calls.
    bool isReady() const { return m_bReady; }
    Trouble trouble() const { return m_trouble; }
    CModemPort::Error portError() const { return m_portError; }
    const QString& identity() const { return m_strIdentity; }
    const ModemDialect& dialect() const { return *m_pDialect; }

signals:
    // The modem is set up for voice (or could not be: trouble() says why).
    void readyChanged(bool ready);

private:
    friend class CModemFaxPath;

    enum class Mode
    {
        Command, // text lines: results and unsolicited RING and caller ID
        Voice,   // DLE-shielded samples and events
        Fax,     // Class 1: the fax path's front end owns the port
    };
    // Which voice stream the modem runs while in Mode::Voice.
    enum class Stream
    {
        Duplex, // AT+VTR
        Record, // AT+VRX
        Play,   // AT+VTX
    };
    using Done = std::function<void(Result, const std::vector<QString>& info)>;
    struct Command
    {
        QByteArray m_text;
        int m_nTimeoutMs;
        Done m_done;
    };

    bool openPort();
    void startSetUp();
    void setUpStep(int step);
    void send(const QByteArray& command, Done done, int timeoutMs = kCommandMs);
    void sendNext();
    void write(const QByteArray& bytes);
    void onReadable();
    void onWritable();
    void onCommandTimeout();
    void readCommandText(const QByteArray& bytes);
    void onLine(const QString& line);
    void onUnsolicited(const QString& line);
    void readVoice(const QByteArray& bytes);
    void onVoiceEvent(char event);
    void startVoice();
    void startPlaying(const LineAudioFrame& first);
    void startPlayClock(qint64 written);
    void onPlayTick();
    void writeFrame(const LineAudioFrame& frame);
    void stopVoice(std::function<void()> then);
    // Ends what the modem plays once it has played out what it holds (DLE ETX; it says OK).
    void finishPlaying(std::function<void()> then);
    // Whether audio runs through the handler: a connected call, or the handset's own.
    bool audioRuns() const { return m_callState == CallState::Connected || m_bLocalAudio; }
    // The handset's audio ends by the modem's doing (a call rings, the modem went).
    void loseLocalAudio();
    void onDialled(Result result);
    // The fax path opened: its front end has the port, and the line's time runs on.
    void enterFax();
    // The call in Class 1 ends: the modem stops what it does (`abort`, see
    // CModemFaxPath::close), hangs up and is put back in voice mode.
    void leaveFax(const std::optional<QByteArray>& abort);
    void endCall(std::optional<LineDisconnectMode> farEnd);
    void portLost();
    void failSetUp(Trouble trouble);
    void setHandsetOffHook(bool offHook);
    void setCallState(CallState state);

    ModemSettings m_settings;
    CModemPort m_port;
    std::unique_ptr<QSocketNotifier> m_pReadNotifier;
    std::unique_ptr<QSocketNotifier> m_pWriteNotifier;
    QTimer m_commandTimer;
    QTimer m_ringsGoneTimer;
    QTimer m_reopenTimer;
    QTimer m_playTimer;
    QElapsedTimer m_playClock;  // since the modem began to play
    qint64 m_nPlayedFrames = 0; // written to the modem since then
    QTimer m_faxClock;          // a frame of line time every 20 ms while the modem carries a fax
    bool m_bOpen = false;
    bool m_bReady = false;
    Trouble m_trouble = Trouble::None;
    CModemPort::Error m_portError = CModemPort::Error::NotThere;
    Mode m_mode = Mode::Command;
    QByteArray m_output;
    QByteArray m_lineText;
    bool m_bTextDle = false; // a DLE came last in command mode: the next byte is its event
    std::vector<QString> m_info;
    std::deque<Command> m_commands;
    bool m_bWaiting = false; // the front command is sent and waits for its result
    CModemDleReader m_dleReader;
    bool m_bLineFeedDue = false; // the stream began after a line's carriage return
    QByteArray m_heardBytes;     // a sample the last read cut in two
    std::vector<std::int16_t> m_heard;
    CallState m_callState = CallState::Idle;
    int m_nRings = 0;
    QString m_strCallerNumber;
    QString m_strCallerName;
    bool m_bHandsetOffHook = false;
    QString m_strIdentity;
    const ModemDialect* m_pDialect;
    ModemVoiceFormat m_format;
    bool m_bFullDuplex = true;
    bool m_bHasVls = false;
    bool m_bHandset = false;
    bool m_bSpeaker = false;
    bool m_bVoiceStopping = false;
    bool m_bLocalAudio = false; // the handset plays or records, no call up
    Stream m_stream = Stream::Duplex;
    int m_nQuietFrames = 0;
    std::function<void()> m_afterVoice;
    bool m_bFaxClass = false; // the modem was put in Class 1 for the call
    CModemFaxPath m_faxPath;
};
