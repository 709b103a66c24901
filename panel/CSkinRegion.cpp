/*
 * Computes a window's shape as a QRegion, either by decoding stored rectangles or by building it
 * from the client size. FromRegionData checks the header and the length before it touches a
 * rectangle, and one inverted rectangle rejects the whole. Build rounds the corners first and lets
 * CutColumn carve out the transparent colour afterwards, so the scan can also remove what the
 * corner ellipses added.
 */
#include "panel/CSkinRegion.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr quint32 kHeaderSize = 32;
constexpr quint32 kRectangles = 1;
// A skin's region is one window's shape: a bound on the count keeps a damaged count from
// asking for a huge allocation.
constexpr quint32 kMaxRectangles = 1u << 20;

// The offset need not be aligned, but the caller must have checked that four bytes lie there.
qint32 ReadLong(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

// Cuts the runs of the transparent colour from column x; false when the column has none.
bool CutColumn(QRegion& region, const QImage& image, int x, QRgb transparent)
{
    const int height = image.height();
    bool bRun = false;
    int y = 0;
    while (y < height) {
        // The mask drops the alpha byte on both sides, so an opaque pixel matches a transparent
        // colour given with alpha 0.
        if ((image.pixel(x, y) & 0xFFFFFF) != (transparent & 0xFFFFFF)) {
            ++y;
            continue;
        }
        const int start = y;
        while (y < height && (image.pixel(x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF))
            ++y;
        // The pixel that ends the run goes with it, as the shape has always been cut.
        const int end = y < height ? y + 1 : height;
        // In a column 10 pixels high with rows 3 to 5 transparent, start is 3, y stops at 6 and
        // end is 7, so rows 3 to 6 are cut and the search resumes at row 7.
        region -= QRegion(x, start, 1, end - start);
        bRun = true;
        y = end;
    }
    return bRun;
}

} // namespace

std::optional<QRegion> CSkinRegion::FromRegionData(const QByteArray& data)
{
    if (data.size() < static_cast<qsizetype>(kHeaderSize))
        return std::nullopt;
    const auto size = static_cast<quint32>(ReadLong(data, 0));
    const auto type = static_cast<quint32>(ReadLong(data, 4));
    const auto count = static_cast<quint32>(ReadLong(data, 8));
    // The length is worked out in 64 bits so that the product cannot wrap. Two rectangles need 32
    // + 2 * 16 = 64 bytes; longer data is accepted, and a count of 0 gives an empty region, not
    // nullopt.
    if (size != kHeaderSize || type != kRectangles || count > kMaxRectangles ||
        static_cast<quint64>(data.size()) < kHeaderSize + static_cast<quint64>(count) * 16)
        return std::nullopt;
    QRegion region;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = kHeaderSize + static_cast<qsizetype>(i) * 16;
        const qint32 left = ReadLong(data, at);
        const qint32 top = ReadLong(data, at + 4);
        const qint32 right = ReadLong(data, at + 8);
        const qint32 bottom = ReadLong(data, at + 12);
        if (right < left || bottom < top)
            return std::nullopt;
        // The right and bottom edges are exclusive, so the difference is the size: left 10 and
        // right 30 give width 20, pixels 10 to 29. A rectangle of no width or height adds nothing.
        region += QRect(left, top, right - left, bottom - top);
    }
    return region;
}

QRegion CSkinRegion::Build(QSize client, const std::array<QSize, 4>& corners,
                           const QImage* background, std::optional<QRgb> transparent)
{
    const int w = client.width();
    const int h = client.height();
    QRegion region(0, 0, w, h);
    for (int k = 0; k < 4; ++k) {
        const int a = corners[static_cast<std::size_t>(k)].width();
        const int b = corners[static_cast<std::size_t>(k)].height();
        if (a <= 0 || b <= 0)
            continue;
        // With radii 8 and 6 at the top left, the 8 by 6 square goes and a 16 by 12 ellipse at the
        // origin comes back, refilling only the rounded part of that square. Its other three
        // quarters fall on area already in the region if the client is large enough.
        QRect cut, ellipse;
        switch (k) {
        case 0:
            cut = QRect(0, 0, a, b);
            ellipse = QRect(0, 0, 2 * a, 2 * b);
            break;
        case 1:
            cut = QRect(w - a, 0, a, b);
            ellipse = QRect(w - 2 * a, 0, 2 * a, 2 * b);
            break;
        case 2:
            cut = QRect(0, h - b, a, b);
            ellipse = QRect(1, h - 2 * b, 2 * a, 2 * b);
            break;
        default:
            cut = QRect(w - a, h - b, a, b);
            ellipse = QRect(w - 2 * a, h - 2 * b, 2 * a, 2 * b);
            break;
        }
        region -= QRegion(cut);
        region += QRegion(ellipse, QRegion::Ellipse);
    }
    if (!background || background->isNull() || !transparent)
        return region;
    const QImage image = background->convertToFormat(QImage::Format_RGB32);
    // Limited to the narrower of the two widths, because pixel() needs a column inside the image.
    const int scanWidth = std::min(w, image.width());
    int left = 0;
    while (left < scanWidth && CutColumn(region, image, left, *transparent))
        ++left;
    // Stops short of the column where the left scan ended. With a width of 100 and left at 5, it
    // runs from 99 down to 6 at the furthest; if every column had a run, left is 100 and nothing
    // is scanned twice.
    for (int x = scanWidth - 1; x > left; --x) {
        if (!CutColumn(region, image, x, *transparent))
            break;
    }
    return region;
}
