// How a SIP call's incoming audio plays when either end's clock falls behind: the far end's
// packets arrive as a tick-by-tick schedule, one take per tick of the call's own clock, and the
// frames that play are read back by the number each packet carries. No clock, no network.

#include "platform/line/sip/CSipJitterBuffer.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <vector>
// After the standard headers: libre defines bool, true and false as macros.
extern "C" {
#include <re.h>
}

namespace {

constexpr int kFrames = 400; // eight seconds of call
constexpr std::size_t kPayload = 160;

// The far end's packet `number`: its sequence number and timestamp, and a payload that says
// which it is.
void deliver(CSipJitterBuffer& buffer, int number)
{
    rtp_header header{};
    header.ver = RTP_VERSION;
    header.pt = 0;
    header.ssrc = 0x4b58;
    header.seq = static_cast<std::uint16_t>(65500 + number); // wraps during the call
    header.ts = static_cast<std::uint32_t>(number * kPayload);
    mbuf* packet = mbuf_alloc(kPayload);
    ASSERT_NE(packet, nullptr);
    for (std::size_t i = 0; i < kPayload; ++i)
        (void)mbuf_write_u8(packet,
                            static_cast<std::uint8_t>(i == 0 ? number % 256 : number / 256));
    packet->pos = 0;
    buffer.put(header, *packet);
    mem_deref(packet);
}

struct Played
{
    std::vector<int> frames; // the packets played, in order
    std::vector<int> gaps;   // the lengths of the runs of ticks that played nothing, once playing
};

// Ticks of the call's clock: at each, what the network delivers goes in, then `takes` frames come
// out (more than one where the clock makes up for ticks it was too late for).
Played play(const std::map<int, std::vector<int>>& arrivals, const std::map<int, int>& takes,
            int ticks)
{
    CSipJitterBuffer buffer;
    EXPECT_TRUE(buffer.ok());
    Played played;
    int silent = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        if (const auto due = arrivals.find(tick); due != arrivals.end())
            for (int number : due->second)
                deliver(buffer, number);
        const auto taking = takes.find(tick);
        for (int n = 0; n < (taking == takes.end() ? 1 : taking->second); ++n) {
            std::array<std::uint8_t, kPayload> payload{};
            if (buffer.take(payload) == kPayload) {
                if (silent > 0 && !played.frames.empty())
                    played.gaps.push_back(silent);
                silent = 0;
                played.frames.push_back(payload[0] + 256 * payload[1]);
            } else {
                ++silent;
            }
        }
    }
    return played;
}

// The far end sends packet n at its tick n; `late` holds back its ticks from..from+length-1,
// which it makes up at once when it catches up, as a clock on absolute deadlines does.
std::map<int, std::vector<int>> sent(std::vector<std::pair<int, int>> late = {})
{
    std::map<int, std::vector<int>> arrivals;
    for (int number = 0; number < kFrames; ++number) {
        int tick = number;
        for (const auto& [from, length] : late)
            if (number >= from && number < from + length)
                tick = from + length;
        arrivals[tick].push_back(number);
    }
    return arrivals;
}

// This end's clock holds back its ticks from..from+length-1 and makes them up at once.
std::map<int, int> behindHere(int from, int length)
{
    std::map<int, int> takes;
    for (int tick = from; tick < from + length; ++tick)
        takes[tick] = 0;
    takes[from + length] = length + 1;
    return takes;
}

std::vector<int> everyFrame()
{
    std::vector<int> frames(kFrames);
    for (int n = 0; n < kFrames; ++n)
        frames[static_cast<std::size_t>(n)] = n;
    return frames;
}

} // namespace

TEST(SipJitterBuffer, AnEndThatFallsBehindByLessThanTheDepthCostsNoFrame)
{
    const int ticks = kFrames + 3 * CSipJitterBuffer::kDepthFrames;
    const int behind = CSipJitterBuffer::kDepthFrames - 1;
    std::map<int, std::vector<int>> swapped = sent();
    std::swap(swapped[100], swapped[101]);
    const struct
    {
        const char* what;
        std::map<int, std::vector<int>> arrivals;
        std::map<int, int> takes;
    } cases[] = {
        {"steady", sent(), {}},
        {"the far end behind once", sent({{50, behind}}), {}},
        {"the far end behind again and again", sent({{50, behind}, {90, behind}, {300, 2}}), {}},
        {"this end behind", sent(), behindHere(60, 2 * behind)},
        {"both behind at once", sent({{200, behind}}), behindHere(200, behind)},
        {"two packets swapped on the way", swapped, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Played played = play(c.arrivals, c.takes, ticks);
        EXPECT_EQ(played.frames, everyFrame());
        EXPECT_TRUE(played.gaps.empty()) << played.gaps.size() << " gaps";
    }
}

TEST(SipJitterBuffer, AnEndFurtherBehindLeavesOneGapThenTheBufferIsDeepEnoughForIt)
{
    const int behind = CSipJitterBuffer::kDepthFrames + 4;
    const Played played =
        play(sent({{50, behind}, {150, behind}, {250, behind}}), {}, kFrames + 3 * behind);
    // Nothing is skipped: what came late plays late.
    EXPECT_EQ(played.frames, everyFrame());
    ASSERT_EQ(played.gaps.size(), 1u);
    EXPECT_EQ(played.gaps[0], behind - CSipJitterBuffer::kDepthFrames);
}

TEST(SipJitterBuffer, APacketLostOrPastItsTurnLeavesItsTickEmptyAndTheDepthWhole)
{
    // Packets that never play, then the far end behind by nearly the depth: each costs its own
    // tick, and the depth is still there for the delay.
    const int behind = CSipJitterBuffer::kDepthFrames - 1;
    const std::vector<int> missing{50, 100, 150, 200, 250};
    std::map<int, std::vector<int>> lost = sent({{300, behind}});
    std::map<int, std::vector<int>> late = lost;
    for (int number : missing) {
        std::erase(lost[number], number);
        std::erase(late[number], number);
        late[number + 3 * CSipJitterBuffer::kDepthFrames].push_back(number);
    }
    std::vector<int> expected;
    for (int n : everyFrame())
        if (std::find(missing.begin(), missing.end(), n) == missing.end())
            expected.push_back(n);
    const struct
    {
        const char* what;
        std::map<int, std::vector<int>> arrivals;
    } cases[] = {{"lost", lost}, {"past its turn", late}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Played played = play(c.arrivals, {}, kFrames + 3 * CSipJitterBuffer::kDepthFrames);
        EXPECT_EQ(played.frames, expected);
        EXPECT_EQ(played.gaps, std::vector<int>(missing.size(), 1));
    }
}

TEST(SipJitterBuffer, AfterAStallLongerThanTheBufferTheNewestFramesPlayInOrder)
{
    // This end takes nothing for two seconds, then makes up every tick at once: of what piled up
    // the buffer kept the newest, so the call goes on at a bounded delay.
    const int from = 100;
    const int stalled = 4 * CSipJitterBuffer::kMaxFrames;
    const Played played = play(sent(), behindHere(from, stalled), kFrames + stalled);
    std::vector<int> expected;
    for (int n = 0; n < from - CSipJitterBuffer::kDepthFrames; ++n)
        expected.push_back(n);
    for (int n = from + stalled - CSipJitterBuffer::kMaxFrames + 1; n < kFrames; ++n)
        expected.push_back(n);
    EXPECT_EQ(played.frames, expected);
}
