// The sound card on a computer without sound devices: playing and recording say so at once.
#include "platform/sound/SoundCard.h"

#include "platform/base/CErrorLog.h"
#include "platform/sound/CSoundCardModule.h"

#include <QMediaDevices>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kx::sound::CSoundCardModule;
using kx::sound::SoundCard;
using kx::sound::SoundDevice;
using kx::sound::SoundError;

namespace {

struct RecordingErrorLog : CErrorLog
{
    void Report(std::string_view text) override { entries.emplace_back(text); }
    std::vector<std::string> entries;
};

} // namespace

TEST(SoundCard, WithoutADeviceOpeningReportsNoSoundDeviceAtOnce)
{
    if (!QMediaDevices::audioOutputs().isEmpty() || !QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this computer has a sound device";
    SoundCard card;
    bool called = false;
    // Both calls answer before they return: nothing waits for a device that is not there, and
    // nothing is called back later.
    auto played = card.play([&](std::span<std::int16_t>) { return std::size_t{0}; },
                            [&](SoundDevice::End) { called = true; });
    auto recorded = card.record([&](std::span<const std::int16_t>) {},
                                [&](SoundDevice::End) { called = true; });
    ASSERT_FALSE(played.ok());
    EXPECT_EQ(played.error(), SoundError::NoSoundDevice);
    ASSERT_FALSE(recorded.ok());
    EXPECT_EQ(recorded.error(), SoundError::NoSoundDevice);
    EXPECT_FALSE(called);
}

TEST(SoundCard, QtFormatsMapToTheConverterOrAreRefused)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    const auto mapped = SoundCard::deviceFormat(format);
    ASSERT_TRUE(mapped.has_value());
    EXPECT_EQ(mapped->sampleRate, 48000);
    EXPECT_EQ(mapped->channels, 2);
    EXPECT_EQ(mapped->sampleType, kx::sound::DeviceSampleType::Float);
    EXPECT_EQ(mapped->bytesPerFrame(), 8);

    format.setSampleFormat(QAudioFormat::Unknown);
    EXPECT_FALSE(SoundCard::deviceFormat(format).has_value());
    EXPECT_FALSE(SoundCard::deviceFormat(QAudioFormat{}).has_value());
}

// The program's sound card comes from its module; a module that cannot be loaded (missing, or
// without the factory) is no sound device, said at once, and asked again it stays so. The error
// log hears of it once.
TEST(SoundCardModule, AModuleThatCannotBeLoadedIsNoSoundDeviceToldOnceInTheErrorLog)
{
    for (const char* pszPath : {"/nonexistent/kexora-soundcard.so", KX_NOT_A_SOUND_CARD_MODULE}) {
        SCOPED_TRACE(pszPath);
        RecordingErrorLog log;
        CSoundCardModule card(pszPath, log);
        bool called = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto played = card.play([&](std::span<std::int16_t>) { return std::size_t{0}; },
                                    [&](SoundDevice::End) { called = true; });
            ASSERT_FALSE(played.ok());
            EXPECT_EQ(played.error(), SoundError::NoSoundDevice);
            auto recorded = card.record([&](std::span<const std::int16_t>) {},
                                        [&](SoundDevice::End) { called = true; });
            ASSERT_FALSE(recorded.ok());
            EXPECT_EQ(recorded.error(), SoundError::NoSoundDevice);
        }
        EXPECT_FALSE(called);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].rfind("The sound card cannot be used: ", 0), 0u) << log.entries[0];
    }
}
