// The frames the far end of the virtual line sends: split a byte stream into frames. Every frame
// that decodes, encodes again to a frame that decodes to the same.
#include "platform/line/CLineFrameReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Each type passes on just the fields its builder takes, so a value the reader sets in some other
// field would be lost here and show up as a difference in Same.
QByteArray Encode(const CLineFrame& frame)
{
    switch (frame.m_type) {
    case LineFrameType::Ring:
        return CLineFrame::ring(frame.m_nRingCount, frame.m_dwMediaMode);
    case LineFrameType::CallerId:
        return CLineFrame::callerId(frame.m_strNumber, frame.m_strName);
    case LineFrameType::Answer:
        return CLineFrame::answer();
    case LineFrameType::Hangup:
        return CLineFrame::hangup(frame.m_disconnectMode);
    case LineFrameType::Standby:
        return CLineFrame::standby();
    case LineFrameType::Dial:
        return CLineFrame::dial(frame.m_strNumber);
    case LineFrameType::Flash:
        return CLineFrame::flash();
    case LineFrameType::Handset:
        return CLineFrame::handset(frame.m_bOffHook);
    case LineFrameType::RingAck:
        return CLineFrame::ringAck(frame.m_nRingCount);
    case LineFrameType::Audio:
        return CLineFrame::audio(frame.m_audio);
    }
    // Reached only by a type without a case above; the second reader is then given no bytes to
    // decode.
    return {};
}

// Compares the type and the seven payload fields whatever the type, so a field that a type leaves
// unused must also come out equal in both decoded frames.
bool Same(const CLineFrame& a, const CLineFrame& b)
{
    return a.m_type == b.m_type && a.m_nRingCount == b.m_nRingCount &&
           a.m_dwMediaMode == b.m_dwMediaMode && a.m_strNumber == b.m_strNumber &&
           a.m_strName == b.m_strName && a.m_disconnectMode == b.m_disconnectMode &&
           a.m_bOffHook == b.m_bOffHook && a.m_audio == b.m_audio;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CLineFrameReader reader;
    reader.append(kx::fuzz::Bytes(data, size));
    for (;;) {
        auto frame = reader.next();
        // Two things end the loop: an error from the reader, or a good result that holds no frame.
        if (!frame || !frame.value())
            break;
        // A fresh reader sees just the encoded bytes, not what is left of the input.
        CLineFrameReader again;
        again.append(Encode(*frame.value()));
        auto decoded = again.next();
        kx::fuzz::Expect(decoded && decoded.value() && Same(*frame.value(), *decoded.value()),
                         "a decoded line frame encodes and decodes to the same");
    }
    return 0;
}
