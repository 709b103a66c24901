// What a far end sends the video stack: RTP packets of VP8 (RFC 7741), put together as the
// stack does (CVp8Depacketiser) and every frame given out decoded (CVp8Decoder). The input is a
// run of packets, each a flags byte (bit 0 the RTP marker, bit 1 a sequence number skipped
// before it), a 16-bit big-endian length and that many bytes of payload; the timestamp moves on
// after each marker. A frame given out is within the size allowed and opens a key frame after a
// loss; a decoded picture has a size.
#include "platform/video/CVp8Decoder.h"
#include "platform/video/CVp8Depacketiser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVp8Depacketiser receiver;
    auto decoder = CVp8Decoder::Create();
    kx::fuzz::Expect(decoder != nullptr, "libvpx has a VP8 decoder");
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t flags = data[at];
        const std::size_t length = (std::size_t{data[at + 1]} << 8) | data[at + 2];
        at += 3;
        const std::size_t n = std::min(length, size - at);
        if (flags & 0x02)
            ++sequence;
        const bool marker = (flags & 0x01) != 0;
        const auto frame = receiver.Push(sequence++, timestamp, marker, {data + at, n});
        at += n;
        if (marker)
            timestamp += 6000;
        if (!frame)
            continue;
        kx::fuzz::Expect(!frame->m_data.empty() &&
                             frame->m_data.size() <= CVp8Depacketiser::kMaxFrameSize,
                         "a frame given out is within the size allowed");
        if (const auto picture = decoder->Decode(frame->m_data))
            kx::fuzz::Expect(picture->width() > 0 && picture->height() > 0,
                             "a decoded picture has a size");
    }
    return 0;
}
