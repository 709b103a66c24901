// Wave streams on the computer's sound device, and playback moving between the line's telephone
// device and the computer while it runs. A fake device lets the test pull the computer's samples;
// the real sound card, on a computer without a device, says so.
#include "platform/media/QRVWave.h"
#include "platform/sound/SoundCard.h"
#include "platform/sound/SoundFileReader.h"
#include "tests/platform/media/MediaFixture.h"
#include "tests/support/FakeSoundDevice.h"

#include <QFileInfo>
#include <QMediaDevices>

namespace {

// A sound file of one constant level: every sample of it counts as sound, none as silence.
void writeLevel(const std::string& path, std::int16_t level, int ms)
{
    // Eight samples make a millisecond at 8 kHz, so 1000 ms gives 8000 samples. A failed ASSERT in
    // here leaves only this helper, and the calling test runs on.
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(ms * 8), level);
    auto writer = kx::sound::SoundFileWriter::create(path, kx::sound::RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->write(samples).ok());
    ASSERT_TRUE(writer.value()->commit().ok());
}

// Counts the samples that carry sound. With a file from writeLevel at a non-zero level, that is
// the number of message samples a device got, as opposed to silence.
std::size_t nonZero(const std::vector<std::int16_t>& samples)
{
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }));
}

using kx::test::FakeSoundDevice;

class WaveDeviceTest : public MediaTest
{
protected:
    void SetUp() override
    {
        MediaTest::SetUp();
        m_app.SetSoundDevice(&m_device);
    }
    // Lets the far end exchange `frames` more frames with the system, and waits for them.
    void farEndTalks(int frames)
    {
        // m_far.heard keeps growing through a test, so the goal is counted from its size before
        // the start. A frame is 160 samples: farEndTalks(10) waits until 1600 more have arrived.
        const std::size_t before = m_far.heard.size();
        m_far.framesLeft = frames;
        m_far.start();
        ASSERT_TRUE(waitFor(
            [&] { return m_far.heard.size() >= before + static_cast<std::size_t>(frames) * 160; }));
    }

    FakeSoundDevice m_device;
};

} // namespace

TEST_F(WaveDeviceTest, PlaybackOnTheComputerPlaysTheFileAndStopsOnce)
{
    // 300 ms at 8 kHz are 2400 samples, the total the device must have played at the end.
    writeTone(path("ring.wav"), 440, 300);
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenPlaybackDevice(-1, path("ring.wav"), 3, m_window.GetSafeHwnd()), QRV_OK);
    ASSERT_EQ(wave->Play(), QRV_OK);
    // The position follows the samples the device has pulled, not the time since Play(), so it is
    // still 0 here.
    EXPECT_EQ(wave->GetPosition(), 0u);
    ASSERT_EQ(m_device.pump(800), 800u);
    EXPECT_EQ(wave->GetPosition(), 100u); // 800 samples at 8 kHz
    ASSERT_EQ(wave->Pause(), QRV_OK);
    EXPECT_EQ(m_device.pump(800), 0u); // paused: the device gets nothing
    EXPECT_EQ(wave->GetPosition(), 100u);
    // A second Pause() resumes the playback; without it the loop below would find nothing to pull.
    ASSERT_EQ(wave->Pause(), QRV_OK);
    // After the first 800 samples 1600 are left. The fake's playing member turns false once the
    // stream has ended, which ends the loop.
    while (m_device.playing)
        m_device.pump(800);
    // Exactly 2400 shows that the pause neither lost nor repeated samples and that the end was not
    // padded.
    EXPECT_EQ(m_device.played.size(), 2400u);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    // Stop() on a playback that has already ended still succeeds, but it must not announce the end
    // a second time.
    EXPECT_EQ(wave->Stop(), QRV_OK);
    EXPECT_EQ(stopCount(wave->GetHandle()), 1);
}

