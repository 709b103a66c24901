// T.38 on the SIP line without a network: UDPTL datagrams as the far end reads them, what the
// SDP's m=image says and is answered with, and a whole fax carried over UDPTL that loses a
// share of its datagrams on the way.

#include "platform/line/sip/SipT38.h"

#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "platform/dsp/T38FaxFrontEnd.h"
#include "platform/line/sip/CUdptl.h"
#include "tests/support/FaxPages.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the order of the list, so that comparing its result checks which packets came out, how
// many, and in what order.
std::vector<std::uint16_t> sequencesOf(const std::vector<CUdptl::Packet>& packets)
{
    std::vector<std::uint16_t> sequences;
    for (const auto& packet : packets)
        sequences.push_back(packet.m_nSequence);
    return sequences;
}

} // namespace

// Each expected datagram reads as two bytes of sequence number, high byte first, a length and the
// packet, then 0x00 for redundancy, the number of earlier packets, and each of those with its own
// length. The earlier packets carry no numbers: the first is the one just before this datagram's,
// the next the one before that.
TEST(Udptl, DatagramsCarryTheirPacketAndTheThreeBeforeIt)
{
    CUdptl sender(CUdptl::ErrorCorrection::Redundancy, 512);
    // The first packet has none before it, so its count of earlier packets is 0, but the 0x00 and
    // the count are still written.
    EXPECT_EQ(sender.encode(Bytes{0x11}), (Bytes{0, 0, 1, 0x11, 0x00, 0}));
    EXPECT_EQ(sender.encode(Bytes{0x22, 0x23}), (Bytes{0, 1, 2, 0x22, 0x23, 0x00, 1, 1, 0x11}));
    (void)sender.encode(Bytes{0x33});
    (void)sender.encode(Bytes{0x44});
    // The fifth carries the three before it, the newest first.
    EXPECT_EQ(sender.encode(Bytes{0x55}),
              (Bytes{0, 4, 1, 0x55, 0x00, 3, 1, 0x44, 1, 0x33, 2, 0x22, 0x23}));
    // A packet of 128 bytes or more has a two-byte length.
    const Bytes large(300, 0xAB);
    // 300 is 0x12C. The length's first byte is 0x80 with the high bits, 0x01, and the second the
    // low byte 0x2C. The size adds up as sequence number, length, packet, and the two bytes of a
    // redundancy section that is empty, which is there without error correction too.
    const Bytes datagram = CUdptl(CUdptl::ErrorCorrection::None, 512).encode(large);
    ASSERT_EQ(datagram.size(), 2u + 2u + 300u + 2u);
    EXPECT_EQ(datagram[2], 0x81);
    EXPECT_EQ(datagram[3], 0x2C);
}

TEST(Udptl, RedundancyOnlyAsMuchAsTheFarEndsLargestDatagramTakes)
{
    // The limit given to the constructor holds for the whole datagram, not for the packet alone.
    CUdptl sender(CUdptl::ErrorCorrection::Redundancy, 60);
    (void)sender.encode(Bytes(40, 1));
    const Bytes second = sender.encode(Bytes(10, 2));
    EXPECT_LE(second.size(), 60u);
    CUdptl receiver(CUdptl::ErrorCorrection::Redundancy, 512);
    // A receiver may join late: the first datagram it ever sees is number 1, and that must still
    // decode.
    ASSERT_TRUE(receiver.decode(second).has_value());
    // By itself this packet takes 2 + 1 + 100 + 2 = 105 bytes, over the 60 allowed even with no
    // redundancy, and encode reports that with an empty datagram.
    EXPECT_TRUE(sender.encode(Bytes(100, 3)).empty()) << "a packet that cannot fit at all";
}

