// Line audio to the formats sound devices take and back: lengths, channels, sample encodings,
// clipping and chunks that split a frame.
#include "platform/sound/DeviceAudioConverter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

using kx::sound::DeviceAudioConverter;
using kx::sound::DeviceAudioFormat;
using kx::sound::DeviceSampleType;

namespace {

std::vector<std::int16_t> tone(int hz, double amplitude, std::size_t samples)
{
    std::vector<std::int16_t> out(samples);
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 8000.0)));
    return out;
}

// The device sample at frame f, channel c, on the 16-bit scale.
double deviceSample(const std::vector<char>& bytes, const DeviceAudioFormat& format, std::size_t f,
                    int c)
{
    const char* at = bytes.data() + f * static_cast<std::size_t>(format.bytesPerFrame()) +
                     static_cast<std::size_t>(c * format.bytesPerSample());
    switch (format.sampleType) {
    case DeviceSampleType::UInt8:
        return (static_cast<unsigned char>(*at) - 128.0) * 256.0;
    case DeviceSampleType::Int16: {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    case DeviceSampleType::Int32: {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        return v / 65536.0;
    }
    case DeviceSampleType::Float: {
        float v;
        std::memcpy(&v, at, 4);
        return v * 32768.0;
    }
    }
    return 0;
}

// The device bytes of a whole line recording, converted in one go.
std::vector<char> toDevice(const DeviceAudioFormat& format, std::span<const std::int16_t> line)
{
    DeviceAudioConverter converter(format);
    std::vector<char> bytes;
    converter.toDevice(line, bytes);
    converter.finishToDevice(bytes);
    return bytes;
}

struct FormatCase
{
    const char* name;
    DeviceAudioFormat format;
    double tolerance; // largest error of the round trip, on the 16-bit scale
};

const FormatCase kFormats[] = {
    {"line itself", {8000, 1, DeviceSampleType::Int16}, 0.0},
    {"48 kHz stereo float", {48000, 2, DeviceSampleType::Float}, 60.0},
    {"44.1 kHz mono 16-bit", {44100, 1, DeviceSampleType::Int16}, 60.0},
    {"16 kHz stereo 32-bit", {16000, 2, DeviceSampleType::Int32}, 60.0},
    {"22.05 kHz mono 8-bit", {22050, 1, DeviceSampleType::UInt8}, 300.0},
};

} // namespace

TEST(DeviceAudioConverter, PlaybackGivesEveryChannelTheLineAudioAtTheDeviceRate)
{
    const std::vector<std::int16_t> line = tone(1000, 12000.0, 8000); // one second
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        DeviceAudioConverter converter(c.format);
        std::vector<char> bytes;
        // In uneven blocks, as a source hands them out.
        for (std::size_t at = 0; at < line.size(); at += 333)
            converter.toDevice(std::span<const std::int16_t>(line).subspan(
                                   at, std::min<std::size_t>(333, line.size() - at)),
                               bytes);
        converter.finishToDevice(bytes);
        ASSERT_EQ(bytes.size() % static_cast<std::size_t>(c.format.bytesPerFrame()), 0u);
        const std::size_t frames =
            bytes.size() / static_cast<std::size_t>(c.format.bytesPerFrame());
        EXPECT_NEAR(static_cast<double>(frames), c.format.sampleRate, 2.0);

        // Each channel carries the same tone: 1000 cycles a second, as loud as the line's.
        double peak = 0;
        int crossings = 0;
        for (std::size_t f = 1; f < frames; ++f) {
            const double s = deviceSample(bytes, c.format, f, 0);
            for (int ch = 1; ch < c.format.channels; ++ch)
                ASSERT_EQ(deviceSample(bytes, c.format, f, ch), s);
            peak = std::max(peak, std::abs(s));
            crossings += (deviceSample(bytes, c.format, f - 1, 0) < 0) != (s < 0) ? 1 : 0;
        }
        EXPECT_NEAR(peak, 12000.0, 12000.0 * 0.03);
        EXPECT_NEAR(crossings, 2000, 4);
    }
}

TEST(DeviceAudioConverter, RecordingBringsDeviceAudioBackToTheLineEvenInSplitChunks)
{
    const std::vector<std::int16_t> line = tone(700, 10000.0, 4000);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::vector<char> bytes = toDevice(c.format, line);

        DeviceAudioConverter recording(c.format);
        std::vector<std::int16_t> back;
        // Chunks of 7 bytes: frames split between chunks.
        for (std::size_t at = 0; at < bytes.size(); at += 7)
            recording.fromDevice(std::span<const char>(bytes).subspan(
                                     at, std::min<std::size_t>(7, bytes.size() - at)),
                                 back);
        // The recording resampler holds back its last few samples: a live stream has no end.
        ASSERT_GE(back.size(), line.size() - 40);
        ASSERT_LE(back.size(), line.size() + 2);
        double worst = 0;
        for (std::size_t i = 40; i < back.size() - 40; ++i)
            worst = std::max(worst, std::abs(static_cast<double>(back[i]) - line[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(DeviceAudioConverter, FullScaleStepsClipAndNeverWrapAround)
{
    // The resampler rings past full scale at each step; encoding clips that, where a bare cast
    // would turn the peak into a sample of the other sign.
    std::vector<std::int16_t> line;
    for (int half = 0; half < 4; ++half)
        line.insert(line.end(), 100, half % 2 ? std::int16_t{-32768} : std::int16_t{32767});
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::vector<char> bytes = toDevice(c.format, line);
        const std::size_t frames =
            bytes.size() / static_cast<std::size_t>(c.format.bytesPerFrame());
        for (std::size_t f = 0; f < frames; ++f) {
            const double t = static_cast<double>(f) * 8000.0 / c.format.sampleRate;
            const double fromStep = std::fmod(t, 100.0);
            if (fromStep < 3.0 || fromStep > 97.0 || t > 397.0)
                continue; // the step itself
            const double s = deviceSample(bytes, c.format, f, 0);
            const bool positive = static_cast<int>(t / 100.0) % 2 == 0;
            EXPECT_EQ(s > 0, positive) << "frame " << f;
            EXPECT_LE(std::abs(s), 32768.0) << "frame " << f;
        }
    }
}
