/*
 * Converts between 16-bit line samples and interleaved device frames, with a resampler for each
 * direction. Playback pushes line samples into one resampler, pulls blocks from it and encodes
 * each sample once per channel. Recording collects bytes into whole frames, decodes and averages
 * the channels, then resamples and rounds. Both directions keep state between calls, so chunks
 * must arrive in stream order.
 */
#include "platform/sound/DeviceAudioConverter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace kx::sound {

// Samples travel through the resamplers as floats on the 16-bit scale.
namespace {
constexpr int kLineRate = 8000;
constexpr std::size_t kPullBlock = 1024;
} // namespace

int DeviceAudioFormat::bytesPerSample() const
{
    switch (sampleType) {
    case DeviceSampleType::UInt8:
        return 1;
    case DeviceSampleType::Int16:
        return 2;
    case DeviceSampleType::Int32:
    case DeviceSampleType::Float:
        return 4;
    }
    return 2;
}

DeviceAudioConverter::DeviceAudioConverter(const DeviceAudioFormat& device)
    : m_format(device), m_toDevice(kLineRate, device.sampleRate),
      m_fromDevice(device.sampleRate, kLineRate)
{
    assert(device.sampleRate > 0 && device.channels > 0);
}

std::size_t DeviceAudioConverter::lineSamplesFor(std::size_t bytes) const
{
    // Whole frames only, then rounded up: 4096 bytes of 48 kHz stereo Int16 are 1024 frames, or
    // 170.67 line samples, which gives 171. Fewer bytes than a frame would give 0, hence the
    // minimum of 1.
    const std::size_t frames = bytes / static_cast<std::size_t>(m_format.bytesPerFrame());
    const std::size_t line =
        (frames * kLineRate + static_cast<std::size_t>(m_format.sampleRate) - 1) /
        static_cast<std::size_t>(m_format.sampleRate);
    return std::max<std::size_t>(line, 1);
}

void DeviceAudioConverter::toDevice(std::span<const std::int16_t> line, std::vector<char>& out)
{
    std::vector<float> samples(line.begin(), line.end());
    m_toDevice.push(samples);
    pullToDevice(out);
}

void DeviceAudioConverter::finishToDevice(std::vector<char>& out)
{
    // Makes the resampler release the samples it held back for want of input after them, so this
    // belongs after the last toDevice call.
    m_toDevice.finish();
    pullToDevice(out);
}

void DeviceAudioConverter::pullToDevice(std::vector<char>& out)
{
    const auto sampleBytes = static_cast<std::size_t>(m_format.bytesPerSample());
    const auto channels = static_cast<std::size_t>(m_format.channels);
    std::vector<float> block(kPullBlock);
    // Runs until the resampler has nothing ready. The last block may be partly filled, so only its
    // first n samples are used.
    while (const std::size_t n = m_toDevice.pull(block)) {
        const std::size_t start = out.size();
        out.resize(start + n * channels * sampleBytes);
        char* to = out.data() + start;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < channels; ++c, to += sampleBytes)
                encode(block[i], to);
    }
}

void DeviceAudioConverter::fromDevice(std::span<const char> bytes, std::vector<std::int16_t>& out)
{
    // New bytes go behind those left from the last chunk, so decoding starts on a frame boundary.
    // With 4-byte frames, 10 bytes make two frames and 2 bytes wait.
    m_partialFrame.insert(m_partialFrame.end(), bytes.begin(), bytes.end());
    const auto frameBytes = static_cast<std::size_t>(m_format.bytesPerFrame());
    const auto sampleBytes = static_cast<std::size_t>(m_format.bytesPerSample());
    const std::size_t frames = m_partialFrame.size() / frameBytes;
    std::vector<float> mixed(frames);
    const char* from = m_partialFrame.data();
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < m_format.channels; ++c, from += sampleBytes)
            sum += decode(from);
        // The mean, not the sum, keeps the mix in the 16-bit range: two channels at 30000 stay
        // 30000.
        mixed[f] = sum / static_cast<float>(m_format.channels);
    }
    // Only after decoding, since `from` points into this buffer.
    m_partialFrame.erase(m_partialFrame.begin(),
                         m_partialFrame.begin() + static_cast<std::ptrdiff_t>(frames * frameBytes));
    m_fromDevice.push(mixed);
    std::vector<float> block(kPullBlock);
    // Interpolation can overshoot the input's peaks, so samples are clamped before the cast;
    // otherwise a loud peak could wrap to the opposite sign.
    while (const std::size_t n = m_fromDevice.pull(block))
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(block[i], -32768.0f, 32767.0f))));
}

void DeviceAudioConverter::encode(float sample, char* to) const
{
    switch (m_format.sampleType) {
    case DeviceSampleType::UInt8: {
        // Unsigned 8-bit audio has its silence at 128: 0 becomes 128, -32768 becomes 0, and 32767
        // comes to just under 256 and is clamped to 255.
        const auto v = static_cast<std::uint8_t>(
            std::lround(std::clamp(sample / 256.0f + 128.0f, 0.0f, 255.0f)));
        std::memcpy(to, &v, 1);
        return;
    }
    case DeviceSampleType::Int16: {
        const auto v =
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -32768.0f, 32767.0f)));
        std::memcpy(to, &v, 2);
        return;
    }
    case DeviceSampleType::Int32: {
        // The upper clamp matters here: 32767 * 65536 is 2147418112 and fits, while 32768 * 65536
        // would be one more than an int32 holds.
        const auto v = static_cast<std::int32_t>(
            std::llround(static_cast<double>(std::clamp(sample, -32768.0f, 32767.0f)) * 65536.0));
        std::memcpy(to, &v, 4);
        return;
    }
    case DeviceSampleType::Float: {
        const float v = std::clamp(sample / 32768.0f, -1.0f, 1.0f);
        std::memcpy(to, &v, 4);
        return;
    }
    }
}

// The inverse of encode's scaling, back to the 16-bit scale. The bytes are copied with memcpy
// because a sample in a char buffer need not be aligned for its type.
float DeviceAudioConverter::decode(const char* from) const
{
    switch (m_format.sampleType) {
    case DeviceSampleType::UInt8: {
        std::uint8_t v = 0;
        std::memcpy(&v, from, 1);
        return (static_cast<float>(v) - 128.0f) * 256.0f;
    }
    case DeviceSampleType::Int16: {
        std::int16_t v = 0;
        std::memcpy(&v, from, 2);
        return static_cast<float>(v);
    }
    case DeviceSampleType::Int32: {
        std::int32_t v = 0;
        std::memcpy(&v, from, 4);
        return static_cast<float>(static_cast<double>(v) / 65536.0);
    }
    case DeviceSampleType::Float: {
        float v = 0.0f;
        std::memcpy(&v, from, 4);
        return v * 32768.0f;
    }
    }
    return 0.0f;
}

} // namespace kx::sound
