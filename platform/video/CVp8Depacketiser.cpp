#include "platform/video/CVp8Depacketiser.h"

#include <utility>

namespace {

// The VP8 data after the payload descriptor, with the descriptor's start bit and partition
// index; nullopt when the descriptor runs past the payload or nothing follows it.
struct Descriptor
{
    bool bStart = false;
    int nPartition = 0;
    std::span<const std::uint8_t> data;
};

std::optional<Descriptor> readDescriptor(std::span<const std::uint8_t> payload)
{
    std::size_t n = 1;
    if (payload.empty())
        return std::nullopt;
    const std::uint8_t first = payload[0];
    if (first & 0x80) { // X: the extension byte
        if (payload.size() < 2)
            return std::nullopt;
        const std::uint8_t ext = payload[1];
        n = 2;
        if (ext & 0x80) { // I: picture id, one or two bytes
            if (payload.size() <= n)
                return std::nullopt;
            n += (payload[n] & 0x80) ? 2 : 1;
        }
        if (ext & 0x40) // L: TL0PICIDX
            ++n;
        if (ext & 0x30) // T or K: TID, Y, KEYIDX
            ++n;
    }
    if (payload.size() <= n)
        return std::nullopt;
    return Descriptor{(first & 0x10) != 0, first & 0x07, payload.subspan(n)};
}

} // namespace

std::optional<CVp8Depacketiser::Frame> CVp8Depacketiser::Push(std::uint16_t nSequence,
                                                              std::uint32_t nTimestamp,
                                                              bool bMarker,
                                                              std::span<const std::uint8_t> payload)
{
    const bool bInOrder = !m_bHaveSequence || nSequence == m_nNextSequence;
    m_bHaveSequence = true;
    m_nNextSequence = static_cast<std::uint16_t>(nSequence + 1);
    if (!bInOrder)
        Lose(); // whatever was lost, the frames after it refer to it

    const auto descriptor = readDescriptor(payload);
    if (!descriptor) {
        Lose();
        return std::nullopt;
    }
    if (descriptor->bStart && descriptor->nPartition == 0) {
        if (m_bAssembling)
            Lose(); // the previous frame never saw its marker
        m_frame.clear();
        m_nTimestamp = nTimestamp;
        m_bAssembling = true;
    } else if (!m_bAssembling || nTimestamp != m_nTimestamp) {
        if (m_bAssembling)
            Lose(); // the frame's marker never came
        return std::nullopt;
    }
    if (m_frame.size() + descriptor->data.size() > kMaxFrameSize) {
        Lose();
        return std::nullopt;
    }
    m_frame.insert(m_frame.end(), descriptor->data.begin(), descriptor->data.end());
    if (!bMarker)
        return std::nullopt;

    m_bAssembling = false;
    Frame frame;
    frame.m_bKeyFrame = (m_frame[0] & 0x01) == 0; // the frame header's P bit: 0 = key frame
    if (m_bNeedKeyFrame && !frame.m_bKeyFrame) {
        m_bLost = true; // still waiting: the owner asks again
        return std::nullopt;
    }
    m_bNeedKeyFrame = false;
    frame.m_data = std::move(m_frame);
    m_frame.clear();
    return frame;
}

bool CVp8Depacketiser::TakeLoss()
{
    return std::exchange(m_bLost, false);
}

void CVp8Depacketiser::Lose()
{
    m_bAssembling = false;
    m_frame.clear();
    m_bNeedKeyFrame = true;
    m_bLost = true;
}
