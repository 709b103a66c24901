// Fax files for the tests: writes small multi-page fax TIFFs through the imaging layer's writer
// (1728 pels wide, fine, G4), and reads fax files back, either as libtiff stores them (tags) or
// as pages (black rows). Used by the imaging, fax-utility, dsp, media and far-end tests.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

// Writes `pages` pages of `rows` rows each; page n carries n + 1 black bars so pages differ.
bool writeFaxTiff(const std::string& path, int pages, int rows = 120);

// Writes white 1-bit G4 pages of the given sizes straight through libtiff, with no check of the
// size: for files larger than a fax page can be.
bool writeWhiteTiff(const std::string& path, const std::vector<std::pair<int, int>>& widthAndLines);

// The number of pages in a fax file; -1 when it cannot be opened.
int tiffPageCount(const std::string& path);

// The number of rows with a black pel, one count a page; empty when the file cannot be read.
std::vector<int> blackRowsPerPage(const std::string& path);

// What libtiff finds in each page's tags.
struct TiffPage
{
    uint32_t width = 0, length = 0;
    float xres = 0, yres = 0;
    uint16_t compression = 0;
};
std::vector<TiffPage> readTiffPages(const QString& path);

} // namespace kx::test
