// CVp8Depacketiser: puts VP8 frames together again from the RTP payloads (RFC 7741) of one
// stream, as they arrive.
//
// A frame is the run of payloads with one RTP timestamp, from the one that starts partition 0 to
// the one with the RTP marker, with no sequence number missing. A packet lost on the way, or one
// that comes out of order, spoils its frame, and every frame after it would decode wrongly until
// the next key frame: so after a loss only a key frame is given out, and TakeLoss tells the owner
// once, who asks the sender for one (RTCP PLI or FIR). Payloads that do not read as VP8 are
// dropped as a loss. Nothing here trusts a length the network gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CVp8Depacketiser
{
public:
    struct Frame
    {
        std::vector<std::uint8_t> m_data;
        bool m_bKeyFrame = false;
    };

    // A frame larger than this is dropped as a loss.
    static constexpr std::size_t kMaxFrameSize = 1 << 20;

    // One RTP packet's payload; the frame it completes, if any.
    std::optional<Frame> Push(std::uint16_t nSequence, std::uint32_t nTimestamp, bool bMarker,
                              std::span<const std::uint8_t> payload);
    // Whether a frame was lost since the last call, and forgets it.
    bool TakeLoss();

private:
    void Lose();

    std::vector<std::uint8_t> m_frame;
    std::uint32_t m_nTimestamp = 0;
    std::uint16_t m_nNextSequence = 0;
    bool m_bAssembling = false; // m_frame holds the start of the frame of m_nTimestamp
    bool m_bHaveSequence = false;
    bool m_bNeedKeyFrame = true; // nothing decodes before the first key frame
    bool m_bLost = false;
};
