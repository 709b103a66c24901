// The SIP line's jitter buffer on scripted arrivals: packets put in by number and taken one a
// tick, as the call's clock takes them. A modem on the call's sound loses its place at any
// frame played twice, left out or out of order, so every script checks what each tick played.

#include "platform/line/sip/CSipJitterBuffer.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

struct Arrivals
{
    const char* name;
    // Numbers are packets arriving with that sequence number, "t" a tick, "f" a flush.
    const char* script;
    // What each tick played: the packet's number, or "-" for nothing.
    const char* played;
};

std::string play(CSipJitterBuffer& buffer, const std::string& script)
{
    std::istringstream events(script);
    std::string event;
    std::string played;
    while (events >> event) {
        if (event == "f") {
            buffer.flush();
            continue;
        }
        if (event != "t") {
            const auto sequence = static_cast<std::uint16_t>(std::stoul(event));
            // The payload names its packet, so what a tick plays is checked, not only when.
            const std::uint8_t payload[] = {static_cast<std::uint8_t>(sequence >> 8),
                                            static_cast<std::uint8_t>(sequence & 0xff), 0x5a};
            buffer.put(sequence, payload);
            continue;
        }
        CSipJitterBuffer::Frame frame;
        if (!played.empty())
            played += ' ';
        if (!buffer.take(frame)) {
            played += '-';
            continue;
        }
        EXPECT_EQ(frame.size, 3u);
        EXPECT_EQ(frame.bytes[2], 0x5a);
        played += std::to_string(frame.bytes[0] << 8 | frame.bytes[1]);
    }
    return played;
}

class SipJitterBuffer : public testing::TestWithParam<Arrivals>
{
};

} // namespace

TEST_P(SipJitterBuffer, PlaysEachTickThePacketDue)
{
    CSipJitterBuffer buffer;
    EXPECT_EQ(play(buffer, GetParam().script), GetParam().played);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, SipJitterBuffer,
    testing::Values(
        Arrivals{"StartsOnceThreeAreHeldThenOneATick", "0 t 1 t 2 t 3 t 4 t t", "- - 0 1 2 3"},
        // The far end's thread was busy for a tick or two and sent what it owed at once.
        Arrivals{"APacketATickLateComesFromTheReserve", "0 1 2 t 3 t t 4 5 t 6 t t t t",
                 "0 1 2 3 4 5 6 -"},
        Arrivals{"APacketTwoTicksLateComesFromTheReserve", "0 1 2 t t t 3 4 5 t t t",
                 "0 1 2 3 4 5"},
        Arrivals{"ALostPacketLeavesItsTickSilentAndTheRestInTime", "0 1 2 t 4 t 5 t 6 t t t",
                 "0 1 2 - 4 5"},
        Arrivals{"AFarEndFurtherBehindThanTheReserveLosesNothing",
                 "0 1 2 t t t t t 3 4 5 6 t t t t t", "0 1 2 - - 3 4 5 6 -"},
        Arrivals{"LatePacketsAndSecondCopiesAreDropped", "0 1 2 t 0 1 1 2 3 3 t t t t",
                 "0 1 2 3 -"},
        Arrivals{"NumbersGoRound", "65533 65534 65535 t 0 t 1 t t t", "65533 65534 65535 0 1"},
        Arrivals{"MoreThanItHoldsKeepsTheNewest",
                 "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 t t t t t t t t t t t t t t "
                 "t t t",
                 "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 -"},
        Arrivals{"ANumberFarAheadStartsTheStreamAfresh", "0 1 2 t 5000 t 5001 5002 t t t t",
                 "0 - 5000 5001 5002 -"},
        Arrivals{"ANumberFarBehindStartsTheStreamAfresh", "1000 1001 1002 t 10 t 11 12 t t",
                 "1000 - 10 11"},
        Arrivals{"AFlushForgetsThePacketsAndTheNumbering", "5 6 7 t f 3 t 4 5 t t", "5 - 3 4"}),
    [](const testing::TestParamInfo<Arrivals>& arrivals) {
        return std::string(arrivals.param.name);
    });