TEST(Udptl, LostDatagramsComeBackFromTheNextOnesRedundancyAndCopiesAreDroppedOnce)
{
    CUdptl sender(CUdptl::ErrorCorrection::Redundancy, 512);
    std::vector<Bytes> datagrams;
    // Packet n holds its own number twice, so the bytes that come out below show whether a
    // recovered packet was given the right sequence number.
    for (std::uint8_t n = 0; n < 8; ++n)
        datagrams.push_back(sender.encode(Bytes{n, n}));
    CUdptl receiver(CUdptl::ErrorCorrection::Redundancy, 512);
    // The steps share one receiver and build on each other: what a step delivers depends on the
    // highest number seen before it. After step 2, datagram 6 brings packets 5, 4 and 3 along,
    // which just closes the gap; one more loss would have been beyond its three.
    const struct
    {
        int datagram;
        std::vector<std::uint16_t> delivered;
    } steps[] = {
        {0, {0}},          {0, {}}, // a copy
        {2, {1, 2}},                // one lost
        {6, {3, 4, 5, 6}},          // three lost: all in the sixth's redundancy
        {5, {}},                    // late
        {7, {7}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.datagram);
        // decode has two kinds of nothing: no value for a datagram it can't read, and an empty
        // list for a good one that holds nothing new. Copies and late datagrams must give the
        // second.
        const auto packets = receiver.decode(datagrams[static_cast<std::size_t>(step.datagram)]);
        ASSERT_TRUE(packets.has_value());
        EXPECT_EQ(sequencesOf(*packets), step.delivered);
        for (const auto& packet : *packets)
            EXPECT_EQ(packet.m_ifp, (Bytes{static_cast<std::uint8_t>(packet.m_nSequence),
                                           static_cast<std::uint8_t>(packet.m_nSequence)}));
    }
}

TEST(Udptl, SequenceNumbersWrapAround)
{
    // The first datagram sets the receiver to 65535, the last number before 0. Compared as plain
    // integers, everything after it would look old and be dropped.
    CUdptl receiver(CUdptl::ErrorCorrection::Redundancy, 512);
    ASSERT_TRUE(receiver.decode(Bytes{0xFF, 0xFF, 1, 0x01, 0x00, 0}).has_value());
    // Datagram 0 is missing. Number 1 carries packet 0x03 and one earlier packet, 0x02, whose
    // number is 1 - 1 = 0, so 0 and 1 are delivered in that order.
    const auto next = receiver.decode(Bytes{0x00, 0x01, 1, 0x03, 0x00, 1, 1, 0x02});
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(sequencesOf(*next), (std::vector<std::uint16_t>{0, 1}));
}

TEST(Udptl, FecDatagramsGiveTheirPrimaryAndMalformedOnesNothing)
{
    // Made for redundancy on purpose: a datagram with an FEC section must still give up its
    // primary packet there.
    CUdptl receiver(CUdptl::ErrorCorrection::Redundancy, 512);
    // fec-npackets 1 (span 3), two parity entries.
    const auto fec = receiver.decode(Bytes{0, 7, 2, 0xAA, 0xBB, 0x80, 1, 3, 2, 1, 0x01, 2, 1, 2});
    ASSERT_TRUE(fec.has_value());
    // Just the primary: a parity entry is no packet by itself and must not be handed out as one.
    ASSERT_EQ(fec->size(), 1u);
    EXPECT_EQ(fec->front().m_ifp, (Bytes{0xAA, 0xBB}));
    // In order: nothing at all, half a sequence number, a primary shorter than its length says, no
    // error correction section, two earlier packets announced but one present, a byte left over at
    // the end, a length with both top bits set (a fragmented one), and an FEC section that stops
    // before its span.
    for (const Bytes& malformed : {Bytes{}, Bytes{0}, Bytes{0, 1, 5, 1, 2}, Bytes{0, 1, 1, 9},
                                   Bytes{0, 1, 1, 9, 0x00, 2, 1, 8}, Bytes{0, 1, 1, 9, 0x00, 0, 7},
                                   Bytes{0, 1, 0xC1, 9, 0x00, 0}, Bytes{0, 1, 1, 9, 0x80, 0}}) {
        SCOPED_TRACE(malformed.size());
        // One receiver takes them all after a good datagram, so the refusal can't come from it
        // being new.
        EXPECT_FALSE(receiver.decode(malformed).has_value());
    }
}

