/*
 * Opens a fax TIFF and serves its pages by number, either checked row by row or handed out as
 * undecoded strips. Both ways start in ReadHeader, which makes the wanted page libtiff's current
 * directory and refuses unfit sizes and depths. The steps after it read tags and data from that
 * current directory, so no other page may be selected in between. Dpi gives 0 for a page without a
 * resolution, and the page methods then put in the normal fax values.
 */
#include "platform/imaging/CFaxTiffReader.h"

#include "platform/imaging/CFaxImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

namespace {

// The routine libtiff's fax decoders draw a decoded row's runs with (TIFFTAG_FAXFILLFUNC; the
// type is not in libtiff's public headers): the row's buffer, its runs from first to last and
// the row's width.
using FaxFillRuns = void (*)(unsigned char*, uint32_t*, uint32_t*, uint32_t);

int Dpi(float value, uint16_t unit)
{
    // Covers an absent tag too: ReadHeader starts both resolutions at 0, and libtiff leaves them
    // so.
    if (value <= 0)
        return 0;
    // Rounded, not cut off: 77 lines a centimetre are 195.58 an inch and give 196, while 80 pels
    // give 203.2 and so 203.
    return static_cast<int>(std::lround(unit == RESUNIT_CENTIMETER ? value * 2.54f : value));
}

} // namespace

Result<std::unique_ptr<CFaxTiffReader>, ImagingError> CFaxTiffReader::Open(const QString& path)
{
    std::unique_ptr<CFaxTiffReader> reader(new CFaxTiffReader(path));
    if (!reader->m_file)
        return fail(ImagingError::CannotOpen);
    // Counted once, by following the file's chain of directories; ReadHeader checks page numbers
    // against this count.
    reader->m_nPages = TIFFNumberOfDirectories(reader->m_file.get());
    return reader;
}

CFaxTiffReader::CFaxTiffReader(const QString& path) : m_file(path) {}

int CFaxTiffReader::CountPages(const QString& path)
{
    auto reader = Open(path);
    return reader ? reader.value()->PageCount() : 0;
}

QString CFaxTiffReader::DocumentName()
{
    TIFF* tif = m_file.get();
    char* name = nullptr;
    // Moves the handle to the first page, which is harmless to the page methods, as each selects
    // its own page again. The name stays libtiff's memory, so only the QString made from it is
    // returned.
    if (TIFFSetDirectory(tif, 0) != 1 || TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &name) != 1 ||
        name == nullptr)
        return {};
    return QString::fromUtf8(name);
}

Result<CFaxTiffReader::PageHeader, ImagingError> CFaxTiffReader::ReadHeader(int page)
{
    TIFF* tif = m_file.get();
    // The range is tested before the cast, since a negative number would turn into a large
    // directory index.
    if (page < 0 || page >= m_nPages || TIFFSetDirectory(tif, static_cast<tdir_t>(page)) != 1)
        return fail(ImagingError::NoSuchPage);

    PageHeader header;
    uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    // TIFFGetField leaves its variable alone when the tag is absent: a missing width or length
    // stays 0 and is refused below, and a missing photometric stays min-is-white.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &header.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &header.lines);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &header.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    if (bits != 1 || samples != 1 || header.width == 0 || header.lines == 0)
        return fail(ImagingError::UnsupportedPage);
    // The later casts to int and the buffer sizes rely on these limits.
    if (header.width > static_cast<uint32_t>(kMaxPageWidth) ||
        header.lines > static_cast<uint32_t>(kMaxPageLines))
        return fail(ImagingError::PageTooLarge);
    header.dpiX = Dpi(xres, unit);
    header.dpiY = Dpi(yres, unit);
    return header;
}

