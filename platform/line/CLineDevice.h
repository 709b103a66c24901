// CLineDevice: one telephone line as the layers above see it, whatever carries it.
//
// Every line the provider offers is a device of this kind: the virtual line (CVirtualLine, whose
// far end is a program on this computer), a SIP account (CSipLine), a voice modem. Each kind
// beside the virtual lines makes its own (CLineKind). The telephony interface (CTapiLine,
// CTapiCall) and the media framework (QRVLine) name only this class; the device says what it can
// do (capabilities). Each device keeps its own pace (the virtual line's far end, a SIP line's
// 20 ms clock, a modem's sample clock): the media framework answers every frame it is handed.
//
// One call at a time. Calls come in (ringing, then caller ID, answered with answer()) or go out
// (dial()); either side hangs up. While a call is connected, audio travels in 20 ms frames of
// 8 kHz linear PCM through the audio handler: the device hands it every frame it heard and sends
// the frame the handler returns, one out for one in. The handler may call hangup() or flash();
// the device copes with the call ending under it.
//
// Events are Qt signals on the owner's thread. A device reports a hang-up by the far end
// (disconnected, with its cause), never one by the system itself; callStartedOrEndedBySystem
// reports those.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/CLineSoundLevels.h"
#include "platform/line/LineTypes.h"

#include <QObject>
#include <QString>
#include <functional>

class CLineFaxPath;
class CLineVideoPath;

class CLineDevice : public QObject
{
    Q_OBJECT

public:
    enum class CallState
    {
        Idle,      // no call
        Offering,  // a call rings
        Dialling,  // the system called out, the far end has not answered yet
        Connected, // audio flows
    };

    using AudioHandler = std::function<LineAudioFrame(const LineAudioFrame& incoming)>;

    explicit CLineDevice(const QString& name, QObject* parent = nullptr);
    ~CLineDevice() override;

    const QString& name() const { return m_strName; }
    virtual LineCapabilities capabilities() const = 0;
    // How the device carries a fax other than as sound (CLineFaxPath.h); null: as sound only.
    virtual CLineFaxPath* faxPath() { return nullptr; }
    // How the device adds video to a voice call (CLineVideoPath.h); null: voice only.
    virtual CLineVideoPath* videoPath() { return nullptr; }
    // The current call's sound on the computer (CLineSoundLevels.h): unity and unmuted again
    // whenever a call connects.
    CLineSoundLevels& soundLevels() { return m_soundLevels; }
    const CLineSoundLevels& soundLevels() const { return m_soundLevels; }

    // Starts taking calls. Opening an open line does nothing.
    [[nodiscard]] virtual kx::Result<void, LineError> open() = 0;
    // Ends the call (the far end hears a normal hang-up) and stops taking calls.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual CallState callState() const = 0;
    bool isOnHook() const { return callState() == CallState::Idle; }
    // The current or last call's ring count, media mode and caller ID.
    virtual int ringCount() const = 0;
    virtual DWORD mediaMode() const = 0;
    virtual const QString& callerNumber() const = 0;
    virtual const QString& callerName() const = 0;
    // Whether the telephone set beside the computer is off hook (false where there is none).
    virtual bool isHandsetOffHook() const = 0;
    // Whether dial() can reach anyone now (a far end waits, an account is registered).
    virtual bool canDial() const = 0;
    // What the device answers the setup wizard's line test: whether it responds, and does voice.
    // A device still being set up (a modem answering its first commands) is waited for; one that
    // is closed may be opened for the test and closed again.
    enum class SelfTest
    {
        Passed,
        NoResponse,
        NoVoice,
    };
    virtual SelfTest selfTest() { return isOpen() ? SelfTest::Passed : SelfTest::NoResponse; }

    // Offering -> Connected; the far end hears the answer.
    [[nodiscard]] virtual kx::Result<void, LineError> answer() = 0;
    // Idle -> Dialling.
    [[nodiscard]] virtual kx::Result<void, LineError> dial(const QString& number) = 0;
    // Ends the call; the far end hears a normal hang-up. Without a call it does nothing.
    virtual void hangup() = 0;
    // Connected: the far end hears a hook flash.
    [[nodiscard]] virtual kx::Result<void, LineError> flash() = 0;

    // The device's own telephone set (a modem's handset, QRVCAP_TELEPHONE_HANDSET in the
    // capabilities) played or recorded on while no call is up: the audio travels through the
    // audio handler as on a call, the set's microphone in and the handler's frames to its
    // earpiece, until stopLocalAudio(). A call that comes meanwhile ends it (localAudioEnded).
    enum class LocalAudio
    {
        Play,
        Record,
    };
    [[nodiscard]] virtual kx::Result<void, LineError> startLocalAudio(LocalAudio direction);
    virtual void stopLocalAudio() {}

    void setAudioHandler(AudioHandler handler);

signals:
    void ringing(int count);
    void callerIdReceived(const QString& number, const QString& name);
    // The system answered the far end's call, or the far end answered the system's.
    void connected();
    // The far end hung up (or was lost) while a call was offered, dialled or connected.
    void disconnected(LineDisconnectMode mode);
    void handsetChanged(bool offHook);
    // The system dialled or hung up (also by closing the line).
    void callStartedOrEndedBySystem();
    // A touch tone the line carried beside the audio (a SIP line's telephone events); tones in
    // the audio itself are the media framework's to find.
    void digitReceived(char digit);
    // The line or its far end failed; reported before the disconnected() of its call, if any.
    void farEndFailed(LineError reason);
    // The telephone set's audio ended by the device's doing (a call came, the device went).
    void localAudioEnded();

protected:
    // The frame to send for one heard: the handler's, or silence without one.
    LineAudioFrame runAudioHandler(const LineAudioFrame& incoming);

private:
    QString m_strName;
    AudioHandler m_audioHandler;
    CLineSoundLevels m_soundLevels;
};
