/*
 * Builds, packs, turns, scales and exports one-bit fax pages. PackRows reduces any image to tight
 * rows where a set bit is black, and ToPage copies such rows onto a blank page. The turning, line
 * and export functions, and the counting path of ScaledToGrey, first pass their page through
 * BlackIsOne, so their bit work can rely on 1 being black and on the high bit being the leftmost
 * pel. New pages come from Blank or MonoLike, which clear them to white, so later code only has to
 * set black bits.
 */
#include "platform/imaging/CFaxImage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kx {

namespace {

constexpr double kInchesPerMetre = 39.37007874;
constexpr quint32 kDibHeaderSize = 40;

// The page as Format_Mono with bit 1 black, the form the line operations below work on.
QImage BlackIsOne(const QImage& page)
{
    // A two-colour page whose colour 1 is the darker is returned as it is, sharing its pixels and
    // keeping its own colour table; other pages are rebuilt through PackRows.
    if (page.format() == QImage::Format_Mono && page.colorCount() == 2 &&
        qGray(page.color(1)) < qGray(page.color(0)))
        return page;
    std::vector<unsigned char> rows = CFaxImage::PackRows(page);
    QImage mono(page.width(), page.height(), QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.setDotsPerMeterX(page.dotsPerMeterX());
    mono.setDotsPerMeterY(page.dotsPerMeterY());
    // PackRows leaves no gap between rows, while QImage pads each scan line to four bytes, so the
    // rows are copied one by one: 1730 pels take 217 bytes here but 220 in the image.
    const std::size_t rowBytes = (page.width() + 7) / 8;
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(mono.scanLine(y), rows.data() + y * rowBytes, rowBytes);
    return mono;
}

// A white page of the given size that takes only its resolution from page. Colour 0 is white, so
// filling with 0 clears it.
QImage MonoLike(const QImage& page, int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    image.setDotsPerMeterX(page.dotsPerMeterX());
    image.setDotsPerMeterY(page.dotsPerMeterY());
    return image;
}

inline bool Pel(const uchar* row, int x)
{
    // The high bit is the leftmost pel: x = 10 is byte 1, shifted right by 5.
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Only ever turns a pel black, so the row must start out white.
inline void SetPel(uchar* row, int x)
{
    row[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
}

// Writes the low byte first whatever the byte order of the machine. The array must already reach
// past at + 1, as nothing here makes it grow.
void PutLe16(QByteArray& out, int at, quint16 value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void PutLe32(QByteArray& out, int at, quint32 value)
{
    PutLe16(out, at, static_cast<quint16>(value & 0xFFFF));
    PutLe16(out, at + 2, static_cast<quint16>(value >> 16));
}

} // namespace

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
    // QImage stores whole dots per metre, so the value is rounded here and again on reading: 204
    // dpi becomes 8031, which DpiX turns back into 204.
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
    // The zeros matter: the paths below skip white pels without writing, and rely on the bytes
    // already being white.
    std::vector<unsigned char> rows(static_cast<std::size_t>(rowBytes) * image.height(), 0);
    if (image.format() == QImage::Format_Mono && image.colorCount() == 2) {
        // Already one bit a pel: only the meaning of the bit may need turning round.
        const bool blackIsOne = qGray(image.color(1)) < qGray(image.color(0));
        for (int y = 0; y < image.height(); ++y) {
            const uchar* src = image.constScanLine(y);
            unsigned char* dst = rows.data() + static_cast<std::size_t>(y) * rowBytes;
            if (blackIsOne) {
                std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
            } else {
                for (int i = 0; i < rowBytes; ++i)
                    dst[i] = static_cast<unsigned char>(~src[i]);
            }
            // Clears the unused low bits of the last byte, which the inversion above may have set
            // to black. At a width of 1730 two pels are left over, and the mask is 0xC0.
            if (width % 8 != 0)
                dst[rowBytes - 1] &= static_cast<unsigned char>(0xFF << (8 - width % 8));
        }
        return rows;
    }
    // qGray per pel, not a colour-managed grey conversion: a pure red must print black. qGray is
    // (11 r + 16 g + 5 b) / 32, under the middle (128) exactly where the sum is under 4096. Eight
    // pels make a byte at once; eight white ones cost one comparison, and 64 white ones (most of
    // any page) one comparison with a white block.
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    // Grey 127 gives 4064 and is black; grey 128 gives exactly 4096 and stays white.
    const auto black = [](QRgb pel) {
        return static_cast<unsigned>(qRed(pel) * 11 + qGreen(pel) * 16 + qBlue(pel) * 5 < 4096);
    };
    const auto pack = [&](const QRgb* pels, unsigned char& byte) {
        // The AND is all ones only if each of the eight pels is pure white with a full alpha byte,
        // as RGB32 holds it. A near-white pel merely misses this shortcut and is thresholded
        // below.
        if ((pels[0] & pels[1] & pels[2] & pels[3] & pels[4] & pels[5] & pels[6] & pels[7]) ==
            0xFFFFFFFFu)
            return;
        unsigned bits = 0;
        for (int bit = 0; bit < 8; ++bit)
            bits = (bits << 1) | black(pels[bit]);
        byte = static_cast<unsigned char>(bits);
    };
    constexpr int kBlockBytes = 8;
    static constexpr std::array<QRgb, 8 * kBlockBytes> kWhiteBlock = [] {
        std::array<QRgb, 8 * kBlockBytes> white{};
        white.fill(0xFFFFFFFFu);
        return white;
    }();
    const int wholeBytes = width / 8;
    // Whole bytes are taken in blocks of eight, then singly, then the odd pels. A width of 1100
    // has 137 whole bytes: 136 in blocks, one alone, and 4 pels over.
    const int blockBytes = wholeBytes - wholeBytes % kBlockBytes;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        unsigned char* dst = rows.data() + static_cast<std::size_t>(y) * rowBytes;
        int i = 0;
        // The loop header advances src together with i, so a skipped white block still leaves src
        // at the right pel for the loops that follow.
        for (; i < blockBytes; i += kBlockBytes, src += 8 * kBlockBytes) {
            if (std::memcmp(src, kWhiteBlock.data(), sizeof kWhiteBlock) == 0)
                continue;
            for (int byte = 0; byte < kBlockBytes; ++byte)
                pack(src + 8 * byte, dst[i + byte]);
        }
        for (; i < wholeBytes; ++i, src += 8)
            pack(src, dst[i]);
        if (const int rest = width % 8; rest != 0) {
            unsigned bits = 0;
            for (int bit = 0; bit < rest; ++bit)
                bits = (bits << 1) | black(src[bit]);
            // The odd pels are moved up to the high bits, leaving the padding white: 4 pels are
            // shifted left by 4.
            dst[wholeBytes] = static_cast<unsigned char>(bits << (8 - rest));
        }
    }
    return rows;
}

QImage CFaxImage::ToPage(const QImage& image, FaxResolution resolution, bool dither)
{
    // Dithering already yields a one-bit image, so PackRows then only settles which bit value is
    // black; without it PackRows applies the threshold.
    std::vector<unsigned char> rows =
        PackRows(dither ? image.convertToFormat(QImage::Format_Mono, Qt::DiffuseDither) : image);
    QImage page = Blank(resolution, image.height());
    const std::size_t rowBytes = (image.width() + 7) / 8;
    // The page is always kWidth wide. A narrower image leaves white at the right, and a wider one
    // is cut off there.
    const std::size_t copy = std::min<std::size_t>(rowBytes, page.bytesPerLine());
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(page.scanLine(y), rows.data() + y * rowBytes, copy);
    return page;
}

QImage CFaxImage::Rotate(const QImage& page, int degrees)
{
    // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270,
    // and 450 becomes 90.
    const int turn = ((degrees % 360) + 360) % 360;
    // A null page or an angle that is no quarter turn comes back unchanged, not even converted to
    // black-is-one.
    if (page.isNull() || turn % 90 != 0)
        return page;
    const QImage src = BlackIsOne(page);
    if (turn == 0)
        return src;
    const int w = src.width();
    const int h = src.height();
    QImage dst = turn == 180 ? MonoLike(src, w, h) : MonoLike(src, h, w);
    for (int y = 0; y < h; ++y) {
        const uchar* row = src.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (!Pel(row, x))
                continue;
            switch (turn) {
            case 90:
                // Source row y becomes column h - 1 - y, so the top left pel lands at the top
                // right. On a page 1100 lines high, pel (0, 0) moves to column 1099 of row 0.
                SetPel(dst.scanLine(x), h - 1 - y);
                break;
            case 180:
                SetPel(dst.scanLine(h - 1 - y), w - 1 - x);
                break;
            default:
                // Only 270 is left here: the top left pel lands at the bottom left.
                SetPel(dst.scanLine(w - 1 - x), y);
                break;
            }
        }
    }
    return dst;
}

QImage CFaxImage::DoubleLines(const QImage& page)
{
    const QImage src = BlackIsOne(page);
    QImage dst = MonoLike(src, src.width(), src.height() * 2);
    const std::size_t bytes = (src.width() + 7) / 8;
    for (int y = 0; y < src.height(); ++y) {
        std::memcpy(dst.scanLine(2 * y), src.constScanLine(y), bytes);
        std::memcpy(dst.scanLine(2 * y + 1), src.constScanLine(y), bytes);
    }
    return dst;
}

QImage CFaxImage::ScaledToGrey(const QImage& page, QSize size)
{
    const int W = page.width();
    const int H = page.height();
    const int w = size.width();
    const int h = size.height();
    if (page.isNull() || w <= 0 || h <= 0)
        return {};
    const bool bOneBit =
        page.format() == QImage::Format_Mono || page.format() == QImage::Format_MonoLSB;
    // The counting below needs a result no larger than the page either way; otherwise a pel could
    // spread over more than two columns or rows.
    if (!bOneBit || w > W || h > H)
        return page.convertToFormat(QImage::Format_Grayscale8)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Measured in units that make both grids whole: a pel is w units wide and h high, a pixel
    // of the result W wide and H high, so a pel falls into at most two columns and two rows.
    // Where each pel falls across the columns is the same on every row: column[sx] is its first
    // column and the units it holds there, the rest (if any) in the next.
    struct PelColumn
    {
        int x;
        std::uint32_t left;
    };
    std::vector<PelColumn> column(static_cast<std::size_t>(W));
    for (int sx = 0; sx < W; ++sx) {
        // With W = 1728 and w = 500, pel 3 starts at unit 1500 of column 0, which ends at 1728. So
        // 228 of its units fall there and the other 272 in column 1. The last pel ends exactly at
        // the last column's edge, so nothing spills past the row.
        const std::int64_t left = static_cast<std::int64_t>(sx) * w;
        const int x = static_cast<int>(left / W);
        column[static_cast<std::size_t>(sx)] = {
            x, static_cast<std::uint32_t>(
                   std::min<std::int64_t>(w, static_cast<std::int64_t>(x + 1) * W - left))};
    }
    // A byte whose eight pels lie whole in one column adds its black pels there at once; the
    // others (-1) go pel by pel.
    const int rowBytes = (W + 7) / 8;
    std::vector<int> wholeColumn(static_cast<std::size_t>(rowBytes), -1);
    // A last byte that is only partly inside the page stays at -1, because the pel loop is what
    // checks for bits beyond the width.
    for (int byte = 0; byte < rowBytes && byte * 8 + 7 < W; ++byte) {
        const PelColumn* pels = column.data() + static_cast<std::size_t>(byte) * 8;
        // With W = 1728 and w = 100, byte 0 covers units 0 to 800 and lies whole in column 0,
        // while byte 2 covers 1600 to 2400, crosses 1728 and is counted pel by pel.
        const bool whole = std::all_of(pels, pels + 8, [&](const PelColumn& pel) {
            return pel.x == pels[0].x && pel.left == static_cast<std::uint32_t>(w);
        });
        if (whole)
            wholeColumn[static_cast<std::size_t>(byte)] = pels[0].x;
    }
    const QImage src = BlackIsOne(page);
    // Black area per result pixel, in the units above. A fully black pixel collects W * H, so that
    // product has to fit in 32 bits.
    std::vector<std::uint32_t> black(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int sy = 0; sy < H; ++sy) {
        const uchar* row = src.constScanLine(sy);
        const std::int64_t top = static_cast<std::int64_t>(sy) * h;
        const int y = static_cast<int>(top / H);
        const std::uint32_t upper = static_cast<std::uint32_t>(
            std::min<std::int64_t>(h, static_cast<std::int64_t>(y + 1) * H - top));
        const std::uint32_t lower = static_cast<std::uint32_t>(h) - upper;
        const std::uint32_t wholeUpper = static_cast<std::uint32_t>(w) * upper;
        const std::uint32_t wholeLower = static_cast<std::uint32_t>(w) * lower;
        std::uint32_t* first = black.data() + static_cast<std::size_t>(y) * w;
        // The last line always ends on the last row's edge, so lower is 0 there and no row past
        // the end is touched.
        std::uint32_t* second = lower != 0 ? first + w : nullptr;
        for (int byte = 0; byte < rowBytes; ++byte) {
            const uchar bits = row[byte];
            if (bits == 0)
                continue; // eight white pels, the most common case by far
            if (const int x = wholeColumn[static_cast<std::size_t>(byte)]; x >= 0) {
                // Each black pel adds its full width w times its height in the row, so the bit
                // count replaces eight separate additions.
                const auto count = static_cast<std::uint32_t>(std::popcount(bits));
                first[x] += count * wholeUpper;
                if (second)
                    second[x] += count * wholeLower;
                continue;
            }
            for (int bit = 0; bit < 8; ++bit) {
                const int sx = byte * 8 + bit;
                if (sx >= W || !((bits >> (7 - bit)) & 1))
                    continue;
                const PelColumn& pel = column[static_cast<std::size_t>(sx)];
                const std::uint32_t rightPart = static_cast<std::uint32_t>(w) - pel.left;
                first[pel.x] += pel.left * upper;
                if (rightPart != 0)
                    first[pel.x + 1] += rightPart * upper;
                if (second) {
                    second[pel.x] += pel.left * lower;
                    if (rightPart != 0)
                        second[pel.x + 1] += rightPart * lower;
                }
            }
        }
    }
    QImage grey(size, QImage::Format_Grayscale8);
    // W * H is the area of one result pixel. Adding half of it rounds to the nearest shade: a
    // half-black pixel gives 255 - 128 = 127, and a fully black one gives 0.
    const std::uint64_t area = static_cast<std::uint64_t>(W) * static_cast<std::uint64_t>(H);
    for (int y = 0; y < h; ++y) {
        uchar* out = grey.scanLine(y);
        const std::uint32_t* in = black.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<uchar>(255 - (255 * static_cast<std::uint64_t>(in[x]) + area / 2) /
                                                  area);
    }
    return grey;
}

QImage CFaxImage::HalveLines(const QImage& page)
{
    const QImage src = BlackIsOne(page);
    QImage dst = MonoLike(src, src.width(), (src.height() + 1) / 2);
    const int bytes = (src.width() + 7) / 8;
    for (int y = 0; y < dst.height(); ++y) {
        uchar* out = dst.scanLine(y);
        const uchar* first = src.constScanLine(2 * y);
        const uchar* second = 2 * y + 1 < src.height() ? src.constScanLine(2 * y + 1) : first;
        // OR keeps a pel black if either line has it, which holds only because BlackIsOne has made
        // 1 the black bit.
        for (int i = 0; i < bytes; ++i)
            out[i] = first[i] | second[i];
    }
    return dst;
}

QByteArray CFaxImage::ToDib(const QImage& page)
{
    if (page.isNull())
        return {};
    const QImage src = BlackIsOne(page);
    // Rows are padded to a multiple of four bytes: 1728 pels take 216 bytes, and 1730 take 220.
    const int stride = ((src.width() + 31) / 32) * 4;
    const int header = static_cast<int>(kDibHeaderSize) + 2 * 4;
    // Starts as zeros, which supplies the row padding and the header fields not written below,
    // among them the compression field, where 0 means uncompressed.
    QByteArray dib(header + stride * src.height(), '\0');
    PutLe32(dib, 0, kDibHeaderSize);
    PutLe32(dib, 4, static_cast<quint32>(src.width()));
    // A positive height declares the rows bottom-up, so it must agree with the copy order at the
    // end.
    PutLe32(dib, 8, static_cast<quint32>(src.height()));
    // One plane, then one bit a pel.
    PutLe16(dib, 12, 1);
    PutLe16(dib, 14, 1);
    PutLe32(dib, 20, static_cast<quint32>(stride * src.height()));
    PutLe32(dib, 24, static_cast<quint32>(src.dotsPerMeterX()));
    PutLe32(dib, 28, static_cast<quint32>(src.dotsPerMeterY()));
    // Two colours in use, matching the two four-byte entries counted in header.
    PutLe32(dib, 32, 2);
    // Colour 0 white, colour 1 black, as the page's bits are.
    PutLe32(dib, 40, 0x00FFFFFF);
    PutLe32(dib, 44, 0x00000000);
    const std::size_t bytes = (src.width() + 7) / 8;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(dib.data() + header + (src.height() - 1 - y) * stride, src.constScanLine(y),
                    bytes);
    return dib;
}

} // namespace kx
