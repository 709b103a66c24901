/*
 * Writes black and white fax pages with libtiff and counts the pages of a TIFF, so that tests can
 * compare what went out with what came in.
 */
#include "tests/platform/dsp/FaxPages.h"

#include <tiffio.h>
#include <vector>

namespace kx::test {

bool writeFaxTiff(const std::string& path, int pages, int rows)
{
    constexpr int kWidth = 1728;
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    std::vector<unsigned char> line(kWidth / 8);
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        // TIFFWriteDirectory finishes a page and starts an empty one, so the tags are set anew for
        // each page.
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
        for (int row = 0; row < rows && ok; ++row) {
            std::fill(line.begin(), line.end(), 0);
            // Counted from 0, page 1 gets black bars in rows 10 to 19 and 30 to 39: row 30 gives
            // 30 / 10 = 3, odd, and 30 / 20 = 1, not above 1. Row 50 gives 50 / 20 = 2 and stays
            // white.
            if ((row / 10) % 2 == 1 && row / 20 <= page)
                std::fill(line.begin() + 20, line.begin() + 60, 0xFF);
            ok = TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(row), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    // A failed write ends both loops early, and the file is closed all the same.
    TIFFClose(tiff);
    return ok;
}

int tiffPageCount(const std::string& path)
{
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return -1;
    const int pages = TIFFNumberOfDirectories(tiff);
    TIFFClose(tiff);
    return pages;
}

} // namespace kx::test
