// CLineSoundLevels: the levels of a call's sound on the computer: the far end's voice on the
// speaker (volume), the microphone on the line (gain) and the microphone's mute.
//
// Levels are 16-bit values: kUnity (32768) passes the sound as it is, 65535 about twice as loud,
// 0 silent. A line device keeps one for its call (CLineDevice::soundLevels), at unity and unmuted
// from each call's start; the computer's speakerphone plays and records with them, and the
// video-phone stack sets them while the call carries video, whose sound stays the line's.
#pragma once

#include <algorithm>
#include <cstdint>

class CLineSoundLevels
{
public:
    static constexpr std::uint16_t kUnity = 32768;

    std::uint16_t volume() const { return m_nVolume; }
    void setVolume(std::uint16_t value) { m_nVolume = value; }
    std::uint16_t microphone() const { return m_nMicrophone; }
    void setMicrophone(std::uint16_t value) { m_nMicrophone = value; }
    bool muted() const { return m_bMuted; }
    void setMuted(bool bMuted) { m_bMuted = bMuted; }

    // The far end's sample as the speaker plays it.
    std::int16_t heard(std::int16_t sample) const { return scaled(sample, m_nVolume); }
    // The microphone's sample as the line carries it: silence while muted.
    std::int16_t spoken(std::int16_t sample) const
    {
        return m_bMuted ? std::int16_t{0} : scaled(sample, m_nMicrophone);
    }

private:
    static std::int16_t scaled(std::int16_t sample, std::uint16_t level)
    {
        const std::int32_t value = (std::int32_t{sample} * level) / kUnity;
        return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
    }

    std::uint16_t m_nVolume = kUnity;
    std::uint16_t m_nMicrophone = kUnity;
    bool m_bMuted = false;
};
