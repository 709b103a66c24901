// DeviceAudioConverter: line audio to and from the format a sound device takes.
//
// The line speaks 8 kHz mono 16-bit; a sound card takes what its driver offers (44.1 or 48 kHz,
// stereo, 8-bit unsigned, 16 or 32-bit signed, float). Playback turns line samples into device
// bytes: resampled, copied to every channel, encoded. Recording turns device bytes, in chunks of
// any size (a frame may be split between two chunks), into line samples: decoded, the channels
// mixed down, resampled. Each direction keeps its own resampler, so one converter serves one
// stream. SoundCard owns one per stream; the converter needs no device and is tested alone.
#pragma once

#include "platform/sound/Resampler.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kx::sound {

enum class DeviceSampleType
{
    UInt8,
    Int16,
    Int32,
    Float
};

struct DeviceAudioFormat
{
    int sampleRate = 8000;
    int channels = 1;
    DeviceSampleType sampleType = DeviceSampleType::Int16;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channels; }
};

class DeviceAudioConverter
{
public:
    // The format must have a positive rate and channel count.
    explicit DeviceAudioConverter(const DeviceAudioFormat& device);

    const DeviceAudioFormat& deviceFormat() const { return m_format; }

    // How many line samples give about `bytes` bytes of device audio (at least one).
    std::size_t lineSamplesFor(std::size_t bytes) const;

    // Playback: appends the device bytes for `line` to `out`. The resampler holds back a few
    // samples until the next call; finishToDevice appends that tail once the source is dry.
    void toDevice(std::span<const std::int16_t> line, std::vector<char>& out);
    void finishToDevice(std::vector<char>& out);

    // Recording: appends the line samples that the device bytes make to `out`; bytes of a frame
    // that is not whole yet wait for the next chunk.
    void fromDevice(std::span<const char> bytes, std::vector<std::int16_t>& out);

private:
    void pullToDevice(std::vector<char>& out);
    void encode(float sample, char* to) const;
    float decode(const char* from) const;

    DeviceAudioFormat m_format;
    Resampler m_toDevice;
    Resampler m_fromDevice;
    std::vector<char> m_partialFrame; // recorded bytes short of a whole frame
};

} // namespace kx::sound