std::optional<CFaxTiffReader::CodedPage> CFaxTiffReader::ReadCodedPage(int page)
{
    auto header = ReadHeader(page);
    if (!header)
        return std::nullopt;
    TIFF* tif = m_file.get();
    CodedPage coded;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &coded.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &coded.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &coded.rowsPerStrip);
    // The option tags belong to the fax codecs, so they are asked for only once the compression is
    // known to be G3 or G4.
    if (coded.compression == COMPRESSION_CCITTFAX3) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &coded.options);
        if (coded.options & GROUP3OPT_UNCOMPRESSED)
            return std::nullopt;
    } else if (coded.compression == COMPRESSION_CCITTFAX4) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP4OPTIONS, &coded.options);
        if (coded.options & GROUP4OPT_UNCOMPRESSED)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const PageHeader& h = header.value();
    // The writer's SetPageTags marks every page min-is-white and top-left, so strips coded
    // otherwise would come out inverted or turned once copied.
    if (h.photometric != PHOTOMETRIC_MINISWHITE || orientation != ORIENTATION_TOPLEFT ||
        TIFFIsTiled(tif) || !CFaxImage::IsFaxWidth(static_cast<int>(h.width)) ||
        (coded.fillOrder != FILLORDER_MSB2LSB && coded.fillOrder != FILLORDER_LSB2MSB))
        return std::nullopt;
    coded.width = h.width;
    coded.lines = h.lines;
    coded.dpiX = h.dpiX > 0 ? h.dpiX : CFaxImage::kDpiX;
    coded.dpiY = h.dpiY > 0 ? h.dpiY : CFaxImage::LinesPerInch(FaxResolution::Normal);
    // Without the tag libtiff gives the largest 32-bit number, meaning one strip for the whole
    // page. Cutting it to the page's length also keeps the sum below from overflowing.
    coded.rowsPerStrip = std::min(coded.rowsPerStrip, h.lines);
    const uint32_t stripCount = TIFFNumberOfStrips(tif);
    // The strips must match the page's length: 2200 lines at 500 a strip need (2200 + 499) / 500 =
    // 5. Zero is tested first because it would be the divisor.
    if (coded.rowsPerStrip == 0 ||
        stripCount != (h.lines + coded.rowsPerStrip - 1) / coded.rowsPerStrip)
        return std::nullopt;
    // No coding of a page takes a byte a pel and its lines' ends: a strip claiming more is
    // damaged, and decoded instead, which says so.
    const tmsize_t mostBytes = static_cast<tmsize_t>(h.width + 4) * h.lines;
    for (uint32_t strip = 0; strip < stripCount; ++strip) {
        // The size comes from the file, so it is bounded before a buffer is allocated for it: a
        // page of 1728 by 2200 allows 1732 * 2200 = 3810400 bytes.
        const tmsize_t size = TIFFRawStripSize(tif, strip);
        if (size <= 0 || size > mostBytes)
            return std::nullopt;
        QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
        // Raw strips keep the file's bit order, which is why fillOrder travels with them.
        if (TIFFReadRawStrip(tif, strip, bytes.data(), size) != size)
            return std::nullopt;
        coded.strips.push_back(std::move(bytes));
    }
    return coded;
}

bool CFaxTiffReader::DecodeRows(const PageHeader& header, unsigned char* first, qsizetype stride)
{
    TIFF* tif = m_file.get();
    for (uint32_t y = 0; y < header.lines; ++y) {
        // Rows are asked for in rising order from 0, as libtiff cannot jump about freely in
        // compressed data.
        if (TIFFReadScanline(tif, first + static_cast<qsizetype>(y) * stride, y, 0) != 1)
            return false;
    }
    return true;
}

Result<CFaxTiffReader::PageShape, ImagingError> CFaxTiffReader::CheckPage(int page)
{
    auto header = ReadHeader(page);
    if (!header)
        return fail(header.error());
    const PageHeader& h = header.value();
    TIFF* tif = m_file.get();
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    // The limit ReadPage gets from QImage, whose 1-bit rows are padded to 32 bits: 1728 pels make
    // 54 words, or 216 bytes.
    if (rowBytes <= 0 || rowBytes > static_cast<tmsize_t>((h.width + 31) / 32 * 4))
        return fail(ImagingError::UnsupportedPage);
    // A fax coding's rows are decoded to their runs and checked, and their pels not drawn: one
    // row's buffer serves every row.
    uint16_t compression = COMPRESSION_NONE;
    // Stays null for other codings, which shows after decoding that there is no function to put
    // back.
    FaxFillRuns drawPels = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
        compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4) {
        const FaxFillRuns keepNoPels = [](unsigned char*, uint32_t*, uint32_t*, uint32_t) {};
        if (TIFFGetField(tif, TIFFTAG_FAXFILLFUNC, &drawPels) != 1 ||
            TIFFSetField(tif, TIFFTAG_FAXFILLFUNC, keepNoPels) != 1)
            return fail(ImagingError::UnsupportedPage);
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    const bool decoded = DecodeRows(h, row.data(), 0);
    // The page read next from this directory is drawn again.
    if (drawPels != nullptr)
        TIFFSetField(tif, TIFFTAG_FAXFILLFUNC, drawPels);
    // Tested only after the drawing function is back, so a damaged page does not leave the
    // directory without one.
    if (!decoded)
        return fail(ImagingError::DamagedPage);
    return PageShape{static_cast<int>(h.width), static_cast<int>(h.lines),
                     h.dpiX > 0 ? h.dpiX : CFaxImage::kDpiX,
                     h.dpiY > 0 ? h.dpiY : CFaxImage::LinesPerInch(FaxResolution::Normal)};
}

} // namespace kx
