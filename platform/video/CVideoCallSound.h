// CVideoCallSound: an Internet call's sound on the computer: the far end's voice played on the
// speaker, the microphone sent back, with the stack's speaker volume, microphone gain and mute.
//
// The stack owns one for its call and feeds it what the network brings (Heard, 8 kHz samples
// decoded from G.711); the microphone's samples go out in 20 ms frames through the send
// function, silence while muted, so the far end keeps hearing a stream. Both streams are the
// computer's sound device's; a computer without a speaker or a microphone leaves that direction
// quiet and the call goes on. The speaker plays what arrived, at most kMaxQueuedMs behind: a far
// end that sends faster than the speaker plays loses the oldest sound, not the newest.
// Levels are 16-bit values as the stack's exports give them: 32768 plays (or sends) the sound as
// it is, 65535 about twice as loud, 0 silent.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CVideoCallSound
{
public:
    static constexpr int kMaxQueuedMs = 200;
    static constexpr std::uint16_t kUnity = 32768;
    using Send = std::function<void(std::vector<std::int16_t> frame)>;

    CVideoCallSound(kx::sound::SoundDevice& device, Send send);
    ~CVideoCallSound();
    CVideoCallSound(const CVideoCallSound&) = delete;
    CVideoCallSound& operator=(const CVideoCallSound&) = delete;

    void Heard(std::span<const std::int16_t> samples);

    std::uint16_t Volume() const { return m_nVolume; }
    void SetVolume(std::uint16_t value) { m_nVolume = value; }
    std::uint16_t Microphone() const { return m_nMicrophone; }
    void SetMicrophone(std::uint16_t value) { m_nMicrophone = value; }
    bool Muted() const { return m_bMuted; }
    void SetMuted(bool bMuted) { m_bMuted = bMuted; }

private:
    std::size_t Play(std::span<std::int16_t> out);
    void Record(std::span<const std::int16_t> in);

    Send m_send;
    std::deque<std::int16_t> m_heard;
    std::vector<std::int16_t> m_frame; // the microphone's samples of the frame being filled
    std::uint16_t m_nVolume = kUnity;
    std::uint16_t m_nMicrophone = kUnity;
    bool m_bMuted = false;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_pPlayback;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_pRecording;
};
