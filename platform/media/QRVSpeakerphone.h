// QRVSpeakerphone: the computer as the telephone of a call: the far end's voice on the
// computer's speaker and the computer's microphone on the line.
//
// It follows the line's audio mode (QRVLine::SetAudioMode) frame by frame: the microphone goes
// out only while the microphone bit is set (muted, or on hold, the line hears what else plays or
// silence), and the far end is heard only while the speaker bit is set. Both directions follow
// the call's sound levels on the line's device (CLineSoundLevels: volume, gain, mute). Start needs
// the computer's sound device (QRVApp::SetSoundDevice): without one it answers QRVERR_NO_DEVICE and
// nothing changes on the line. It runs until Stop or the end of the call, and then posts its
// stopped message like every stream (reason 0 at the end of the call, 1 when the device failed).
#pragma once

#include "platform/media/QRVStream.h"
#include "platform/sound/SoundDevice.h"

#include <cstdint>
#include <deque>
#include <memory>

class QRVSpeakerphone : public QRVStream
{
public:
    static std::unique_ptr<QRVSpeakerphone> New(QRVLine* line);
    ~QRVSpeakerphone() override;

    LONG Start(HWND window);
    LONG Stop() override;

private:
    explicit QRVSpeakerphone(QRVLine* line) : QRVStream(line) {}
    void OnLineInput(const LineAudioFrame& in) override;
    bool OnLineOutput(LineAudioFrame& out) override;
    void OnCallEnded(bool farEndHungUp) override;
    DWORD Mode() const;
    void End(WPARAM reason);

    // Half a second of audio each way at most: a device or a far end that runs ahead loses the
    // oldest samples rather than falling behind for ever.
    static constexpr std::size_t kMaxBuffered = 4000;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_pSpeaker;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_pMicrophone;
    std::deque<std::int16_t> m_heard;  // from the line, for the speaker
    std::deque<std::int16_t> m_spoken; // from the microphone, for the line
    bool m_bStarted = false;
};
