// CFarEndSession: one scripted call from the far end of the virtual line; kexora-line's logic.
//
// A session connects to the line's socket and either calls the system (rings with a caller ID
// and media mode until the system answers or the rings run out) or waits for the system's call
// and answers it (or refuses it as busy). While connected it works through its steps in order:
// play a sound file, send touch tones, listen for a time or until silence, send or receive a
// fax; it may record everything it hears into a WAV file, and it notes every touch-tone digit it
// hears (a numeric page arrives that way). After the last step it hangs up; a hang-up by the
// system ends the session early.
//
// Pace: the session sends one audio frame per 20 ms of line time. At fast pace it keeps a few
// frames on the way, in messages of several frames, sending the next frame as soon as the
// system's answer to an earlier one has arrived, so a call runs as fast as both ends compute; at
// real-time pace a 20 ms timer sends one frame at a time, for a person listening. All
// durations (listening, silence, ring gaps at fast pace) count line time, not the clock.
//
// Progress goes out as report() lines; the end as finished() once, with the outcome. The
// caller owns the session; tests drive it in-process against a CVirtualLine.
#pragma once

#include "platform/line/CLineFarEnd.h"
#include "tools/kexora-line/FarEndScript.h"

#include <QObject>
#include <QTimer>
#include <memory>

class CFarEndStepRunner;

class CFarEndSession : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Done,        // every step ran (or the system hung up after a finished step)
        NotThere,    // nobody listens on the line
        NoAnswer,    // the system let the call ring out
        Busy,        // the system's line was busy
        LineLost,    // the connection broke, or the system sent a broken frame
        StepFailed,  // a step could not start or did not finish (file, fax)
        HungUpEarly, // the system hung up while a fax was still going
        Refused,     // the line belongs to another user, who keeps us out
    };
    static const char* toString(Outcome outcome);

    explicit CFarEndSession(FarEndScript script, QObject* parent = nullptr);
    ~CFarEndSession() override;

    // Checks the script's files, connects and begins; at once StepFailed when a file cannot be
    // used, NotThere when the line's socket does not answer, Refused when it is another user's.
    [[nodiscard]] kx::Result<void, Outcome> start(const QString& socketPath);

    bool isFinished() const { return m_bFinished; }
    Outcome outcome() const { return m_outcome; }
    // Why the session failed, in words; empty when it succeeded.
    const QString& failureText() const { return m_strFailure; }
    // The number the system dialled (answering role).
    const QString& dialledNumber() const { return m_strDialled; }
    // Every touch-tone digit heard while connected, in order.
    const std::string& heardDigits() const { return m_strDigits; }
    // Frames sent while connected (each 20 ms of line time).
    int framesSent() const { return m_nFramesSent; }

signals:
    void report(const QString& line);
    void finished(CFarEndSession::Outcome outcome);

private:
    void onReady();
    void onRingAcknowledged(int count);
    void onAnswered();
    void onDialled(const QString& number);
    void onHungUp(LineDisconnectMode mode);
    void onLineLost(LineError reason);
    void onAudio(const LineAudioFrame& frame);
    void sendRing();
    void giveUpRinging();
    void beginConnected();
    void sendNextFrame();
    // stepFailure: the outcome when a step turns out to have failed as the call ends.
    static QString refusedText(const QString& socketPath);
    void finish(Outcome outcome, const QString& failure = {},
                Outcome stepFailure = Outcome::StepFailed);

    FarEndScript m_script;
    CLineFarEnd m_line;
    std::unique_ptr<CFarEndStepRunner> m_pRunner;
    QTimer m_paceTimer; // real-time pace: frames and rings
    int m_nRing = 0;
    bool m_bConnected = false;
    bool m_bFinished = false;
    Outcome m_outcome = Outcome::Done;
    QString m_strFailure;
    QString m_strSocketPath;
    QString m_strDialled;
    std::string m_strDigits;
    int m_nFramesSent = 0;
    int m_nInFlight = 0; // fast pace: frames the system has not answered yet
};
