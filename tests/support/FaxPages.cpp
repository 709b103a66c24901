/*
 * Makes fax pages of known content, writes them to TIFF files and reads files back so that tests
 * can compare them. Pages held as QImage go through CFaxTiffWriter and CFaxTiffReader; the
 * functions that need odd sizes, chosen tags or the raw coded bytes call libtiff directly, and one
 * lays out its file byte by byte. The calls share no state: a path is the link between a writer
 * and a reader. A file that cannot be opened shows in the return value, as false, -1 or an empty
 * container.
 */
#include "tests/support/FaxPages.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <tiffio.h>

namespace kx::test {

namespace {

// Takes the bytes as a file name in the local encoding, so that a path handed unchanged to libtiff
// and one converted here for Qt name the same file.
QString toPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

// Gives each page one more black bar than the page before, so that pages can be told apart by
// counting rows with ink. Page 0 has rows 10 to 19 (10 rows), page 1 also rows 30 to 39 (20 rows),
// and page n has 10 * (n + 1), provided rows is at least 20 * (n + 1).
bool writeFaxTiff(const std::string& path, int pages, int rows, FaxResolution resolution)
{
    std::vector<QImage> images;
    for (int page = 0; page < pages; ++page) {
        QImage image = CFaxImage::Blank(resolution, rows);
        for (int row = 0; row < rows; ++row) {
            // Bit 1 is black in a blank page: bytes 20 to 59 of every odd group of ten rows.
            if ((row / 10) % 2 == 1 && row / 20 <= page)
                std::fill(image.scanLine(row) + 20, image.scanLine(row) + 60, 0xFF);
        }
        images.push_back(std::move(image));
    }
    return CFaxTiffWriter::Write(toPath(path), images, FaxCompression::G4).ok();
}

// Draws blocks of ink laid out like the words of a letter. Positions are reckoned in fine rows and
// divided by the row factor, and the random draws do not depend on the resolution, so the same
// words appear at either height: 2200 rows for Fine, 1100 otherwise.
bool writeLetterPages(const QString& path, int pages, FaxResolution resolution)
{
    // Rows of a fine page to one row of the page written.
    const int rows = resolution == FaxResolution::Fine ? 1 : 2;
    std::vector<QImage> images;
    // The fixed seed makes every run produce the same pages; it carries on from page to page, so
    // that the pages of one file differ.
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int page = 0; page < pages; ++page) {
        QImage image = CFaxImage::Blank(resolution, 2200 / rows);
        for (int line = 0; line < 60; ++line) {
            // The last line begins at 150 + 59 * 32 = 2038 and ends before row 2056, inside the
            // 2200 rows. At half height the first line covers rows 75 to 83.
            const int top = 150 + line * 32;
            if (next() % 9 == 0)
                continue; // a paragraph gap
            int x = 160;
            while (x < 1560) {
                const int word = 20 + int(next() % 120);
                for (int y = top / rows; y < (top + 18) / rows; ++y) {
                    // The leftmost pixel is the highest bit of its byte: pixel 163 is byte 20,
                    // mask 0x80 >> 3 = 0x10.
                    uchar* row = image.scanLine(y);
                    for (int px = x; px < std::min(x + word, 1568); ++px)
                        row[px / 8] |= uchar(0x80 >> (px % 8));
                }
                x += word + 18;
            }
        }
        images.push_back(std::move(image));
    }
    return CFaxTiffWriter::Write(path, images, FaxCompression::G4).ok();
}

// Writes one all-white page for each pair of width and line count, each as a single strip. With
// min-is-white, zero bits are white, so one zeroed row serves for all lines.
bool writeWhiteTiff(const std::string& path, const std::vector<std::pair<int, int>>& widthAndLines)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (const auto& [width, lines] : widthAndLines) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(lines));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(lines));
        // Rounded up to whole bytes: a width of 1728 takes 216 bytes, 1729 takes 217.
        std::vector<unsigned char> row((static_cast<std::size_t>(width) + 7) / 8, 0);
        // Once a write has failed, ok keeps later rows and directories from being written, but the
        // loop still reaches TIFFClose.
        for (int y = 0; ok && y < lines; ++y)
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
        ok = ok && TIFFWriteDirectory(tif) == 1;
    }
    TIFFClose(tif);
    return ok;
}

