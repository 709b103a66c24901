// CVp8Decoder: libvpx's VP8 decoder for one call's incoming picture. Whatever the network gave is
// handed to libvpx, which checks it; a frame it cannot decode gives no picture.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class CVp8Decoder
{
public:
    // Null when libvpx has no VP8 decoder.
    static std::unique_ptr<CVp8Decoder> Create();
    ~CVp8Decoder();
    CVp8Decoder(const CVp8Decoder&) = delete;
    CVp8Decoder& operator=(const CVp8Decoder&) = delete;

    // The picture of one whole frame; nullopt when it does not decode.
    std::optional<QImage> Decode(std::span<const std::uint8_t> frame);

private:
    CVp8Decoder() = default;

    struct Context;
    std::unique_ptr<Context> m_pContext;
};