namespace {

// One pattern of loss and what must still come out. An entry is an XOR, so it gives back a packet
// only while every other packet it covers is known.
struct FecLoss
{
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Each parity entry covers `span` packets that lie `entries` apart. More entries thus spread a
    // run of losses over different parities, and a longer span makes one entry cover more packets.
    std::size_t span, entries;
    std::vector<std::uint16_t> lost;
    // In order of delivery: a recovered packet comes before the primary of the datagram that
    // brought it back.
    std::vector<std::uint16_t> delivered;
};

// Packet n of a stream: its number in its bytes, 2 to 4 of them.
Bytes fecPacket(std::uint16_t n)
{
    // The lengths differ so that parity has to deal with padding: packet 4 is 04 44 44, packet 5
    // is 05 45 45 45, packet 6 is 06 46.
    Bytes ifp(2 + n % 3, static_cast<std::uint8_t>(0x40 + n));
    ifp[0] = static_cast<std::uint8_t>(n);
    return ifp;
}

// The FEC datagram of packet s as a far end sends it: entry m the XOR of packets s+m-entries*u
// (u = 1..span) that exist, padded with zeros to the longest.
Bytes fecDatagram(std::uint16_t s, std::size_t span, std::size_t entries)
{
    const Bytes primary = fecPacket(s);
    Bytes out{static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s & 0xFF),
              static_cast<std::uint8_t>(primary.size())};
    out.insert(out.end(), primary.begin(), primary.end());
    // 0x80 marks FEC. The 1 is the length of the span that follows it as a number; the count of
    // entries comes after.
    out.insert(out.end(),
               {0x80, 1, static_cast<std::uint8_t>(span), static_cast<std::uint8_t>(entries)});
    for (std::size_t m = 0; m < entries; ++m) {
        Bytes parity;
        for (std::size_t u = 1; u <= span; ++u) {
            // Signed, as early datagrams reach below packet 0. With s = 7, span 2 and 2 entries,
            // entry 0 covers packets 5 and 3, entry 1 covers 6 and 4.
            const int covered = int(s) + int(m) - int(entries * u);
            // Packets before the stream's start are left out. For s = 0 none exist, and the entry
            // goes out with length 0.
            if (covered < 0)
                continue;
            const Bytes packet = fecPacket(static_cast<std::uint16_t>(covered));
            // Grows with zeros but never shrinks, so a short packet after a long one leaves the
            // tail of the parity as it is.
            parity.resize(std::max(parity.size(), packet.size()));
            for (std::size_t n = 0; n < packet.size(); ++n)
                parity[n] ^= packet[n];
        }
        // One byte is enough for the length here, as no packet is longer than 4 bytes.
        out.push_back(static_cast<std::uint8_t>(parity.size()));
        out.insert(out.end(), parity.begin(), parity.end());
    }
    return out;
}

class UdptlFec : public testing::TestWithParam<FecLoss>
{
};

} // namespace

// Twelve packets (0 to 11) in FEC datagrams, those of `lost` lost on the way.
TEST_P(UdptlFec, ALostPacketComesBackFromTheParityOfTheNextDatagram)
{
    const FecLoss& loss = GetParam();
    // Every pattern gets a fresh receiver, so nothing known from another one can help with
    // recovery.
    CUdptl receiver(CUdptl::ErrorCorrection::Fec, 512);
    std::vector<std::uint16_t> delivered;
    for (std::uint16_t s = 0; s < 12; ++s) {
        // The receiver isn't told of a loss; it can notice the gap only from the number of the
        // next datagram that arrives.
        if (std::find(loss.lost.begin(), loss.lost.end(), s) != loss.lost.end())
            continue;
        const auto packets = receiver.decode(fecDatagram(s, loss.span, loss.entries));
        ASSERT_TRUE(packets.has_value()) << s;
        for (const auto& packet : *packets) {
            delivered.push_back(packet.m_nSequence);
            // The longest of an entry's packets comes back as it was, a shorter one padded.
            Bytes sent = fecPacket(packet.m_nSequence);
            // Parity doesn't say how long the missing packet was. Packet 4 comes back from
            // datagram 5, which covers 4, 3 and 2; packet 2 is 4 bytes long, so the 3 bytes of
            // packet 4 return with one zero behind them. Taking the larger size means that a
            // packet that came back too short still fails.
            sent.resize(std::max(sent.size(), packet.m_ifp.size()));
            EXPECT_EQ(packet.m_ifp, sent) << packet.m_nSequence;
        }
    }
    EXPECT_EQ(delivered, loss.delivered);
}

