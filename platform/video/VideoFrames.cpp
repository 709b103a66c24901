/*
 * Converts between QImage and planar YUV 4:2:0 with integer arithmetic. One direction scales,
 * crops and samples a picture into three tightly packed planes; the other reads planes with
 * strides of their own and writes RGB32 pixels.
 */
#include "platform/video/VideoFrames.h"

#include <algorithm>

namespace {

std::uint8_t clamp8(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

I420Frame I420FromImage(const QImage& picture, int nWidth, int nHeight)
{
    I420Frame frame;
    // Clearing the low bit makes 641 into 640; the floor of 2 keeps every plane from being empty.
    frame.m_nWidth = std::max(2, nWidth & ~1);
    frame.m_nHeight = std::max(2, nHeight & ~1);
    const int w = frame.m_nWidth;
    const int h = frame.m_nHeight;
    QImage scaled = picture.isNull() ? QImage(w, h, QImage::Format_RGB32)
                                     : picture.scaled(w, h, Qt::KeepAspectRatioByExpanding,
                                                      Qt::SmoothTransformation);
    if (picture.isNull())
        scaled.fill(Qt::black);
    // Expanding leaves one side too long, so the middle is cut out: 640×480 for 320×320 scales to
    // about 427×320 and loses 53 columns on the left.
    scaled = scaled.copy((scaled.width() - w) / 2, (scaled.height() - h) / 2, w, h)
                 .convertToFormat(QImage::Format_RGB32);
    frame.m_y.resize(static_cast<std::size_t>(w) * h);
    frame.m_u.resize(static_cast<std::size_t>(w / 2) * (h / 2));
    frame.m_v.resize(frame.m_u.size());
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            const QRgb p = line[col];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // Weights are in 256ths and 128 rounds. White gives 56228 >> 8 = 219, plus 16 is 235;
            // black gives 16.
            frame.m_y[static_cast<std::size_t>(row) * w + col] =
                clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            // Each 2×2 block takes its colour from its top left pixel, not from an average.
            if ((row & 1) == 0 && (col & 1) == 0) {
                const std::size_t i = static_cast<std::size_t>(row / 2) * (w / 2) + col / 2;
                frame.m_u[i] = clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                frame.m_v[i] = clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
    }
    return frame;
}

QImage ImageFromI420(int nWidth, int nHeight, const std::uint8_t* y, int nYStride,
                     const std::uint8_t* u, int nUStride, const std::uint8_t* v, int nVStride)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int row = 0; row < nHeight; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < nWidth; ++col) {
            const int c = y[row * nYStride + col] - 16;
            // Halving row and column makes the four pixels of a block share one chroma sample.
            const int d = u[(row / 2) * nUStride + col / 2] - 128;
            const int e = v[(row / 2) * nVStride + col / 2] - 128;
            // Clamping matters because decoded values may leave the studio range: neutral grey
            // with Y 255 works out at 278, which would wrap.
            line[col] = qRgb(clamp8((298 * c + 409 * e + 128) >> 8),
                             clamp8((298 * c - 100 * d - 208 * e + 128) >> 8),
                             clamp8((298 * c + 516 * d + 128) >> 8));
        }
    }
    return image;
}
