// QRVLine: the product's telephone line as the media framework drives it.
//
// Made by QRVLine::New with a line name of the line provider (QRVApp); an empty name
// makes a line bound to no device (the placeholder while the product line is missing), on which
// every operation fails. Open makes the line the owner of its calls: it listens for the far end,
// directs the line events to the notify window (see QRVTypes.h for the messages) and runs the
// line's audio: every frame the far end sends is fed to the streams and detectors of this line,
// and the frame it answers with comes from the first of them that has something to say (touch
// tones being dialled, a fax, a playback or the recording beep), else silence. Touch-tone digits
// and the fax calling tone are looked for in the incoming audio while no fax stream runs, and
// the running streams are told where each touch tone began and ended; digits the device carries
// beside the audio (a SIP line's telephone events) arrive the same way. A far end that moves the
// call to the device's fax path by itself (CLineFaxPath) is told as a calling tone, where no fax
// stream runs. Each second of a call's audio is told to the notify window (MSGID_QRV_LINE_SECOND).
// The line's own telephone set, played or recorded on without a call, runs the streams' audio
// the same way; what it hears (a key pressed on the set) is the streams' alone.
//
// The application owns the product line; streams (QRVWave, QRVFax, QRVPage) are made on it and
// must be deleted before it. Operations answer 0 (QRV_OK) when done, else a QRVERR_ code.
#pragma once

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxToneDetector.h"
#include "platform/line/CLineDevice.h"
#include "platform/win/HWND.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CLineFaxPath;
class QRVCall;
class QRVStream;

// Audio-mode bits.
inline constexpr DWORD QRVAUDIO_MICROPHONE = 1;
inline constexpr DWORD QRVAUDIO_SPEAKER = 2;

class QRVLine
{
public:
    // Null when the name is not empty and names no line of the provider.
    static std::unique_ptr<QRVLine> New(const std::string& lineName);
    ~QRVLine();
    QRVLine(const QRVLine&) = delete;
    QRVLine& operator=(const QRVLine&) = delete;

    // Opens the line for its calls with the events going to notify. Privilege and media modes
    // are kept for the telephony interface; the line takes every call.
    BOOL Open(HWND notify, DWORD privilege, DWORD mediaModes);
    void Close();
    BOOL IsOpen() const;
    void SetNotifyWnd(HWND notify) { m_hNotify = notify; }
    const std::string& GetLineName() const { return m_strName; }
    // The handle the connected and disconnected messages carry in lParam; never reused.
    LPARAM GetHandle() const { return m_handle; }
    // The live line of a handle, or null.
    static QRVLine* FromHandle(LPARAM handle);

    LONG lineGetNumRings(DWORD addressIndex, DWORD* rings) const;
    LONG lineSetNumRings(DWORD addressIndex, DWORD rings);
    LONG GetAudioMode(DWORD* mode) const;
    LONG SetAudioMode(DWORD mode);
    // device 1 microphone, 2 speaker; both 16-bit halves of value hold the level.
    LONG SetDeviceLevel(DWORD device, DWORD value);
    LONG GetDeviceLevel(DWORD device, DWORD* value) const;
    // Four bytes; bit 3 of the third byte: the handset is in use (off hook).
    LONG GetDeviceStatus(BYTE status[4]) const;
    // The device's modem capabilities (QRVCAP_ bits, see LineTypes.h); 0 without a device.
    LONG GetModemCaps(DWORD* caps) const;
    // How the line's device carries a fax other than as sound; null where it carries it as sound.
    CLineFaxPath* GetFaxPath() const;
    // The call's sound levels on the computer (CLineDevice::soundLevels); unity without a device.
    CLineSoundLevels GetSoundLevels() const;
    // The line's wave device, for QRVWave::OpenPlaybackPhone; -1 without a device.
    int GetWaveDeviceId() const;
    // Tests the line's device without touching a call: QRV_OK when it responds and does voice
    // and fax, QRVERR_MODEM_NO_RESPONSE when it does not respond, QRVERR_MODEM_NO_VOICE_FAX when
    // it does neither voice nor fax, QRVERR_LINE_BUSY while the line carries a call and
    // QRVERR_NO_DEVICE on a line bound to no device. On the virtual line the device is the
    // provider's end of the line: it responds while the line exists and listens for its far end,
    // and it carries both voice and fax.
    LONG TestModem() const;

    // Answers the ringing call (media 0 voice, 4 video: the virtual line carries both alike).
    LONG Pickup(DWORD media);
    LONG MakeCall(const std::string& dialable, const std::string& asEntered,
                  const std::string& displayable, DWORD media, DWORD reserved);
    // Dials touch tones on the connected call, after those still sounding.
    LONG GenerateDigits(const std::string& digits);
    LONG Flash();
    // Ends the call; streams still running on it stop. Without a call it does nothing. After the
    // far end ended the connected call, it is for that call: one offered since, before its
    // second ring, rings on.
    LONG Hangup();
    // Non-zero while no call is connected.
    BOOL IsOnHook() const;
    // The line's own telephone set (the wave device a modem's handset is) played or recorded on
    // while no call is up: the line's audio runs for the streams as on a call, until
    // StopLocalAudio; a call that comes meanwhile ends the streams. QRVERR_NO_DEVICE where the
    // line has no set, QRVERR_LINE_BUSY while it carries a call.
    LONG StartLocalAudio(bool recording);
    void StopLocalAudio();
    // The calls on the line now, whatever their state (offered, ringing, dialling, connected):
    // 1 or 0, since the line carries one call at a time.
    DWORD GetNumCalls() const;

private:
    friend class QRVStream;
    QRVLine(std::string name, CLineDevice* line, unsigned generation);

    void AttachStream(QRVStream* stream);
    void DetachStream(QRVStream* stream);
    LineAudioFrame OnAudio(const LineAudioFrame& in);
    void OnRinging(int count);
    void OnCallerId(const QString& number, const QString& name);
    void OnConnected();
    bool IsFaxPathOpen() const;
    void OnFaxPathOpened();
    void OnDisconnected(LineDisconnectMode mode);
    void OnLocalAudioEnded();
    // The running streams end with the call, and digits not yet sounded are dropped.
    void EndStreams(bool farEndHungUp);
    void EndCall(bool farEndHungUp);
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool IsLive() const;

    std::string m_strName;
    QPointer<CLineDevice> m_pDevice; // the provider's line; gone after QRVApp::Shutdown
    unsigned m_nGeneration;
    LPARAM m_handle;
    QObject m_context; // scopes the signal connections to this object
    HWND m_hNotify;
    bool m_bOpen = false;
    DWORD m_dwNumRings = 4;
    DWORD m_dwAudioMode = 0;
    DWORD m_dwLevels[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    std::vector<QRVStream*> m_streams; // running streams, in the order they started
    kx::dsp::DtmfGenerator m_digitsOut;
    kx::dsp::DtmfReceiver m_digitsIn;
    bool m_bToneSounding = false; // a digit was heard and its tone has not ended yet
    std::unique_ptr<kx::dsp::FaxToneDetector> m_faxTone;
    std::deque<std::unique_ptr<QRVCall>> m_calls; // the newest last
    std::int64_t m_nCallFrames = 0;               // audio frames of the connected call
    bool m_bConnected = false;                    // the call is connected
    bool m_bLocalAudio = false;                   // the telephone set plays or records
    // The far end ended the connected call, and the application has not yet hung up after it on
    // a free line, nor heard a second ring of a call offered since.
    bool m_bFarEndEnded = false;
};
