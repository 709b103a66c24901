/*
 * Encodes I420 pictures to VP8 with one libvpx context whose size is fixed at creation. Encode
 * wraps the caller's planes without copying them, passes them to the codec with a running
 * timestamp and gathers the frame bytes that come out. A key frame request is a flag that the next
 * Encode of a matching picture takes and clears; it starts set, so the stream opens with a key
 * frame.
 */
#include "platform/video/CVp8Encoder.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

struct CVp8Encoder::Context
{
    vpx_codec_ctx_t codec{};
    bool bOpen = false;
    int nWidth = 0;
    int nHeight = 0;
    ~Context()
    {
        if (bOpen)
            vpx_codec_destroy(&codec);
    }
};

std::unique_ptr<CVp8Encoder> CVp8Encoder::Create(int nWidth, int nHeight, int nFramesPerSecond,
                                                 int nKilobitsPerSecond)
{
    vpx_codec_enc_cfg_t config;
    // Fills the whole configuration first; the assignments below override single fields.
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return nullptr;
    config.g_w = static_cast<unsigned>(nWidth);
    config.g_h = static_cast<unsigned>(nHeight);
    // One tick is one frame, so m_nPts can simply count pictures.
    config.g_timebase = {1, nFramesPerSecond};
    config.g_threads = 1;
    // With no lag, a picture's packet comes out of the same Encode call.
    config.g_lag_in_frames = 0;
    config.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
    config.rc_end_usage = VPX_CBR;
    config.rc_target_bitrate = static_cast<unsigned>(nKilobitsPerSecond);
    config.kf_mode = VPX_KF_AUTO;
    // Counted in frames: at 15 per second this is 150.
    config.kf_max_dist = static_cast<unsigned>(nFramesPerSecond * 10);
    std::unique_ptr<CVp8Encoder> encoder(new CVp8Encoder);
    encoder->m_pContext = std::make_unique<Context>();
    Context& c = *encoder->m_pContext;
    if (vpx_codec_enc_init(&c.codec, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return nullptr;
    c.bOpen = true;
    c.nWidth = nWidth;
    c.nHeight = nHeight;
    (void)vpx_codec_control(&c.codec, VP8E_SET_CPUUSED, 12);
    (void)vpx_codec_control(&c.codec, VP8E_SET_STATIC_THRESHOLD, 1);
    return encoder;
}

CVp8Encoder::~CVp8Encoder() = default;

std::vector<std::uint8_t> CVp8Encoder::Encode(const I420Frame& picture)
{
    Context& c = *m_pContext;
    // The planes are read by the context's size, so a smaller picture would be read past its end.
    if (picture.m_nWidth != c.nWidth || picture.m_nHeight != c.nHeight)
        return {};
    vpx_image_t image;
    // libvpx reads the planes only; it takes them as writable pointers.
    auto* y = const_cast<std::uint8_t*>(picture.m_y.data());
    // The wrap assumes all planes follow one another in one buffer; U and V are separate vectors,
    // so their pointers are set afterwards.
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(c.nWidth),
                 static_cast<unsigned>(c.nHeight), 1, y);
    image.planes[VPX_PLANE_U] = const_cast<std::uint8_t*>(picture.m_u.data());
    image.planes[VPX_PLANE_V] = const_cast<std::uint8_t*>(picture.m_v.data());
    image.stride[VPX_PLANE_Y] = c.nWidth;
    image.stride[VPX_PLANE_U] = image.stride[VPX_PLANE_V] = c.nWidth / 2;
    const vpx_enc_frame_flags_t flags = m_bKeyFrameWanted ? VPX_EFLAG_FORCE_KF : 0;
    m_bKeyFrameWanted = false;
    if (vpx_codec_encode(&c.codec, &image, m_nPts++, 1, flags, VPX_DL_REALTIME) != VPX_CODEC_OK)
        return {};
    std::vector<std::uint8_t> out;
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&c.codec, &iter)) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
            continue;
        const auto* data = static_cast<const std::uint8_t*>(packet->data.frame.buf);
        // Copied out because libvpx owns the packet's buffer and reuses it.
        out.insert(out.end(), data, data + packet->data.frame.sz);
    }
    return out;
}
