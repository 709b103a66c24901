// CVp8Packetiser: cuts one encoded VP8 frame into RTP payloads (RFC 7741), each no longer than
// the payload size given.
//
// Every payload opens with the VP8 payload descriptor: the extension byte and a 15-bit picture
// id (the receiver tells frames apart and notices a lost one by it), partition 0 and the start
// bit on the frame's first payload. The sender sets the RTP marker on the last payload and gives
// all of a frame's payloads one RTP timestamp. The picture id counts up frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CVp8Packetiser
{
public:
    // The descriptor's size in every payload.
    static constexpr std::size_t kDescriptorSize = 4;

    explicit CVp8Packetiser(std::size_t nMaxPayload = 1200);

    // The frame's payloads in sending order; none for an empty frame.
    std::vector<std::vector<std::uint8_t>> Packetise(std::span<const std::uint8_t> frame);

private:
    std::size_t m_nMaxPayload;
    std::uint16_t m_nPictureId = 0;
};
