/*
 * Reads DIB fields straight from the bytes and turns the bitmap into palettes, images, pixmaps or
 * a bitmap file. The field readers give 0 beyond the end, and the size, colour count and bit
 * offset are all derived from the header through them. DibToImage puts a file header in front and
 * lets Qt's BMP reader decode, while DibToRgb32Image decodes plain 8-bit DIBs itself and hands the
 * rest to DibToImage. Drawing and pixmaps build on DibToImage; WriteDibFile uses the same file
 * header and size computation.
 */
#include "uisupport/BitmapHelpers.h"

#include "platform/resources/CResourceModule.h"

#include <QIODevice>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr DWORD kCoreHeaderSize = 12;

// Assembles the bytes lowest first, whatever the host's byte order: 28 00 00 00 (hex) gives 40. A
// field beyond the end reads as 0, so an empty array has header size 0 and fails hasHeader.
DWORD dword(const QByteArray& data, qsizetype offset)
{
    if (offset < 0 || data.size() < offset + 4)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

WORD word(const QByteArray& data, qsizetype offset)
{
    if (offset < 0 || data.size() < offset + 2)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// Unlike the readers this checks no bounds: the caller must make sure that offset + 3 lies inside
// data.
void putDword(QByteArray& data, qsizetype offset, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

DWORD headerSize(const QByteArray& dib)
{
    return dword(dib, 0);
}

bool isInfoHeader(const QByteArray& dib)
{
    return headerSize(dib) == kDibInfoHeaderSize && dib.size() >= kDibInfoHeaderSize;
}

// The array must hold the whole header that its first field announces. Sizes other than 40 are
// read with the core header's layout.
bool hasHeader(const QByteArray& dib)
{
    const DWORD size = headerSize(dib);
    return isInfoHeader(dib) ||
           (size >= kCoreHeaderSize && size != kDibInfoHeaderSize && dib.size() >= size);
}

WORD bitCount(const QByteArray& dib)
{
    return isInfoHeader(dib) ? word(dib, 14) : word(dib, 10);
}

// The pixel bytes of an uncompressed DIB: rows padded to 32 bits, as many rows as the height
// says whatever its sign. Compressed DIBs keep their header's image size; the small core header
// has no compression field.
qint64 imageSize(const QByteArray& dib)
{
    const DWORD compression = isInfoHeader(dib) ? dword(dib, 16) : BI_RGB;
    // Run-length coded rows vary in length, so their total cannot be computed from the dimensions.
    if (compression == BI_RLE8 || compression == BI_RLE4)
        return dword(dib, 20);
    const qint64 width = std::llabs(GetDibWidth(dib));
    // Bits are rounded up to a multiple of 32 before the division: 5 pixels of 8 bits are 40 bits,
    // become 64, and take 8 bytes.
    const qint64 rowBytes = ((bitCount(dib) * width + 31) & ~qint64{31}) / 8;
    return rowBytes * std::llabs(GetDibHeight(dib));
}

// Both values count from the start of the file, these 14 bytes included. With a 40-byte header and
// 256 colours the pixel offset is 14 + 40 + 1024 = 1078. The bytes not set here stay 0.
QByteArray fileHeader(qint64 fileSize, qint64 pixelOffset)
{
    QByteArray header(kFileHeaderSize, '\0');
    header[0] = 'B';
    header[1] = 'M';
    putDword(header, 2, static_cast<DWORD>(fileSize));
    putDword(header, 10, static_cast<DWORD>(pixelOffset));
    return header;
}

} // namespace

LONG GetDibWidth(const QByteArray& dib)
{
    if (!hasHeader(dib))
        return 0;
    return isInfoHeader(dib) ? static_cast<LONG>(dword(dib, 4)) : word(dib, 4);
}

LONG GetDibHeight(const QByteArray& dib)
{
    if (!hasHeader(dib))
        return 0;
    return isInfoHeader(dib) ? static_cast<LONG>(dword(dib, 8)) : word(dib, 6);
}

// The header's own count is returned unchecked, at any bit depth, so callers must bound it:
// CreateDibPalette compares it with the bytes present, DibToRgb32Image with 256.
UINT GetDibColorCount(const QByteArray& dib)
{
    if (!hasHeader(dib))
        return 0;
    if (isInfoHeader(dib) && dword(dib, 32) != 0)
        return dword(dib, 32);
    switch (bitCount(dib)) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

WORD GetDibPaletteSize(const QByteArray& dib)
{
    return static_cast<WORD>(GetDibColorCount(dib) * (isInfoHeader(dib) ? 4 : 3));
}

// For example 40 + 1024 = 1064 for 256 colours behind an information header, 12 + 768 = 780 behind
// a core header. The result may lie beyond the array, so callers compare it with dib.size() before
// reading there.
qsizetype FindDibBits(const QByteArray& dib)
{
    return static_cast<qsizetype>(headerSize(dib)) + GetDibPaletteSize(dib);
}

BOOL CreateDibPalette(const QByteArray& dib, DibPalette& palette)
{
    palette.clear();
    const UINT count = GetDibColorCount(dib);
    const qsizetype entry = isInfoHeader(dib) ? 4 : 3;
    const qsizetype table = headerSize(dib);
    // A missing header also ends here, since its colour count is 0. The count is widened before
    // the multiplication.
    if (count == 0 || dib.size() < table + static_cast<qsizetype>(count) * entry)
        return FALSE;
    const auto* p = reinterpret_cast<const unsigned char*>(dib.constData() + table);
    palette.resize(static_cast<qsizetype>(count));
    QRgb* colour = palette.data();
    // Entries are stored blue, green, red; the fourth byte behind an information header is skipped
    // by the step.
    for (UINT i = 0; i < count; ++i, p += entry)
        colour[i] = qRgb(p[2], p[1], p[0]);
    return TRUE;
}

BOOL LoadDibWithPalette(const CResourceModule& module, WORD nBitmapId, QByteArray& dib,
                        DibPalette& palette)
{
    dib.clear();
    palette.clear();
    auto found = module.Find(RT_BITMAP, nBitmapId);
    if (!found || !CreateDibPalette(found.value(), palette))
        return FALSE;
    // Moved out only after the palette is made, so that a failure leaves dib empty too.
    dib = std::move(found).value();
    return TRUE;
}

QImage DibToImage(const QByteArray& dib)
{
    if (!hasHeader(dib))
        return {};
    const qint64 pixels = FindDibBits(dib);
    // A DIB whose pixels are cut short is no picture: the image reader would leave the rows it
    // could not read as they were allocated, so each decoding would show other garbage there.
    if (pixels > dib.size() || dib.size() - pixels < imageSize(dib))
        return {};
    QByteArray file = fileHeader(kFileHeaderSize + dib.size(), kFileHeaderSize + pixels);
    file.append(dib);
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        return {};
    return image;
}

QImage DibToRgb32Image(const QByteArray& dib)
{
    // The skins' pictures are uncompressed 8-bit DIBs: their rows are looked up in the colour
    // table at once, without the detour through an image reader and an indexed image. An index
    // beyond the table is black, as in the indexed image's conversion; every other kind of DIB
    // goes that way.
    const UINT colours = GetDibColorCount(dib);
    const LONG width = GetDibWidth(dib);
    const LONG height = GetDibHeight(dib);
    // The smallest LONG is excluded because std::abs below could not represent its positive
    // counterpart. The limit of 256 colours keeps the loop that fills table inside its bounds.
    if (!isInfoHeader(dib) || bitCount(dib) != 8 || dword(dib, 16) != BI_RGB || colours == 0 ||
        colours > 256 || width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min())
        return DibToImage(dib).convertToFormat(QImage::Format_RGB32);
    const qsizetype rows = std::abs(height);
    const qsizetype stride = (static_cast<qsizetype>(width) + 3) & ~qsizetype{3};
    const qsizetype bits = FindDibBits(dib);
    // The colour table lies before bits, so passing this test also proves that its entries are
    // present.
    if (dib.size() - bits < stride * rows)
        return DibToImage(dib).convertToFormat(QImage::Format_RGB32);
    // Full size whatever the colour count, so that every possible pixel byte is a valid subscript.
    QRgb table[256];
    std::fill(std::begin(table), std::end(table), qRgb(0, 0, 0));
    const auto* entry = reinterpret_cast<const unsigned char*>(dib.constData() + headerSize(dib));
    for (UINT i = 0; i < colours; ++i, entry += 4)
        table[i] = qRgb(entry[2], entry[1], entry[0]);
    QImage image(static_cast<int>(width), static_cast<int>(rows), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto* pixels = reinterpret_cast<const unsigned char*>(dib.constData() + bits);
    // For three rows, y = 0 reads stored row 2 when the height is 3 and stored row 0 when it is
    // -3.
    for (qsizetype y = 0; y < rows; ++y) {
        // A positive height stores the bottom row first.
        const unsigned char* source = pixels + (height > 0 ? rows - 1 - y : y) * stride;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        // Four at a time: the pictures are decoded at every start.
        LONG x = 0;
        for (; x + 4 <= width; x += 4) {
            target[x] = table[source[x]];
            target[x + 1] = table[source[x + 1]];
            target[x + 2] = table[source[x + 2]];
            target[x + 3] = table[source[x + 3]];
        }
        // Takes the up to three pixels left over: at width 10 the loop above stops at x = 8.
        for (; x < width; ++x)
            target[x] = table[source[x]];
    }
    return image;
}

BOOL DrawDibRect(const QByteArray& dib, const QRect* pSrc, QPainter& dc, const QRect* pDst,
                 BOOL bStretch)
{
    if (dib.isEmpty())
        return TRUE;
    const QImage image = DibToImage(dib);
    if (image.isNull())
        return FALSE;
    // The image's rows are already top first, so a source given from the top needs no turning.
    const QRect src = pSrc ? *pSrc : image.rect();
    QRect dst = pDst ? *pDst : image.rect();
    // Keeps the top left corner and replaces only the size, so that drawImage does not scale.
    if (!bStretch)
        dst.setSize(src.size());
    dc.drawImage(dst, image, src);
    return TRUE;
}

QPixmap DibToBitmap(const QByteArray& dib)
{
    // The palette serves only as a test here; the colours of the pixmap come from DibToImage.
    DibPalette palette;
    if (!CreateDibPalette(dib, palette))
        return {};
    return QPixmap::fromImage(DibToImage(dib));
}

QPixmap LoadDibBitmap(const CResourceModule& module, WORD nBitmapId)
{
    auto dib = module.Find(RT_BITMAP, nBitmapId);
    return dib ? DibToBitmap(dib.value()) : QPixmap();
}

BOOL WriteDibFile(QByteArray& dib, QIODevice& file)
{
    if (!isInfoHeader(dib))
        return FALSE;
    const qint64 image = imageSize(dib);
    const qint64 pixels = FindDibBits(dib);
    // All checks come before the header is changed or anything is written. The last one keeps
    // header, table and pixels within 0x7FFFFFFF bytes, so the file size, 14 more, still fits its
    // 32-bit field.
    if (image <= 0 || pixels + image > dib.size() || image > 0x7FFFFFFF - pixels)
        return FALSE;
    const DWORD compression = dword(dib, 16);
    if (compression != BI_RLE8 && compression != BI_RLE4)
        putDword(dib, 20, static_cast<DWORD>(image));
    const QByteArray header =
        fileHeader(kFileHeaderSize + pixels + image, kFileHeaderSize + pixels);
    if (file.write(header) != header.size())
        return FALSE;
    // Bytes after the computed image are left out. If this write falls short, the file header is
    // already in the file, so after FALSE the caller may hold a partial file.
    return file.write(dib.constData(), pixels + image) == pixels + image ? TRUE : FALSE;
}
