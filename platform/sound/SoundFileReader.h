// SoundFileReader: plays any sound file as line audio (8 kHz mono 16-bit, or another given rate).
//
// Owns one SNDFILE opened for reading. Files in any format libsndfile reads (WAV in PCM, A-law,
// mu-law, GSM 6.10, float, and the other containers) at any rate and channel count are mixed
// down to mono and resampled as they are read. The media framework reads prompts, greetings and
// hold music through it; the sound card and the far end read the files they play.
#pragma once

#include "platform/base/Result.h"
#include "platform/sound/Resampler.h"
#include "platform/sound/SoundError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace kx::sound {

class SoundFileReader
{
public:
    static constexpr int kLineRate = 8000;

    [[nodiscard]] static kx::Result<SoundFileReader, SoundError> open(const std::string& path,
                                                                      int outputRate = kLineRate);

    SoundFileReader(SoundFileReader&&) noexcept;
    SoundFileReader& operator=(SoundFileReader&&) noexcept;
    ~SoundFileReader();

    // Fills `out` with the next samples; returns how many were written (fewer than out.size()
    // only at the end of the file, 0 after it). A read error ends the file early.
    std::size_t read(std::span<std::int16_t> out);

    // The length of the sound, in seconds (rounded down) and in frames of the file's own rate.
    std::uint32_t seconds() const;
    std::int64_t fileFrames() const { return m_fileFrames; }
    int fileRate() const { return m_fileRate; }

private:
    struct Close
    {
        void operator()(sf_private_tag* file) const;
    };

    SoundFileReader() = default;
    bool fill();

    std::unique_ptr<sf_private_tag, Close> m_file;
    int m_channels = 1;
    int m_fileRate = kLineRate;
    std::int64_t m_fileFrames = 0;
    std::optional<Resampler> m_resampler; // none when the file has the output rate
    std::vector<float> m_block;
    std::vector<float> m_ready;
    std::size_t m_readyPos = 0;
    bool m_atEnd = false;
};

} // namespace kx::sound
