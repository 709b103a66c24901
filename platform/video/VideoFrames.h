// Pictures between Qt and the VP8 codec: a planar YUV 4:2:0 frame (the codec's own layout, BT.601
// studio range) made from a QImage at a given size, and the QImage of such a frame.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

struct I420Frame
{
    int m_nWidth = 0;              // even
    int m_nHeight = 0;             // even
    std::vector<std::uint8_t> m_y; // m_nWidth × m_nHeight
    std::vector<std::uint8_t> m_u; // a quarter of that
    std::vector<std::uint8_t> m_v;
};

// The picture scaled to width × height (rounded down to even sizes), its aspect kept by
// cropping the middle.
I420Frame I420FromImage(const QImage& picture, int nWidth, int nHeight);
// The planes given (with their strides) as an RGB32 image.
QImage ImageFromI420(int nWidth, int nHeight, const std::uint8_t* y, int nYStride,
                     const std::uint8_t* u, int nUStride, const std::uint8_t* v, int nVStride);