// With 5 and 6 lost at span 3, datagrams 7 and 8 each lack two packets. Datagram 9 lacks just 6,
// but 7 and 8 have been delivered by then, so 6 stays out. With 2 entries, datagram 7 has 5 and 6
// in separate parities and returns both; with 3, datagram 9 does so for 6, 7 and 8. With 3, 4 and
// 6 lost, datagram 7 needs packet 4 to work out 6, and 4 is gone for good. At span 1, packet 5 is
// covered by datagram 6 alone, itself lost.
INSTANTIATE_TEST_SUITE_P(
    Losses, UdptlFec,
    testing::Values(
        FecLoss{"TheLongestOfItsSpanLost", 3, 1, {5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        FecLoss{
            "AShorterOneLostComesBackPadded", 3, 1, {4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        FecLoss{"TwoOfOneEntryLostStayLost", 3, 1, {5, 6}, {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}},
        FecLoss{"TwoInARowLostComeBackFromTwoEntries",
                2,
                2,
                {5, 6},
                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        FecLoss{"ThreeInARowLostComeBackFromThreeEntries",
                2,
                3,
                {6, 7, 8},
                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        FecLoss{"ALossWhoseSpanHoldsOneLostForGoodStaysLost",
                3,
                1,
                {3, 4, 6},
                {0, 1, 2, 5, 7, 8, 9, 10, 11}},
        FecLoss{"OfTwoInARowASpanOfOneGivesBackTheNewer",
                1,
                1,
                {5, 6},
                {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}}),
    [](const testing::TestParamInfo<FecLoss>& loss) { return std::string(loss.param.name); });

TEST(SipT38, TheFarEndsImageMediaIsReadAndAgreedOn)
{
    // The connection line below m=image differs from the session's, and the media's own must win.
    // Version, bit rate, buffer, datagram size and error correction are all set, so that a default
    // can't pass for a value read.
    const std::string offer = "v=0\r\no=- 1 2 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 10.0.0.1\r\n"
                              "t=0 0\r\nm=audio 0 RTP/AVP 0\r\n"
                              "m=image 40000 udptl t38\r\nc=IN IP4 10.0.0.2\r\n"
                              "a=T38FaxVersion:1\r\na=T38MaxBitRate:9600\r\n"
                              "a=T38FaxRateManagement:localTCF\r\na=T38FaxMaxBuffer:1800\r\n"
                              "a=T38FaxMaxDatagram:400\r\na=T38FaxUdpEC:t38UDPFEC\r\n";
    const auto media = readT38Media(offer);
    ASSERT_TRUE(media.has_value());
    EXPECT_EQ(media->m_strAddress, "10.0.0.2");
    EXPECT_EQ(media->m_nPort, 40000);
    EXPECT_EQ(media->m_options.version, 1);
    EXPECT_EQ(media->m_options.maxBitRate, 9600);
    EXPECT_EQ(media->m_options.rateManagement, kx::dsp::T38Options::RateManagement::LocalTcf);
    EXPECT_EQ(media->m_options.maxDatagram, 400);
    EXPECT_EQ(media->m_errorCorrection, CUdptl::ErrorCorrection::Fec);
    EXPECT_FALSE(hasAudioMedia(offer)) << "audio on port 0 is none";

    // What this end sends by: the far end's rate, rate management and datagram limit are kept,
    // while the version goes down to 0 and FEC becomes redundancy.
    const SipT38Media agreed = agreedT38Media(*media);
    EXPECT_EQ(agreed.m_options.version, 0);
    EXPECT_EQ(agreed.m_options.maxBitRate, 9600);
    EXPECT_EQ(agreed.m_options.rateManagement, kx::dsp::T38Options::RateManagement::LocalTcf);
    EXPECT_EQ(agreed.m_options.maxDatagram, 400) << "what goes out fits the far end";
    EXPECT_EQ(agreed.m_errorCorrection, CUdptl::ErrorCorrection::Redundancy);

    const std::string answer =
        withT38Media("v=0\r\no=- 5 6 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                     "m=audio 16400 RTP/AVP 0 8\r\nc=IN IP4 127.0.0.1\r\na=rtpmap:0 PCMU/8000\r\n",
                     answeredT38Media(*media), 30000);
    // The image media takes the place of the audio, whose connection line and rtpmap go with it;
    // the address now stands at session level. Buffer and datagram size are not the offer's 1800
    // and 400: an answer states what this end takes in, whereas agreedT38Media keeps the limit on
    // what it sends.
    EXPECT_EQ(answer, "v=0\r\no=- 5 6 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                      "t=0 0\r\nm=image 30000 udptl t38\r\na=T38FaxVersion:0\r\n"
                      "a=T38MaxBitRate:9600\r\na=T38FaxRateManagement:localTCF\r\n"
                      "a=T38FaxMaxBuffer:2000\r\na=T38FaxMaxDatagram:1400\r\n"
                      "a=T38FaxUdpEC:t38UDPRedundancy\r\n");
    const auto back = readT38Media(answer);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->m_strAddress, "127.0.0.1");
    EXPECT_EQ(back->m_nPort, 30000);
}

TEST(SipT38, MediaThatIsNoUsableT38IsNone)
{
    // In order: audio alone, an image media turned off by port 0, a transport other than udptl, no
    // connection line to take an address from, a port above 65535, a port that is no number, and
    // an empty body.
    for (const char* sdp : {"v=0\r\nc=IN IP4 1.2.3.4\r\nm=audio 4000 RTP/AVP 0\r\n",
                            "v=0\r\nc=IN IP4 1.2.3.4\r\nm=image 0 udptl t38\r\n",
                            "v=0\r\nc=IN IP4 1.2.3.4\r\nm=image 4000 RTP/AVP t38\r\n",
                            "v=0\r\nm=image 4000 udptl t38\r\n", "m=image 99999 udptl t38",
                            "m=image x udptl t38", ""}) {
        SCOPED_TRACE(sdp);
        EXPECT_FALSE(readT38Media(sdp).has_value());
    }
}

namespace {

// One direction of a UDPTL session in memory: the datagrams one end sends reach the other's
// decoder, but for those the dice drop.
struct LossyUdptl
{
    // A fixed seed drops the same datagrams in every run, so a failure can be repeated.
    LossyUdptl(int lossPercent, unsigned seed) : m_nLoss(lossPercent), m_dice(seed) {}

    // The sink holds a pointer to this object, which therefore must not move and must outlive the
    // front end that is given the sink.
    kx::dsp::T38FaxFrontEnd::PacketSink sink()
    {
        return [this](std::span<const std::uint8_t> ifp, int count) {
            // Encoded once for all copies, so they share a sequence number and the receiver
            // delivers one of them. Encoding each copy would number them as separate packets.
            const Bytes datagram = m_sender.encode(ifp);
            for (int copy = 0; copy < count; ++copy) {
                ++m_nSent;
                // Rolled for each copy, so that one copy of a packet can get through where another
                // is lost.
                if (static_cast<int>(m_dice() % 100) < m_nLoss)
                    ++m_nLost;
                else
                    m_inFlight.push_back(datagram);
            }
        };
    }
    void deliver(kx::dsp::T38FaxFrontEnd& to)
    {
        // The list is taken out before the first packet is handed over, so each datagram is
        // delivered once, and anything sent meanwhile waits for the next call instead of changing
        // the list being walked.
        for (const Bytes& datagram : std::exchange(m_inFlight, {}))
            if (auto packets = m_receiver.decode(datagram))
                for (const auto& packet : *packets)
                    to.receive(packet.m_ifp, packet.m_nSequence);
    }

    int m_nLoss;
    std::minstd_rand m_dice;
    // The two belong to opposite ends: the encoder to the one that sends in this direction, the
    // decoder to the one that hears it.
    CUdptl m_sender{CUdptl::ErrorCorrection::Redundancy, 512};
    CUdptl m_receiver{CUdptl::ErrorCorrection::Redundancy, 512};
    std::vector<Bytes> m_inFlight;
    int m_nSent = 0;
    int m_nLost = 0;
};

} // namespace

TEST(SipT38, WithFivePercentOfTheDatagramsLostEveryPageArrivesPelForPel)
{
    using kx::dsp::FaxRole;
    using kx::dsp::FaxTerminal;
    const struct
    {
        const char* name;
        kx::FaxResolution resolution;
        int pages; // of a typed letter
    } cases[] = {
        {"two pages, fine", kx::FaxResolution::Fine, 2},
        {"20 pages, standard", kx::FaxResolution::Normal, 20},
        {"20 pages, fine", kx::FaxResolution::Fine, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(
            kx::test::writeLetterPages(QString::fromStdString(sent), c.pages, c.resolution));
        // Different seeds, so that the two directions don't lose datagrams in step. Both are
        // declared before the terminals and so outlive the sinks these hold.
        LossyUdptl forward(5, 1), backward(5, 2);
        auto callingEnd = std::make_unique<kx::dsp::T38FaxFrontEnd>(
            FaxRole::Calling, kx::dsp::T38Options{}, forward.sink());
        auto answeringEnd = std::make_unique<kx::dsp::T38FaxFrontEnd>(
            FaxRole::Answering, kx::dsp::T38Options{}, backward.sink());
        // The terminals take ownership below, but the objects stay where they are, so these
        // references remain good for feeding packets in as long as the terminals live.
        kx::dsp::T38FaxFrontEnd& calling = *callingEnd;
        kx::dsp::T38FaxFrontEnd& answering = *answeringEnd;
        int pagesReceived = 0;
        auto sender =
            FaxTerminal::createSender({FaxRole::Calling, "1", ""}, sent, {}, std::move(callingEnd));
        auto receiver = FaxTerminal::createReceiver(
            {FaxRole::Answering, "2", ""}, received,
            {{}, [&](int page) { pagesReceived = page; }, {}}, std::move(answeringEnd));
        ASSERT_TRUE(sender.ok() && receiver.ok());
        // The fax itself travels through the sinks; the audio frames are silent and serve to move
        // each terminal's clock on.
        kx::dsp::Frame silence{}, out{};
        // A bound in line time, not real time: 50 frames a second give 90 seconds a page, so 9000
        // frames for two pages. A fax that hangs ends here and fails on its outcome below.
        for (int frame = 0; frame < 90 * c.pages * 50 &&
                            !(sender.value()->finished() && receiver.value()->finished());
             ++frame) {
            // Delivery comes first, so what a terminal sends while processing one frame reaches
            // the other end with the next.
            backward.deliver(calling);
            forward.deliver(answering);
            sender.value()->process(silence, out);
            receiver.value()->process(silence, out);
        }
        // Without a loss in each direction the run would prove nothing about recovery.
        EXPECT_GT(forward.m_nLost, 0);
        EXPECT_GT(backward.m_nLost, 0);
        EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::Done)
            << sender.value()->outcomeText();
        EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::Done)
            << receiver.value()->outcomeText();
        EXPECT_EQ(pagesReceived, c.pages);
        EXPECT_TRUE(kx::test::samePages(sent, received));
    }
}

TEST(SipT38, AConnectionLineOfAnotherMediaIsNotTheImageMediasAddress)
{
    // The only connection line belongs to the audio media, and with none at session level the
    // image media has no address at all.
    EXPECT_FALSE(readT38Media("v=0\r\nm=audio 4000 RTP/AVP 0\r\nc=IN IP4 10.0.0.9\r\n"
                              "m=image 40000 udptl t38\r\n")
                     .has_value());
    // With a session address present, the image media falls back to that one, passing over the
    // audio media's line although it stands closer.
    const auto media = readT38Media("v=0\r\nc=IN IP4 10.0.0.1\r\nm=audio 4000 RTP/AVP 0\r\n"
                                    "c=IN IP4 10.0.0.9\r\nm=image 40000 udptl t38\r\n");
    ASSERT_TRUE(media.has_value());
    EXPECT_EQ(media->m_strAddress, "10.0.0.1");
}
