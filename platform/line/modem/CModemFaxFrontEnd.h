// CModemFaxFrontEnd: a fax call's T.30 engine carried by a fax modem's own modulation, through the
// Class 1 commands of ITU-T T.31 on the modem's port.
//
// The engine (spandsp's t30_state_t, owned here) says what it wants to send and hear; this front
// end turns each wish into the modem's command: AT+FTH=3 / AT+FRH=3 for the V.21 HDLC frames,
// AT+FTM=n / AT+FRM=n for the fast modulations the modem listed (AT+FTM=?), AT+FTS=n for the
// silences, ATA for the answer. With error correction (ECM) the page goes as HDLC frames at the
// fast rate, which a Class 1 modem does not frame: the front end frames them itself (flags, bit
// stuffing, check octets) and the modem carries the bits as they come, through AT+FTM / AT+FRM. The
// modem's answers (CONNECT, OK, NO CARRIER, ERROR, +FCERROR) and its DLE-shielded data come in
// through fromModem; what goes to the modem leaves through the writer given at construction. Data
// both ways is DLE-shielded (DLE DLE for a DLE of the data, DLE ETX at its end), with the bit order
// T.31 gives: the first bit on the line is the least significant of each octet.
//
// The modem works one way at a time: a wish to send while the modem waits for a carrier aborts
// the wait (a character does, the modem answers OK). Where the modem refuses the modulation of
// the training check, a short burst of V.21 flags goes in its place; the far end answers it with
// FTT, and T.30 falls back as after any failed training. A carrier lost mid-page ends the page
// as the engine ends one that stopped, and the engine's own timers end the call when the far end
// says no more. All of them run on the line's time given to process. The engine's wishes are
// taken up after it returns, never from inside its callbacks.
#pragma once

#include "platform/dsp/FaxFrontEnd.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct t30_state_s;
struct hdlc_rx_state_s;
struct hdlc_tx_state_s;

class CModemFaxFrontEnd : public kx::dsp::FaxFrontEnd
{
public:
    // What the modem is doing as the front end takes it over.
    enum class Start
    {
        Command,       // in Class 1, waiting for commands
        HdlcReceiving, // a Class 1 dial connected: the far end's V.21 frames come in
    };
    using Writer = std::function<void(const QByteArray&)>;

    // `modems`: spandsp's T30_SUPPORT_ bits of the modulations the modem offers.
    CModemFaxFrontEnd(kx::dsp::FaxRole role, int modems, Start start, Writer write);
    ~CModemFaxFrontEnd() override;

    t30_state_s* t30() override { return m_t30; }
    // Advances the engine's timers by in.size() samples of line time; `out` is silence.
    void process(std::span<const std::int16_t> in, std::span<std::int16_t> out) override;
    int modems() const override { return m_nModems; }

    // What the modem sent.
    void fromModem(const QByteArray& bytes);
    // Whether the modem is in the middle of something: it sends, receives or owes a result.
    bool busy() const;
    // What, written while it is busy, makes the modem end it and answer with one result (empty:
    // the result comes anyway).
    QByteArray abortBytes() const;

