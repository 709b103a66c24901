// The line protocol's frames: every frame decodes to what was encoded, in whatever pieces the
// bytes arrive, and malformed or oversized frames are refused for good.
#include "platform/line/CLineFrameReader.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

CLineFrame decodeOne(const QByteArray& bytes)
{
    CLineFrameReader reader;
    reader.append(bytes);
    auto next = reader.next();
    EXPECT_TRUE(next.ok());
    EXPECT_TRUE(next.ok() && next.value().has_value());
    return next.ok() && next.value() ? *next.value() : CLineFrame{};
}

QByteArray rawFrame(WORD type, const QByteArray& payload, int declaredLength = -1)
{
    QByteArray frame(4, '\0');
    qToLittleEndian<WORD>(type, frame.data());
    qToLittleEndian<WORD>(static_cast<WORD>(declaredLength < 0 ? payload.size() : declaredLength),
                          frame.data() + 2);
    return frame + payload;
}

} // namespace

TEST(LineFrame, EveryFrameDecodesToWhatWasEncoded)
{
    CLineFrame ring = decodeOne(CLineFrame::ring(3, kLineMediaG3Fax));
    EXPECT_EQ(ring.m_type, LineFrameType::Ring);
    EXPECT_EQ(ring.m_nRingCount, 3);
    EXPECT_EQ(ring.m_dwMediaMode, kLineMediaG3Fax);

    CLineFrame callerId = decodeOne(CLineFrame::callerId("+49 30 1234", QString::fromUtf8("Zoë")));
    EXPECT_EQ(callerId.m_strNumber, "+49 30 1234");
    EXPECT_EQ(callerId.m_strName, QString::fromUtf8("Zoë"));

    EXPECT_EQ(decodeOne(CLineFrame::hangup(LineDisconnectMode::Busy)).m_disconnectMode,
              LineDisconnectMode::Busy);
    EXPECT_EQ(decodeOne(CLineFrame::dial("5551234")).m_strNumber, "5551234");
    EXPECT_TRUE(decodeOne(CLineFrame::handset(true)).m_bOffHook);
    EXPECT_EQ(decodeOne(CLineFrame::ringAck(7)).m_nRingCount, 7);
    for (const QByteArray& empty :
         {CLineFrame::answer(), CLineFrame::standby(), CLineFrame::flash()})
        EXPECT_EQ(decodeOne(empty).m_audio[0], 0);

    LineAudioFrame samples{};
    for (int i = 0; i < kLineFrameSamples; ++i)
        samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(i * 411 - 32768);
    EXPECT_EQ(decodeOne(CLineFrame::audio(samples)).m_audio, samples);
}

TEST(LineFrame, LongTextsAreClippedAtACharacterBoundary)
{
    const QString name = QString(126, u'a') + QString::fromUtf8("ü"); // 128 bytes of UTF-8
    const CLineFrame frame = decodeOne(CLineFrame::callerId("1", name));
    EXPECT_EQ(frame.m_strName, QString(126, u'a'));
}

TEST(LineFrameReader, FramesArriveWholeWhateverPiecesTheBytesComeIn)
{
    LineAudioFrame samples{};
    for (int i = 0; i < kLineFrameSamples; ++i)
        samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(i * 97 - 7000);
    const QByteArray stream = CLineFrame::ring(1, kLineMediaInteractiveVoice) +
                              CLineFrame::callerId("42", "Ann") + CLineFrame::answer() +
                              CLineFrame::audio(samples) + CLineFrame::audio(samples);
    for (const int piece : {1, 7, 324, 1000}) {
        SCOPED_TRACE(piece);
        CLineFrameReader reader;
        std::vector<LineFrameType> types;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            for (;;) {
                auto next = reader.next();
                ASSERT_TRUE(next.ok());
                if (!next.value())
                    break;
                types.push_back(next.value()->m_type);
                if (next.value()->m_type == LineFrameType::Audio) {
                    EXPECT_EQ(next.value()->m_audio, samples);
                }
            }
        }
        EXPECT_EQ(types, (std::vector<LineFrameType>{LineFrameType::Ring, LineFrameType::CallerId,
                                                     LineFrameType::Answer, LineFrameType::Audio,
                                                     LineFrameType::Audio}));
    }
}

TEST(LineFrameReader, MalformedFramesAreRefusedForGood)
{
    const QByteArray longText = QByteArray(1, char(kLineMaxText + 1)) + QByteArray(128, 'x');
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"unknown type", rawFrame(0x77, {})},
        {"oversized, refused from its header", rawFrame(0x10, {}, kLineMaxPayload + 1)},
        {"short audio", rawFrame(0x10, QByteArray(318, '\0'))},
        {"audio a sample too long", rawFrame(0x10, QByteArray(322, '\0'))},
        {"payload left over", rawFrame(0x03, QByteArray(1, '\0'))},
        {"ring count 0", CLineFrame::ring(0, 0)},
        {"unknown disconnect mode", rawFrame(0x04, QByteArray("\x02\0\0\0", 4))},
        {"handset byte 2", rawFrame(0x08, QByteArray(1, '\2'))},
        {"text over the limit", rawFrame(0x06, longText)},
        {"NUL inside a text", rawFrame(0x06, QByteArray("\x03"
                                                        "a\0b",
                                                        4))},
        {"invalid UTF-8", rawFrame(0x06, QByteArray("\x02\xC3\x28", 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLineFrameReader reader;
        reader.append(c.bytes);
        auto first = reader.next();
        ASSERT_FALSE(first.ok());
        EXPECT_EQ(first.error(), LineError::ProtocolError);
        reader.append(CLineFrame::answer());
        EXPECT_FALSE(reader.next().ok()); // the error sticks
    }
}
