/*
 * Sound passes through here in two directions, each driven by the sound device's callbacks. Heard
 * applies the levels and queues the far end's samples, and Play empties that queue into the
 * speaker's buffer; Record applies the levels to the microphone's samples and cuts them into
 * frames for the send function.
 */
#include "platform/video/CVideoCallSound.h"

#include "platform/line/LineTypes.h"

#include <algorithm>

CVideoCallSound::CVideoCallSound(kx::sound::SoundDevice& device, Send send)
    : m_send(std::move(send))
{
    // A stream that ends (the device went away) leaves its direction quiet.
    auto playback = device.play([this](std::span<std::int16_t> out) { return Play(out); },
                                [](kx::sound::SoundDevice::End) {});
    // A stream that did not open leaves its pointer null, which the destructor checks.
    if (playback.ok())
        m_pPlayback = std::move(playback.value());
    auto recording = device.record([this](std::span<const std::int16_t> in) { Record(in); },
                                   [](kx::sound::SoundDevice::End) {});
    if (recording.ok())
        m_pRecording = std::move(recording.value());
}

CVideoCallSound::~CVideoCallSound()
{
    // The callbacks hold this object's address, so both streams are stopped before its members go.
    if (m_pPlayback)
        m_pPlayback->stop();
    if (m_pRecording)
        m_pRecording->stop();
}

void CVideoCallSound::Heard(std::span<const std::int16_t> samples)
{
    for (const std::int16_t sample : samples)
        m_heard.push_back(m_levels.heard(sample));
    // At 8 kHz this is 8000 * 200 / 1000 = 1600 samples; with 1700 queued, the 100 at the front
    // are dropped.
    const std::size_t nMax = std::size_t{kLineSampleRate} * kMaxQueuedMs / 1000;
    if (m_heard.size() > nMax)
        m_heard.erase(m_heard.begin(),
                      m_heard.begin() + static_cast<std::ptrdiff_t>(m_heard.size() - nMax));
}

std::size_t CVideoCallSound::Play(std::span<std::int16_t> out)
{
    // A live call never runs dry: silence where nothing has arrived.
    const std::size_t n = std::min(out.size(), m_heard.size());
    std::copy_n(m_heard.begin(), n, out.begin());
    m_heard.erase(m_heard.begin(), m_heard.begin() + static_cast<std::ptrdiff_t>(n));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::int16_t{0});
    return out.size();
}

void CVideoCallSound::Record(std::span<const std::int16_t> in)
{
    for (const std::int16_t sample : in) {
        m_frame.push_back(m_levels.spoken(sample));
        // The exchange hands the full frame over and leaves m_frame empty for the next one; a
        // partly filled frame waits for the next call.
        if (m_frame.size() == std::size_t{kLineFrameSamples})
            m_send(std::exchange(m_frame, {}));
    }
}