TEST_F(WaveDeviceTest, RunningPlaybackMovesBetweenTelephoneAndComputerAndGoesOnWhereItWas)
{
    answeredCall();
    // One second at level 1000 is 8000 non-zero samples, so the split between the two devices can
    // be added up exactly.
    writeLevel(path("message.wav"), 1000, 1000);
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenPlaybackPhone(m_line->GetWaveDeviceId(), path("message.wav"), 0,
                                      m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->Play(), QRV_OK);
    farEndTalks(10); // 1600 samples on the telephone device

    ASSERT_EQ(wave->SetOutputDevice(-1), QRV_OK);
    EXPECT_EQ(wave->SetOutputDevice(-1), QRV_OK); // already there
    // With about 1600 samples gone to the telephone and 4000 pulled here, some 2400 remain for the
    // way back.
    ASSERT_EQ(m_device.pump(4000), 4000u);
    farEndTalks(3); // the line is silent meanwhile
    // The last 480 samples are the three frames just exchanged. They must all be zero, or the
    // message would be playing on both devices at once.
    EXPECT_EQ(nonZero(std::vector<std::int16_t>(m_far.heard.end() - 480, m_far.heard.end())), 0u);

    ASSERT_EQ(wave->SetOutputPhone(m_line->GetWaveDeviceId()), QRV_OK);
    EXPECT_FALSE(m_device.playing); // the computer let go
    // A thousand frames are far more than the rest of the message needs, so the playback reaches
    // its end by itself.
    m_far.framesLeft = 1000;
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    // Two moves and the natural end yield a single stop notice: leaving a device does not count as
    // stopping.
    EXPECT_EQ(stopCount(wave->GetHandle()), 1);
    // Every sample of the message played once, on one device or the other.
    EXPECT_NEAR(static_cast<double>(nonZero(m_far.heard) + nonZero(m_device.played)), 8000.0, 0.0);
}

TEST_F(WaveDeviceTest, AMoveTheNewDeviceCannotTakeLeavesThePlaybackWhereItWas)
{
    answeredCall();
    // Two seconds are 16000 samples. The test uses roughly 1600 on the line and 800 on the
    // computer, so the message cannot run out before Stop().
    writeLevel(path("message.wav"), 1000, 2000);
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenPlayback(m_line.get(), path("message.wav"), 0, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->Play(), QRV_OK);
    farEndTalks(5);

    // With the fake absent the move to the computer is refused, as is the one to a telephone id
    // other than the line's own.
    m_device.present = false;
    EXPECT_EQ(wave->SetOutputDevice(-1), QRVERR_NO_DEVICE);
    EXPECT_EQ(wave->SetOutputPhone(m_line->GetWaveDeviceId() + 7), QRVERR_NO_DEVICE);
    farEndTalks(5); // still on the line
    // 800 samples are the five frames since the refused moves. All of them being non-zero shows
    // the message went on without a gap.
    EXPECT_EQ(nonZero(std::vector<std::int16_t>(m_far.heard.end() - 800, m_far.heard.end())), 800u);

    m_device.present = true;
    // The move has to come before Hangup(): from here on the playback no longer depends on the
    // call.
    ASSERT_EQ(wave->SetOutputDevice(-1), QRV_OK);
    ASSERT_EQ(m_line->Hangup(), QRV_OK);
    EXPECT_FALSE(stopped(wave->GetHandle())); // the computer plays on without the call
    // Without a call the telephone cannot take the playback. The refusal leaves it on the
    // computer, where the next pump still gets its full 800 samples.
    EXPECT_EQ(wave->SetOutputPhone(m_line->GetWaveDeviceId()), QRVERR_NO_CALL);
    EXPECT_EQ(m_device.pump(800), 800u);
    EXPECT_EQ(wave->Stop(), QRV_OK);
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle()); }));
    // The computer's device is present, so this refusal comes from the stream having stopped.
    EXPECT_EQ(wave->SetOutputDevice(-1), QRVERR_BAD_STATE);

    auto recording = QRVWave::New(m_line.get());
    ASSERT_EQ(recording->OpenRecordDevice(-1, path("greeting.wav"), "", 0, m_window.GetSafeHwnd()),
              QRV_OK);
    // A recording has no output to move, even before it is started.
    EXPECT_EQ(recording->SetOutputDevice(-1), QRVERR_BAD_STATE);
}

