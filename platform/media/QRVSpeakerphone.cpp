/*
 * Bridges the computer's sound device and a line through two sample queues. Audio from the line
 * enters OnLineInput, waits in m_heard and leaves through the speaker callback; the microphone
 * callback fills m_spoken, which OnLineOutput drains into the line's frames. Start opens both
 * device streams before it attaches to the line. Stop, a device failure and the end of the call go
 * through End, which releases the devices and then notifies. An object runs a single time: once
 * started, Start is refused.
 */
#include "platform/media/QRVSpeakerphone.h"

#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"

#include <algorithm>

std::unique_ptr<QRVSpeakerphone> QRVSpeakerphone::New(QRVLine* line)
{
    if (!line)
        return nullptr;
    return std::unique_ptr<QRVSpeakerphone>(new QRVSpeakerphone(line));
}

QRVSpeakerphone::~QRVSpeakerphone()
{
    // The device callbacks capture this and use both queues, which are declared after the streams
    // and would be destroyed before them, so the streams go first.
    m_pSpeaker.reset();
    m_pMicrophone.reset();
    DetachFromLine();
}

LONG QRVSpeakerphone::Start(HWND window)
{
    if (m_bStarted || IsStopped())
        return QRVERR_BAD_STATE;
    kx::sound::SoundDevice* device =
        QRVApp::Current() ? QRVApp::Current()->GetSoundDevice() : nullptr;
    if (!device)
        return QRVERR_NO_DEVICE;
    auto failed = [this](kx::sound::SoundDevice::End) { End(QRV_REASON_ERROR); };
    auto speaker = device->play(
        [this](std::span<std::int16_t> samples) {
            const bool on = (Mode() & QRVAUDIO_SPEAKER) != 0;
            for (std::int16_t& sample : samples) {
                sample = 0;
                // Samples leave the queue even while the speaker bit is clear, so setting it again
                // does not replay old speech.
                if (!m_heard.empty()) {
                    sample = on ? m_heard.front() : 0;
                    m_heard.pop_front();
                }
            }
            // Silence while the far end is quiet: the speaker plays until the call ends.
            return samples.size();
        },
        failed);
    if (!speaker)
        return speaker.error() == kx::sound::SoundError::NoSoundDevice ? QRVERR_NO_DEVICE
                                                                       : QRVERR_FAILED;
    auto microphone = device->record(
        [this](std::span<const std::int16_t> samples) {
            m_spoken.insert(m_spoken.end(), samples.begin(), samples.end());
            while (m_spoken.size() > kMaxBuffered)
                m_spoken.pop_front();
        },
        failed);
    // On failure here the local speaker stream is destroyed on return, leaving nothing open or
    // attached.
    if (!microphone)
        return microphone.error() == kx::sound::SoundError::NoSoundDevice ? QRVERR_NO_DEVICE
                                                                          : QRVERR_FAILED;
    m_pSpeaker = std::move(speaker.value());
    m_pMicrophone = std::move(microphone.value());
    SetNotifyWindow(window);
    AttachToLine();
    m_bStarted = true;
    return QRV_OK;
}

LONG QRVSpeakerphone::Stop()
{
    if (!m_bStarted)
        return QRVERR_BAD_STATE;
    End(QRV_REASON_DONE);
    return QRV_OK;
}

DWORD QRVSpeakerphone::Mode() const
{
    DWORD mode = 0;
    // An unknown mode counts as both bits clear, so neither direction carries sound.
    if (!m_pLine || m_pLine->GetAudioMode(&mode) != QRV_OK)
        return 0;
    return mode;
}

void QRVSpeakerphone::OnLineInput(const LineAudioFrame& in)
{
    const CLineSoundLevels levels = m_pLine ? m_pLine->GetSoundLevels() : CLineSoundLevels{};
    for (const std::int16_t sample : in)
        m_heard.push_back(levels.heard(sample));
    // With 3900 samples queued, 160 more make 4060 and the 60 oldest go.
    while (m_heard.size() > kMaxBuffered)
        m_heard.pop_front();
}

bool QRVSpeakerphone::OnLineOutput(LineAudioFrame& out)
{
    const CLineSoundLevels levels = m_pLine ? m_pLine->GetSoundLevels() : CLineSoundLevels{};
    if ((Mode() & QRVAUDIO_MICROPHONE) == 0 || levels.muted())
        return false; // muted or on hold: whatever else plays, or silence
    out.fill(0);
    // A short queue leaves the rest of the frame silent: 100 samples waiting for a 160-sample
    // frame give 60 zeros.
    const std::size_t n = std::min(out.size(), m_spoken.size());
    std::transform(m_spoken.begin(), m_spoken.begin() + static_cast<std::ptrdiff_t>(n), out.begin(),
                   [&](std::int16_t sample) { return levels.spoken(sample); });
    m_spoken.erase(m_spoken.begin(), m_spoken.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

void QRVSpeakerphone::OnCallEnded(bool)
{
    End(QRV_REASON_DONE);
}

void QRVSpeakerphone::End(WPARAM reason)
{
    m_pSpeaker.reset();
    m_pMicrophone.reset();
    m_heard.clear();
    m_spoken.clear();
    NotifyStopped(reason);
}