int tiffPageCount(const std::string& path)
{
    auto reader = CFaxTiffReader::Open(toPath(path));
    return reader ? reader.value()->PageCount() : -1;
}

// Counts the rows of each page that hold at least one black pixel. A single unreadable page
// empties the whole result, so a caller never gets counts for only some of the pages.
std::vector<int> blackRowsPerPage(const std::string& path)
{
    std::vector<int> counts;
    auto reader = CFaxTiffReader::Open(toPath(path));
    if (!reader)
        return counts;
    for (int n = 0; n < reader.value()->PageCount(); ++n) {
        auto page = reader.value()->ReadPage(n);
        if (!page)
            return {};
        const std::vector<unsigned char> rows = CFaxImage::PackRows(page.value());
        // Must match the row length of PackRows, since the loop below steps through its bytes by
        // this amount.
        const std::size_t rowBytes = (static_cast<std::size_t>(page.value().width()) + 7) / 8;
        int black = 0;
        for (std::size_t offset = 0; offset < rows.size(); offset += rowBytes) {
            const auto row = rows.begin() + static_cast<std::ptrdiff_t>(offset);
            if (std::any_of(row, row + static_cast<std::ptrdiff_t>(rowBytes),
                            [](unsigned char b) { return b != 0; }))
                ++black;
        }
        counts.push_back(black);
    }
    return counts;
}

std::vector<TiffPage> readTiffPages(const QString& path)
{
    std::vector<TiffPage> pages;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (tif == nullptr)
        return pages;
    // TIFFOpen has already loaded the first directory, so it is read before TIFFReadDirectory
    // moves to the next. A tag that is absent leaves its field as TiffPage constructed it.
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.length);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xres);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &p.yres);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        pages.push_back(p);
    } while (TIFFReadDirectory(tif) == 1);
    TIFFClose(tif);
    return pages;
}

// Writes a single page with the size, resolution and compression of the description and the given
// sample layout. Three samples mean RGB; any other number is written as min-is-white.
bool writeTiffPage(const std::string& path, const TiffPage& page, int bits, int samples)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.length);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, page.compression);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, page.xres);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, page.yres);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.length);
    // libtiff works this out from the width, bits and samples, so those tags must be set first.
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    bool good = rowBytes > 0;
    for (uint32_t y = 0; good && y < page.length; ++y) {
        // Three bytes in every sixteen are set, and the pattern moves one byte to the left every
        // eight rows: bytes 0, 1 and 2 in row 0, bytes 0, 1 and 15 in row 8.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = ((i + y / 8) % 16) < 3 ? 0xFF : 0x00;
        good = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    good = good && TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    return good;
}

