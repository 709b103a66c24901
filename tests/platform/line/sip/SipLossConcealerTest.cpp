// What the SIP line plays on a tick with no packet: keys pressed in band are heard once each
// whichever frame of their tones is missing, and a steady sound keeps its level through a gap
// that ends in silence when it goes on.

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/line/sip/CSipLossConcealer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A gap in what the network delivers, at a given frame of the sound.
enum class Gap
{
    Lost,    // that frame never arrives
    TwoLost, // nor the one after it
    Late,    // it arrives a tick late: one tick has nothing, the sound goes on from it after
};

struct Keying
{
    const char* name;
    const char* keys;
    int onMs;
    int offMs;
    Gap gap;
};

void PrintTo(const Keying& keying, std::ostream* out)
{
    *out << keying.name;
}

std::vector<LineAudioFrame> keyFrames(const Keying& keying)
{
    kx::dsp::DtmfGenerator tones(keying.onMs, keying.offMs);
    EXPECT_TRUE(tones.queue(keying.keys).ok());
    std::vector<LineAudioFrame> frames(5); // silence before the first key
    while (!tones.idle()) {
        LineAudioFrame frame{};
        tones.generate(frame);
        frames.push_back(frame);
    }
    frames.resize(frames.size() + 5);
    return frames;
}

// The keys a touch-tone receiver hears in the frames with the gap at frame `at`.
std::string heardWithGapAt(const std::vector<LineAudioFrame>& frames, std::size_t at, Gap gap)
{
    CSipLossConcealer concealer;
    kx::dsp::DtmfReceiver receiver;
    std::string heard;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const bool missing = n == at || (gap == Gap::TwoLost && n == at + 1);
        if (gap == Gap::Late && n == at)
            heard += receiver.process(concealer.conceal());
        if (missing && gap != Gap::Late) {
            heard += receiver.process(concealer.conceal());
            continue;
        }
        concealer.heard(frames[n]);
        heard += receiver.process(frames[n]);
    }
    return heard;
}

class SipLossConcealer : public testing::TestWithParam<Keying>
{
};

double rms(const LineAudioFrame& frame)
{
    double sum = 0;
    for (const std::int16_t sample : frame)
        sum += double(sample) * sample;
    return std::sqrt(sum / frame.size());
}

} // namespace

TEST_P(SipLossConcealer, EveryKeyIsHeardOnceWhereverTheGapFalls)
{
    const Keying& keying = GetParam();
    const std::vector<LineAudioFrame> frames = keyFrames(keying);
    std::string wrong;
    for (std::size_t at = 0; at < frames.size(); ++at) {
        const std::string heard = heardWithGapAt(frames, at, keying.gap);
        if (heard != keying.keys)
            wrong += " frame " + std::to_string(at) + ": " + heard;
    }
    EXPECT_EQ(wrong, "");
}

INSTANTIATE_TEST_SUITE_P(
    Keyings, SipLossConcealer,
    testing::Values(Keying{"Lost", "0123456789*#ABCD", 120, 120, Gap::Lost},
                    Keying{"TwoLost", "0123456789*#ABCD", 120, 120, Gap::TwoLost},
                    Keying{"Late", "0123456789*#ABCD", 120, 120, Gap::Late},
                    Keying{"ShortKeysLost", "0123456789*#ABCD", 80, 80, Gap::Lost}),
    [](const testing::TestParamInfo<Keying>& keying) { return std::string(keying.param.name); });

TEST(SipLossConcealerLevel, ASteadySoundKeepsItsLevelThroughTheGapThenFallsSilent)
{
    // A modem's carrier (1800 Hz, as a fast fax modem sends it): a faded gap would read as the
    // carrier dropping.
    CSipLossConcealer concealer;
    LineAudioFrame frame{};
    for (int n = 0; n < 4; ++n) {
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::int16_t>(
                8000 * std::sin(2 * std::numbers::pi * 1800 * double(n * frame.size() + i) / 8000));
        concealer.heard(frame);
    }
    const double heard = rms(frame);
    for (int tick = 0; tick < CSipLossConcealer::kConcealedTicks; ++tick)
        EXPECT_NEAR(rms(concealer.conceal()), heard, heard * 0.05) << "tick " << tick;
    EXPECT_EQ(rms(concealer.conceal()), 0.0);

    // A new call continues nothing of the last one.
    concealer.heard(frame);
    concealer.reset();
    EXPECT_EQ(rms(concealer.conceal()), 0.0);
}
