#include "platform/imaging/CFaxImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx {

namespace {

constexpr double kInchesPerMetre = 39.37007874;

} // namespace

bool CFaxImage::IsFaxWidth(int width)
{
    return width == kWidth || width == 2048 || width == 2432;
}

int CFaxImage::LinesPerInch(FaxResolution resolution)
{
    switch (resolution) {
    case FaxResolution::Normal:
        return 98;
    case FaxResolution::Fine:
        return 196;
    }
    return 196;
}

QImage CFaxImage::Blank(FaxResolution resolution, int lines)
{
    QImage image(kWidth, lines, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    SetResolution(image, kDpiX, LinesPerInch(resolution));
    return image;
}

void CFaxImage::SetResolution(QImage& image, int dpiX, int dpiY)
{
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY * kInchesPerMetre)));
}

int CFaxImage::DpiX(const QImage& image)
{
    return static_cast<int>(std::lround(image.dotsPerMeterX() / kInchesPerMetre));
}

int CFaxImage::DpiY(const QImage& image)
{
    return static_cast<int>(std::lround(image.dotsPerMeterY() / kInchesPerMetre));
}

std::vector<unsigned char> CFaxImage::PackRows(const QImage& image)
{
    const int width = image.width();
    const int rowBytes = (width + 7) / 8;
    std::vector<unsigned char> rows(static_cast<std::size_t>(rowBytes) * image.height(), 0);
    if (image.format() == QImage::Format_Mono && image.colorCount() == 2) {
        // Already one bit a pel: only the meaning of the bit may need turning round.
        const bool blackIsOne = qGray(image.color(1)) < qGray(image.color(0));
        for (int y = 0; y < image.height(); ++y) {
            const uchar* src = image.constScanLine(y);
            unsigned char* dst = rows.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int i = 0; i < rowBytes; ++i)
                dst[i] = blackIsOne ? src[i] : static_cast<unsigned char>(~src[i]);
            if (width % 8 != 0)
                dst[rowBytes - 1] &= static_cast<unsigned char>(0xFF << (8 - width % 8));
        }
        return rows;
    }
    // qGray per pel, not a colour-managed grey conversion: a pure red must print black.
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        unsigned char* dst = rows.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            if (qGray(src[x]) < 128)
                dst[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return rows;
}

QImage CFaxImage::ToPage(const QImage& image, FaxResolution resolution, bool dither)
{
    std::vector<unsigned char> rows =
        PackRows(dither ? image.convertToFormat(QImage::Format_Mono, Qt::DiffuseDither) : image);
    QImage page = Blank(resolution, image.height());
    const std::size_t rowBytes = (image.width() + 7) / 8;
    const std::size_t copy = std::min<std::size_t>(rowBytes, page.bytesPerLine());
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(page.scanLine(y), rows.data() + y * rowBytes, copy);
    return page;
}

} // namespace kx
