// CVp8Encoder: libvpx's VP8 encoder for one call's outgoing picture, tuned for a live call (no
// look-ahead, error resilient, real-time speed, a key frame at least every ten seconds and on
// request).
#pragma once

#include "platform/video/VideoFrames.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVp8Encoder
{
public:
    // Null when libvpx refuses the size.
    static std::unique_ptr<CVp8Encoder> Create(int nWidth, int nHeight, int nFramesPerSecond,
                                               int nKilobitsPerSecond);
    ~CVp8Encoder();
    CVp8Encoder(const CVp8Encoder&) = delete;
    CVp8Encoder& operator=(const CVp8Encoder&) = delete;

    // The next key frame asked for (the far end lost a picture).
    void RequestKeyFrame() { m_bKeyFrameWanted = true; }
    // The encoded frame for the picture (of the encoder's size), empty when libvpx failed or
    // dropped it.
    std::vector<std::uint8_t> Encode(const I420Frame& picture);

private:
    CVp8Encoder() = default;

    struct Context;
    std::unique_ptr<Context> m_pContext;
    std::int64_t m_nPts = 0;
    bool m_bKeyFrameWanted = true;
};
