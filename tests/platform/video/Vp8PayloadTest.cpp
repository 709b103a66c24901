// VP8 over RTP as the video stack carries it: libvpx's frames cut into payloads and put together
// again, a lost packet's consequences, and payloads that do not read as VP8.
#include "platform/video/CVp8Decoder.h"
#include "platform/video/CVp8Depacketiser.h"
#include "platform/video/CVp8Encoder.h"
#include "platform/video/CVp8Packetiser.h"
#include "platform/video/VideoFrames.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
// Small, so that every key frame takes several packets.
constexpr std::size_t kMaxPayload = 100;

// Three upright bars: red, green, blue.
QImage colourBars()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        painter.fillRect(i * kWidth / 3, 0, kWidth / 3 + 1, kHeight, colours[i]);
    return picture;
}

// The picture's bars read back: each third's middle is mostly its colour.
void expectBars(const QImage& picture)
{
    ASSERT_FALSE(picture.isNull());
    const int y = picture.height() / 2;
    const QColor left = picture.pixelColor(picture.width() / 6, y);
    const QColor middle = picture.pixelColor(picture.width() / 2, y);
    const QColor right = picture.pixelColor(picture.width() * 5 / 6, y);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 60);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.red(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.green(), 60);
}

// A sender's stream: each frame's payloads with their sequence numbers, timestamp and marker.
struct Packet
{
    std::uint16_t sequence;
    std::uint32_t timestamp;
    bool marker;
    std::vector<std::uint8_t> payload;
};

class Sender
{
public:
    Sender() : m_encoder(CVp8Encoder::Create(kWidth, kHeight, 15, 384)), m_packetiser(kMaxPayload)
    {
    }
    std::vector<Packet> Frame(const I420Frame& picture)
    {
        std::vector<Packet> packets;
        const auto payloads = m_packetiser.Packetise(m_encoder->Encode(picture));
        for (std::size_t i = 0; i < payloads.size(); ++i)
            packets.push_back({m_nSequence++, m_nTimestamp, i + 1 == payloads.size(), payloads[i]});
        m_nTimestamp += 6000;
        return packets;
    }
    CVp8Encoder& Encoder() { return *m_encoder; }

private:
    std::unique_ptr<CVp8Encoder> m_encoder;
    CVp8Packetiser m_packetiser;
    std::uint16_t m_nSequence = 65530; // wraps during the test
    std::uint32_t m_nTimestamp = 1000;
};

std::optional<CVp8Depacketiser::Frame> receive(CVp8Depacketiser& receiver,
                                               const std::vector<Packet>& packets)
{
    std::optional<CVp8Depacketiser::Frame> frame;
    for (const Packet& p : packets) {
        if (auto done = receiver.Push(p.sequence, p.timestamp, p.marker, p.payload))
            frame = std::move(done);
    }
    return frame;
}

TEST(Vp8Payload, AFrameCutIntoPayloadsDecodesToThePictureSent)
{
    Sender sender;
    CVp8Depacketiser receiver;
    auto decoder = CVp8Decoder::Create();
    ASSERT_NE(decoder, nullptr);
    const I420Frame bars = I420FromImage(colourBars(), kWidth, kHeight);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto packets = sender.Frame(bars);
        if (i == 0) {
            ASSERT_GT(packets.size(), 1u); // a key frame is larger than one payload
            EXPECT_TRUE(std::all_of(packets.begin(), packets.end(), [](const Packet& p) {
                return p.payload.size() <= kMaxPayload;
            }));
        }
        const auto frame = receive(receiver, packets);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->m_bKeyFrame, i == 0);
        const auto picture = decoder->Decode(frame->m_data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), QSize(kWidth, kHeight));
        expectBars(*picture);
    }
    EXPECT_FALSE(receiver.TakeLoss());
}

TEST(Vp8Payload, ALostPacketHoldsEveryFrameBackUntilTheKeyFrameAskedFor)
{
    Sender sender;
    CVp8Depacketiser receiver;
    const I420Frame bars = I420FromImage(colourBars(), kWidth, kHeight);
    ASSERT_TRUE(receive(receiver, sender.Frame(bars)));
    // The next frame is lost on the way; the one after it comes whole, but refers to it.
    (void)sender.Frame(bars);
    EXPECT_FALSE(receive(receiver, sender.Frame(bars)));
    EXPECT_TRUE(receiver.TakeLoss());
    EXPECT_FALSE(receiver.TakeLoss()); // told once a frame
    // A key frame's middle packet lost: it is not given out either.
    sender.Encoder().RequestKeyFrame();
    auto packets = sender.Frame(bars);
    ASSERT_GT(packets.size(), 2u);
    packets.erase(packets.begin() + 1);
    EXPECT_FALSE(receive(receiver, packets));
    EXPECT_TRUE(receiver.TakeLoss());
    sender.Encoder().RequestKeyFrame();
    const auto frame = receive(receiver, sender.Frame(bars));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->m_bKeyFrame);
    EXPECT_TRUE(receive(receiver, sender.Frame(bars)));
}

TEST(Vp8Payload, PayloadsThatDoNotReadAsVp8AreDroppedAsALoss)
{
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},                       // empty
        {0x90},                   // the extension bit without its byte
        {0x90, 0x80},             // a picture id announced, missing
        {0x90, 0x80, 0x81},       // a two-byte picture id cut short
        {0x90, 0x80, 0x81, 0x02}, // the descriptor alone
        {0x10},                   // no extension, nothing after the descriptor
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CVp8Depacketiser receiver;
        EXPECT_FALSE(receiver.Push(1, 1, true, cases[i]));
        EXPECT_TRUE(receiver.TakeLoss());
    }
}

TEST(Vp8Payload, AFrameThatDoesNotDecodeGivesNoPicture)
{
    auto decoder = CVp8Decoder::Create();
    ASSERT_NE(decoder, nullptr);
    const std::vector<std::uint8_t> garbage(100, 0x5A);
    EXPECT_FALSE(decoder->Decode(garbage));
    EXPECT_FALSE(decoder->Decode({}));
}

} // namespace
