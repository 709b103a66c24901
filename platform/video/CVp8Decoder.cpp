/*
 * Turns encoded VP8 frames into QImages through one libvpx context that lives as long as the
 * decoder. Create gives out a decoder only once its context has opened, so Decode uses the context
 * unchecked. The context keeps reference pictures between calls, so frames must be passed in
 * decoding order.
 */
#include "platform/video/CVp8Decoder.h"

#include "platform/video/VideoFrames.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

struct CVp8Decoder::Context
{
    vpx_codec_ctx_t codec{};
    // Set only after init succeeds, so a decoder abandoned half made never destroys an unopened
    // codec.
    bool bOpen = false;
    ~Context()
    {
        if (bOpen)
            vpx_codec_destroy(&codec);
    }
};

std::unique_ptr<CVp8Decoder> CVp8Decoder::Create()
{
    std::unique_ptr<CVp8Decoder> decoder(new CVp8Decoder);
    decoder->m_pContext = std::make_unique<Context>();
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    if (vpx_codec_dec_init(&decoder->m_pContext->codec, vpx_codec_vp8_dx(), &config, 0) !=
        VPX_CODEC_OK)
        return nullptr;
    decoder->m_pContext->bOpen = true;
    return decoder;
}

CVp8Decoder::~CVp8Decoder() = default;

std::optional<QImage> CVp8Decoder::Decode(std::span<const std::uint8_t> frame)
{
    if (frame.empty())
        return std::nullopt;
    vpx_codec_ctx_t& codec = m_pContext->codec;
    if (vpx_codec_decode(&codec, frame.data(), static_cast<unsigned>(frame.size()), nullptr, 0) !=
        VPX_CODEC_OK)
        return std::nullopt;
    vpx_codec_iter_t iter = nullptr;
    std::optional<QImage> picture;
    // When one call yields several pictures, the last I420 one wins.
    while (const vpx_image_t* image = vpx_codec_get_frame(&codec, &iter)) {
        if (image->fmt != VPX_IMG_FMT_I420)
            continue;
        // The strides go along with the display size because libvpx may pad its rows beyond d_w.
        picture = ImageFromI420(static_cast<int>(image->d_w), static_cast<int>(image->d_h),
                                image->planes[VPX_PLANE_Y], image->stride[VPX_PLANE_Y],
                                image->planes[VPX_PLANE_U], image->stride[VPX_PLANE_U],
                                image->planes[VPX_PLANE_V], image->stride[VPX_PLANE_V]);
    }
    return picture;
}
