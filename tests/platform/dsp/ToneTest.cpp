// Touch tones, the fax calling tone, silence and the beep, each fed from spandsp's own generators.
#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxToneDetector.h"
#include "platform/dsp/LineAudio.h"
#include "platform/dsp/PowerMeter.h"
#include "platform/dsp/SilenceDetector.h"
#include "platform/dsp/ToneGenerator.h"

#include <gtest/gtest.h>
#include <spandsp.h>

using namespace kx::dsp;

namespace {

// Runs the generator frame by frame into the receiver until the generator is idle plus a
// little tail; returns what the receiver heard.
std::string sendDigits(DtmfGenerator& tx, DtmfReceiver& rx)
{
    std::string heard;
    Frame frame;
    for (int tail = 0; tail < 10;) {
        tx.generate(frame);
        heard += rx.process(frame);
        if (tx.idle())
            ++tail;
    }
    return heard;
}

} // namespace

TEST(Dtmf, EveryKeyGoesThroughGeneratorAndReceiverInOrder)
{
    const struct
    {
        const char* digits;
        const char* heard;
    } cases[] = {
        {"1234567890", "1234567890"},
        {"*#ABCD", "*#ABCD"},
        {"abcd", "ABCD"},
        {"55", "55"}, // the same key twice is two presses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        DtmfGenerator tx;
        DtmfReceiver rx;
        ASSERT_TRUE(tx.queue(c.digits).ok());
        EXPECT_EQ(sendDigits(tx, rx), c.heard);
    }
}

TEST(Dtmf, QueueRefusesNonDigitsAndOverflowWithoutQueuingAnything)
{
    DtmfGenerator tx;
    auto bad = tx.queue("12x4");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), DspError::InvalidDigit);
    EXPECT_TRUE(tx.idle());

    auto full = tx.queue(std::string(1000, '1'));
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), DspError::DigitQueueFull);
    EXPECT_TRUE(tx.idle());
}

TEST(Dtmf, IdleGeneratorWritesSilence)
{
    DtmfGenerator tx;
    Frame frame;
    frame.fill(1234);
    EXPECT_EQ(tx.generate(frame), 0);
    for (auto s : frame)
        ASSERT_EQ(s, 0);
}

TEST(Dtmf, ResetReceiverDropsHalfHeardDigit)
{
    DtmfGenerator tx(200, 50);
    DtmfReceiver rx;
    ASSERT_TRUE(tx.queue("7").ok());
    Frame frame;
    tx.generate(frame); // 20 ms: too short for a digit
    EXPECT_EQ(rx.process(frame), "");
    rx.reset();
    EXPECT_EQ(rx.process(Frame{}), "");
}

TEST(FaxTone, CallingToneIsHeardAndTouchTonesAreNot)
{
    modem_connect_tones_tx_state_t* cng =
        modem_connect_tones_tx_init(nullptr, MODEM_CONNECT_TONES_FAX_CNG);
    FaxToneDetector detector;
    Frame frame;
    int detections = 0;
    for (int i = 0; i < 50 * 4; ++i) { // 4 s: at least one 0.5 s burst
        modem_connect_tones_tx(cng, frame.data(), kFrameSamples);
        detections += detector.process(frame) ? 1 : 0;
    }
    modem_connect_tones_tx_free(cng);
    EXPECT_GE(detections, 1);

    FaxToneDetector quiet;
    DtmfGenerator tx;
    ASSERT_TRUE(tx.queue("1234567890*#").ok());
    bool heard = false;
    for (int i = 0; i < 100; ++i) {
        tx.generate(frame);
        heard = heard || quiet.process(frame);
    }
    EXPECT_FALSE(heard);
}

TEST(Silence, ReportedOnceWhenTheLimitIsReachedAfterSound)
{
    // 1 s of tone, then silence; the limit is 2 s after sound, 5 s before any.
    SilenceDetector detector(-40.0f, 2 * kSampleRate, 5 * kSampleRate);
    ToneGenerator tone(1000, -10, 1000);
    Frame frame;
    int reportedAtFrame = -1;
    int reports = 0;
    for (int i = 0; i < 50 * 6; ++i) {
        tone.generate(frame);
        if (detector.process(frame)) {
            ++reports;
            reportedAtFrame = i;
        }
    }
    EXPECT_TRUE(detector.heardSound());
    EXPECT_EQ(reports, 1);
    // Sound ends at frame 50; the meter decays within a few frames; 2 s is 100 frames.
    EXPECT_GE(reportedAtFrame, 150);
    EXPECT_LE(reportedAtFrame, 160);
}

TEST(Silence, LeadingLimitAppliesBeforeAnySoundAndZeroNeverReports)
{
    const struct
    {
        std::int64_t silent, leading;
        int expectFrame; // -1: never
    } cases[] = {
        {2 * kSampleRate, 5 * kSampleRate, 249}, // leading limit: 5 s
        {2 * kSampleRate, 0, 99},                // no leading limit: the silence limit
        {0, 5 * kSampleRate, -1},                // silence never ends anything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectFrame);
        SilenceDetector detector(-40.0f, c.silent, c.leading);
        int at = -1;
        for (int i = 0; i < 50 * 8 && at < 0; ++i)
            if (detector.process(Frame{}))
                at = i;
        EXPECT_EQ(at, c.expectFrame);
    }
}

TEST(Beep, ToneHasItsLengthAndLevelThenSilence)
{
    ToneGenerator beep(1000, -12, 500);
    PowerMeter meter;
    Frame frame;
    int toneSamples = 0;
    for (int i = 0; i < 25; ++i) { // exactly 500 ms
        toneSamples += beep.generate(frame);
        meter.process(frame);
    }
    EXPECT_EQ(toneSamples, samplesForMs(500));
    EXPECT_TRUE(beep.finished());
    EXPECT_NEAR(meter.levelDbm0(), -12.0f, 1.5f);
    EXPECT_EQ(beep.generate(frame), 0);
    meter.process(frame);
    for (auto s : frame)
        ASSERT_EQ(s, 0);
}
