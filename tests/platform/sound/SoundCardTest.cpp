// The sound card on a computer without sound devices: playing and recording say so at once.
#include "platform/sound/SoundCard.h"

#include <QMediaDevices>
#include <gtest/gtest.h>

using kx::sound::SoundCard;
using kx::sound::SoundDevice;
using kx::sound::SoundError;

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
