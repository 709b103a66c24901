// CVideoCallSound: an Internet call's sound on the computer: the far end's voice played on the
// speaker, the microphone sent back, with the stack's speaker volume, microphone gain and mute.
//
// The stack owns one for its call and feeds it what the network brings (Heard, 8 kHz samples
// decoded from G.711); the microphone's samples go out in 20 ms frames through the send
// function, silence while muted, so the far end keeps hearing a stream. Both streams are the
// computer's sound device's; a computer without a speaker or a microphone leaves that direction
// quiet and the call goes on. The speaker plays what arrived, at most kMaxQueuedMs behind: a far
// end that sends faster than the speaker plays loses the oldest sound, not the newest.
// The levels (the stack's speaker volume, microphone gain and mute) are those of a line's call
// (CLineSoundLevels), so that the stack sets either side's alike.
#pragma once

#include "platform/line/CLineSoundLevels.h"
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
    using Send = std::function<void(std::vector<std::int16_t> frame)>;

    CVideoCallSound(kx::sound::SoundDevice& device, Send send);
    ~CVideoCallSound();
    CVideoCallSound(const CVideoCallSound&) = delete;
    CVideoCallSound& operator=(const CVideoCallSound&) = delete;

    void Heard(std::span<const std::int16_t> samples);

    CLineSoundLevels& Levels() { return m_levels; }

private:
    std::size_t Play(std::span<std::int16_t> out);
    void Record(std::span<const std::int16_t> in);

    Send m_send;
    std::deque<std::int16_t> m_heard;
    std::vector<std::int16_t> m_frame; // the microphone's samples of the frame being filled
    CLineSoundLevels m_levels;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_pPlayback;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_pRecording;
};