// Writes a file whose directory is complete but whose image data is missing, so that its tags can
// be read and its pixels cannot.
bool writeTiffCutAfterDirectory(const std::string& path)
{
    // Little-endian header, then one directory of 11 entries, its two resolutions, and no strip.
    QByteArray bytes("II*\0", 4);
    auto put16 = [&bytes](uint16_t v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&put16](uint32_t v) {
        put16(static_cast<uint16_t>(v & 0xFFFF));
        put16(static_cast<uint16_t>(v >> 16));
    };
    constexpr uint16_t kEntries = 11;
    constexpr uint32_t kDirectory = 8;
    // 8 + 2 + 11 * 12 + 4 = 146, and the two resolutions of 8 bytes each bring the strip offset to
    // 162, which is the file's length. A changed number of entries must be changed in kEntries
    // too, or these offsets go wrong.
    constexpr uint32_t kRationals = kDirectory + 2 + kEntries * 12 + 4;
    constexpr uint32_t kStrip = kRationals + 16; // where the strip should begin: the file's end
    put32(kDirectory);
    put16(kEntries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        put16(tag);
        put16(type);
        put32(1);
        // A 16-bit value fills the first half of the four-byte field and is padded to keep the
        // entry at 12 bytes. For type 5, a rational, the field holds the offset of the number
        // pair.
        if (type == 3) {
            put16(static_cast<uint16_t>(value));
            put16(0);
        } else {
            put32(value);
        }
    };
    // TIFF wants the entries in ascending order of tag.
    entry(TIFFTAG_IMAGEWIDTH, 4, 1728);
    entry(TIFFTAG_IMAGELENGTH, 4, 200);
    entry(TIFFTAG_BITSPERSAMPLE, 3, 1);
    entry(TIFFTAG_COMPRESSION, 3, COMPRESSION_CCITTFAX4);
    entry(TIFFTAG_PHOTOMETRIC, 3, PHOTOMETRIC_MINISWHITE);
    entry(TIFFTAG_STRIPOFFSETS, 4, kStrip);
    entry(TIFFTAG_SAMPLESPERPIXEL, 3, 1);
    entry(TIFFTAG_ROWSPERSTRIP, 4, 200);
    entry(TIFFTAG_STRIPBYTECOUNTS, 4, 4000);
    entry(TIFFTAG_XRESOLUTION, 5, kRationals);
    entry(TIFFTAG_YRESOLUTION, 5, kRationals + 8);
    put32(0); // no next directory
    put32(204);
    put32(1);
    put32(196);
    put32(1);
    QFile file(toPath(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Compares decoded pixels, so files that differ only in compression can still match. A file or
// page that cannot be read counts as different.
bool samePages(const std::string& a, const std::string& b)
{
    auto first = CFaxTiffReader::Open(toPath(a));
    auto second = CFaxTiffReader::Open(toPath(b));
    if (!first || !second || first.value()->PageCount() != second.value()->PageCount())
        return false;
    for (int n = 0; n < first.value()->PageCount(); ++n) {
        auto one = first.value()->ReadPage(n);
        auto other = second.value()->ReadPage(n);
        // The sizes are compared as well because equal bytes do not prove equal shape: 16 by 2 and
        // 8 by 4 pixels both pack into 4 bytes.
        if (!one || !other || one.value().size() != other.value().size() ||
            CFaxImage::PackRows(one.value()) != CFaxImage::PackRows(other.value()))
            return false;
    }
    return true;
}

// Draws a fine page of text lines, a diagonal, a bar and a rule across the middle. The seed
// appears in the text and moves the bar: seed 3 puts it at rows 60 to 79. Drawing text needs a
// running QGuiApplication.
QImage textPage(int lines, int seed)
{
    QImage page = CFaxImage::Blank(FaxResolution::Fine, lines);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    for (int y = 60; y + 40 < lines; y += 90)
        painter.drawText(40, y,
                         QStringLiteral("Page %1, line %2: the quick brown fox").arg(seed).arg(y));
    painter.drawLine(0, 0, 1727, lines - 3);
    painter.fillRect(1200, 30 + seed * 10, 500, 20, Qt::black);
    painter.fillRect(0, lines / 2, 1728, 3, Qt::black);
    return page;
}

// Codes the page as Group 3 in one strip and returns that strip's coded bytes, not the pixels. The
// fill order puts the first code bit in the lowest bit of each byte, and the raw read leaves it
// so.
QByteArray writeG3Tiff(const QImage& page, bool twoDimensional, const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tif == nullptr)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    // The tag belongs to the Group 3 codec, so the compression has to be set before it.
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, twoDimensional ? GROUP3OPT_2DENCODING : 0);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height());
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    const std::vector<unsigned char> rows = CFaxImage::PackRows(page);
    // 216 is 1728 / 8, so the page must be 1728 pixels wide.
    for (int y = 0; y < page.height(); ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(rows.data()) + y * 216, y, 0);
    // Closing writes out the strip and directory, which the second open needs.
    TIFFClose(tif);
    tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (tif == nullptr)
        return {};
    QByteArray raw(static_cast<qsizetype>(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, raw.data(), raw.size());
    TIFFClose(tif);
    return raw;
}

// Compares grey levels pixel by pixel over the area of a, so b must be at least as large.
// Differences of 0 and 255 in a two-pixel image give a worst of 255 and a mean of 255 / 2.
GreyDifference greyDifference(const QImage& a, const QImage& b)
{
    GreyDifference difference;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            total += d;
            difference.worst = std::max(difference.worst, d);
        }
    }
    // The lower bound of 1 avoids dividing zero by zero for an empty image.
    difference.mean = total / std::max(1, a.width() * a.height());
    return difference;
}

} // namespace kx::test