TEST_F(WaveDeviceTest, RecordingOnTheComputerKeepsWhatTheMicrophoneGave)
{
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenRecordDevice(-1, path("greeting.wav"), "", 0, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->StartRecord(), QRV_OK);
    kx::dsp::ToneGenerator voice(600, -15, 1000);
    std::vector<std::int16_t> second(8000);
    voice.generate(second);
    m_device.feed(second);
    // GetLength() counts whole seconds here, 8000 samples being 1, while GetPosition() above gave
    // 100 for 800 samples, which is milliseconds.
    EXPECT_EQ(wave->GetLength(), 1u);
    ASSERT_EQ(wave->Stop(), QRV_OK);
    // The microphone is released by the time Stop() returns; the stop notice is waited for
    // separately.
    EXPECT_FALSE(m_device.recording);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    // The recording is closed before the file is read back, and all 8000 samples fed must be in
    // it.
    EXPECT_EQ(wave->CloseRecord(), QRV_OK);
    auto file = kx::sound::SoundFileReader::open(path("greeting.wav"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value().fileFrames(), 8000);
}

TEST_F(WaveDeviceTest, ADeviceThatFailsEndsTheStreamOnceAsFailedAndKeepsTheRecording)
{
    writeTone(path("message.wav"), 440, 1000);
    auto play = QRVWave::New(m_line.get());
    ASSERT_EQ(play->OpenPlaybackDevice(-1, path("message.wav"), 0, m_window.GetSafeHwnd()), QRV_OK);
    ASSERT_EQ(play->Play(), QRV_OK);
    ASSERT_EQ(m_device.pump(800), 800u);
    // The device breaks off after 800 of 8000 samples, so the end can't be mistaken for the
    // message running out.
    FakeSoundDevice::fail(m_device.playing);

    auto record = QRVWave::New(m_line.get());
    ASSERT_EQ(record->OpenRecordDevice(-1, path("greeting.wav"), "", 0, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(record->StartRecord(), QRV_OK);
    m_device.feed(std::vector<std::int16_t>(4000, 1000));
    FakeSoundDevice::fail(m_device.recording);

    for (const QRVWave* wave : {play.get(), record.get()}) {
        WPARAM reason = 99;
        ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
        EXPECT_EQ(reason, QRV_REASON_ERROR);
    }
    EXPECT_EQ(play->Stop(), QRV_OK);
    EXPECT_EQ(record->Stop(), QRV_OK);
    // Both streams were seen to stop, so a sum of 2 means one notice each, with none added by the
    // Stop() calls after the failure.
    EXPECT_EQ(stopCount(play->GetHandle()) + stopCount(record->GetHandle()), 2);
    auto file = kx::sound::SoundFileReader::open(path("greeting.wav"));
    ASSERT_TRUE(file.ok());
    // The 4000 samples fed before the failure are kept, in a file that opens without CloseRecord()
    // having been called.
    EXPECT_EQ(file.value().fileFrames(), 4000);
}

TEST_F(WaveDeviceTest, TheSoundCardOfAComputerWithoutDeviceGivesNoDeviceAtOnce)
{
    // Either an output or an input is enough to skip, since the test expects both playing and
    // recording to be refused.
    if (!QMediaDevices::audioOutputs().isEmpty() || !QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this computer has a sound device";
    kx::sound::SoundCard card;
    m_app.SetSoundDevice(&card);
    writeTone(path("ring.wav"), 440, 300);
    auto play = QRVWave::New(m_line.get());
    // Opening succeeds without a device; the lack of one is reported only by Play() and
    // StartRecord().
    ASSERT_EQ(play->OpenPlaybackDevice(-1, path("ring.wav"), 3, m_window.GetSafeHwnd()), QRV_OK);
    EXPECT_EQ(play->Play(), QRVERR_NO_DEVICE);
    auto record = QRVWave::New(m_line.get());
    ASSERT_EQ(record->OpenRecordDevice(-1, path("greeting.wav"), "", 0, m_window.GetSafeHwnd()),
              QRV_OK);
    EXPECT_EQ(record->StartRecord(), QRVERR_NO_DEVICE);
    // A recording that could not start leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("greeting.wav")));
    // The card is local to this test, so the application must let go of its pointer before the
    // card is destroyed.
    m_app.SetSoundDevice(nullptr);
}