    // The T30_SUPPORT_ bits of the modulations in an AT+FTM=? answer ("24,48,72,96,73,74,...").
    static int modemsOf(const std::vector<QString>& info);

private:
    enum class State
    {
        Idle,          // command mode, nothing asked
        Commanded,     // a command written, its result awaited (m_command says which)
        HdlcSending,   // CONNECT: the next frame may be written
        FrameSending,  // CONNECT at a fast rate: the frames are framed here and go as data
        HdlcReceiving, // CONNECT: a frame's octets come in until DLE ETX
        DataReceiving, // CONNECT: image data (framed, with ECM) come in until DLE ETX
    };
    enum class Command
    {
        Answer,      // ATA
        Silence,     // AT+FTS the engine asked
        Gap,         // AT+FTS between two signals
        SendHdlc,    // AT+FTH
        SendFrame,   // a frame and DLE ETX
        EndHdlc,     // a lone DLE ETX: the carrier goes
        DropCarrier, // the same where the engine wants another signal next
        StandIn,     // AT+FTH=3 for flags in place of a training the modem would not send
        SendData,    // AT+FTM
        SendFrames,  // AT+FTM for frames framed here
        EndData,     // the data's DLE ETX
        ReceiveHdlc, // AT+FRH
        FrameResult, // the result after a received frame
        ReceiveData, // AT+FRM
        DataResult,  // the result after the received data's DLE ETX
        Abort,       // a receive broken off
    };
    enum class Result
    {
        Ok,
        Connect,
        NoCarrier,
        Error,
        CarrierError, // +FCERROR: another modulation than the one asked is on the line
    };
    struct Wish
    {
        int type = 0;
        int bitRate = 0;
        int shortTrain = 0;
        bool hdlc = false;
    };

    static void onSetRxType(void* user, int type, int bitRate, int shortTrain, int useHdlc);
    static void onSetTxType(void* user, int type, int bitRate, int shortTrain, int useHdlc);
    static void onSendHdlc(void* user, const std::uint8_t* msg, int len);

    // Takes up the engine's wishes and the modem's answers until nothing more moves.
    void pump();
    bool advance();
    bool startTransmit();
    bool startReceive();
    void command(const QByteArray& text, Command command);
    void onCommandResult(Command asked, Result result);
    void readData(const QByteArray& bytes, qsizetype& at);
    void readLine(char c);
    void sendData();
    void sendFramed(const QByteArray& frame);
    // DLE ETX, after the framer's closing flags where the frames are framed here: the carrier
    // goes once the modem has sent what it holds.
    void endFrames();
    QByteArray framedBytes(qsizetype most);
    static void onFramerEmpty(void* user);
    void frameReceived(bool ok);
    // The far end's carrier went: the engine hears it once for each carrier it heard come.
    void carrierDown();
    void stepDone() { ++m_nStepsDone; }
    void setState(State state) { m_state = state; }
    bool wantsToSend() const;

    t30_state_s* m_t30 = nullptr;
    hdlc_tx_state_s* m_framer = nullptr;   // ECM frames to the modem's bits
    hdlc_rx_state_s* m_deframer = nullptr; // the modem's bits to ECM frames, for the engine
    bool m_bFramerEmpty = false;           // the framer took the last frame and wants another
    int m_nModems;
    Writer m_write;
    State m_state = State::Idle;
    Command m_command = Command::Answer;
    Wish m_tx;
    Wish m_rx;
    bool m_bTxNew = false; // the engine asked to send since the wish was taken up
    bool m_bRxNew = false;
    std::deque<std::optional<QByteArray>> m_frames; // nullopt: the end of the frames
    int m_nStepsDone = 0;                           // sending steps done, for the engine to hear
    bool m_bPumping = false;
    bool m_bStarted = false;     // the first block of line time came: the engine is set up
    QByteArray m_early;          // what the modem said before that
    bool m_bHoldReceive = false; // a receive failed: it is asked again on the next block
    bool m_bTxRefused = false;   // the modem would not send the frames of this transmission
    bool m_bGapDone = false;     // the silence before the next signal went
    bool m_bAnswered = false;
    bool m_bDcsSent = false;         // the last frame sent was a DCS: the training check is next
    bool m_bRefusedTraining = false; // the modem would not send it: the far end is told
    bool m_bRxCarrier = false;       // the engine was told of a far carrier that has not gone
    bool m_bRxData = false;          // that carrier carries image data, not frames
    bool m_bRxFramed = false;        // the image data asked for are ECM frames
    bool m_bDle = false;
    bool m_bLineEnded = false; // the last byte read was a line's carriage return
    QByteArray m_received;     // a frame's octets, unshielded
    QByteArray m_line;
};
