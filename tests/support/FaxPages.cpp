#include "tests/support/FaxPages.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QFile>
#include <algorithm>
#include <tiffio.h>

namespace kx::test {

namespace {

QString toPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

bool writeFaxTiff(const std::string& path, int pages, int rows)
{
    std::vector<QImage> images;
    for (int page = 0; page < pages; ++page) {
        QImage image = CFaxImage::Blank(FaxResolution::Fine, rows);
        for (int row = 0; row < rows; ++row) {
            // Bit 1 is black in a blank page: bytes 20 to 59 of every odd group of ten rows.
            if ((row / 10) % 2 == 1 && row / 20 <= page)
                std::fill(image.scanLine(row) + 20, image.scanLine(row) + 60, 0xFF);
        }
        images.push_back(std::move(image));
    }
    return CFaxTiffWriter::Write(toPath(path), images, FaxCompression::G4).ok();
}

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
        std::vector<unsigned char> row((static_cast<std::size_t>(width) + 7) / 8, 0);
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

} // namespace kx::test
