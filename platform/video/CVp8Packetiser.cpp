/*
 * Splits an encoded frame into consecutive slices and puts a four-byte descriptor before each. All
 * slices of a frame carry the same picture id, which moves on only after a frame that produced
 * payloads.
 */
#include "platform/video/CVp8Packetiser.h"

#include <algorithm>

// Leaves room for at least one data byte: with a chunk of 0 the loop in Packetise would never
// advance.
CVp8Packetiser::CVp8Packetiser(std::size_t nMaxPayload)
    : m_nMaxPayload(std::max(nMaxPayload, kDescriptorSize + 1))
{
}

std::vector<std::vector<std::uint8_t>>
CVp8Packetiser::Packetise(std::span<const std::uint8_t> frame)
{
    std::vector<std::vector<std::uint8_t>> payloads;
    // With 1200 the chunk is 1196, so a 3000-byte frame gives slices of 1196, 1196 and 608.
    const std::size_t nChunk = m_nMaxPayload - kDescriptorSize;
    const std::uint16_t id = m_nPictureId & 0x7FFF;
    for (std::size_t offset = 0; offset < frame.size(); offset += nChunk) {
        const std::size_t n = std::min(nChunk, frame.size() - offset);
        std::vector<std::uint8_t> payload;
        payload.reserve(kDescriptorSize + n);
        // X (extension follows), S on the first payload, partition index 0.
        payload.push_back(static_cast<std::uint8_t>(0x80 | (offset == 0 ? 0x10 : 0x00)));
        payload.push_back(0x80);                                        // I: a picture id follows
        payload.push_back(static_cast<std::uint8_t>(0x80 | (id >> 8))); // M: 15 bits
        payload.push_back(static_cast<std::uint8_t>(id & 0xFF));
        payload.insert(payload.end(), frame.begin() + static_cast<std::ptrdiff_t>(offset),
                       frame.begin() + static_cast<std::ptrdiff_t>(offset + n));
        payloads.push_back(std::move(payload));
    }
    if (!payloads.empty())
        ++m_nPictureId;
    return payloads;
}
