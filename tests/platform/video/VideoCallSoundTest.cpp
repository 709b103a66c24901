// An Internet call's sound on the computer's sound device (a device the test drives): the far
// end's samples played at the speaker volume, the microphone sent in frames at its gain or as
// silence while muted.
#include "platform/line/LineTypes.h"
#include "platform/video/CVideoCallSound.h"
#include "tests/support/FakeSoundDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoCallSound, TheFarEndIsPlayedAtTheSpeakerVolumeAndSilenceFillsTheGaps)
{
    const struct
    {
        std::uint16_t volume;
        std::int16_t played; // of a sample of 1000
    } cases[] = {{CLineSoundLevels::kUnity, 1000}, {0, 0}, {65535, 1999}, {16384, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        kx::test::FakeSoundDevice device;
        CVideoCallSound sound(device, [](std::vector<std::int16_t>) {});
        sound.Levels().setVolume(c.volume);
        sound.Heard(std::vector<std::int16_t>(80, 1000));
        ASSERT_EQ(device.pump(160), 160u); // a live call never runs dry
        EXPECT_EQ(device.played[0], c.played);
        EXPECT_EQ(device.played[79], c.played);
        EXPECT_EQ(device.played[80], 0);
    }
}

TEST(VideoCallSound, AFarEndAheadOfTheSpeakerLosesItsOldestSound)
{
    kx::test::FakeSoundDevice device;
    CVideoCallSound sound(device, [](std::vector<std::int16_t>) {});
    const std::size_t kept = kLineSampleRate * CVideoCallSound::kMaxQueuedMs / 1000;
    sound.Heard(std::vector<std::int16_t>(kept, 1));
    sound.Heard(std::vector<std::int16_t>(160, 2));
    ASSERT_EQ(device.pump(kept), kept);
    EXPECT_EQ(device.played.front(), 1); // the oldest 160 went
    EXPECT_EQ(device.played[kept - 161], 1);
    EXPECT_EQ(device.played.back(), 2);
}

TEST(VideoCallSound, TheMicrophoneGoesOutInFramesAtItsGainOrSilentWhileMuted)
{
    kx::test::FakeSoundDevice device;
    std::vector<std::vector<std::int16_t>> sent;
    CVideoCallSound sound(device, [&](std::vector<std::int16_t> frame) { sent.push_back(frame); });
    sound.Levels().setMicrophone(CLineSoundLevels::kUnity / 2);
    device.feed(std::vector<std::int16_t>(100, 800));
    EXPECT_TRUE(sent.empty());
    device.feed(std::vector<std::int16_t>(100, 800));
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), std::size_t{kLineFrameSamples});
    EXPECT_EQ(sent[0][0], 400);
    sound.Levels().setMuted(true);
    device.feed(std::vector<std::int16_t>(kLineFrameSamples, 800));
    ASSERT_EQ(sent.size(), 2u);
    // The frame begun before the mute keeps what it had; the rest is silence.
    EXPECT_EQ(sent[1][39], 400);
    EXPECT_EQ(sent[1][40], 0);
    EXPECT_EQ(sent[1].back(), 0);
}

TEST(VideoCallSound, WithoutASoundDeviceTheCallIsQuiet)
{
    kx::test::FakeSoundDevice device;
    device.present = false;
    std::vector<std::vector<std::int16_t>> sent;
    CVideoCallSound sound(device, [&](std::vector<std::int16_t> frame) { sent.push_back(frame); });
    sound.Heard(std::vector<std::int16_t>(160, 1000));
    EXPECT_EQ(device.pump(160), 0u);
    EXPECT_TRUE(sent.empty());
}

} // namespace
