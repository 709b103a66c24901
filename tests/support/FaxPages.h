// Fax files for the tests and the benchmarks: writes small multi-page fax TIFFs and whole letters
// through the imaging layer's writer (1728 pels wide, G4), and reads fax files back, either as
// libtiff stores them (tags) or as pages (black rows). Used by the imaging, fax-utility, dsp, media
// and far-end tests.
#pragma once

#include "platform/imaging/CFaxImage.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

// Writes `pages` pages of `rows` rows each; page n carries n + 1 black bars so pages differ.
bool writeFaxTiff(const std::string& path, int pages, int rows = 120,
                  FaxResolution resolution = FaxResolution::Fine);

// Writes `pages` A4 pages that look like a typed letter to the coder (lines of word-sized blocks
// of varying width, with margins and paragraph gaps), the same for every run; at standard
// resolution the same letter with half the rows. What a fax of many pages is sent as.
bool writeLetterPages(const QString& path, int pages,
                      FaxResolution resolution = FaxResolution::Fine);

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

// A fine page of text lines, a diagonal and two bars (seed moves a bar), so that runs of every
// length and both codings occur; its last two lines stay white.
QImage textPage(int lines, int seed);

// How far two grey images of one size differ, in grey levels: on average and at the worst pixel.
struct GreyDifference
{
    double mean = 0;
    int worst = 0;
};
GreyDifference greyDifference(const QImage& a, const QImage& b);
// Writes the page to path as a one-strip G3 TIFF (1-D or 2-D, an EOL before every line, no fill
// bits, least significant bit first) and answers the strip's raw bytes, libtiff's T.4 coding of
// the page; empty when the file cannot be written.
QByteArray writeG3Tiff(const QImage& page, bool twoDimensional, const QString& path);

// Writes a one-page TIFF with libtiff as another program might: `page` gives its size,
// resolution (dots an inch) and compression, with `bits` a sample and `samples` a pel; the page
// carries diagonal stripes. For files the project's own writer would never make.
bool writeTiffPage(const std::string& path, const TiffPage& page, int bits = 1, int samples = 1);

// Writes a fax TIFF whose file ends right after its directory: the page's strip is missing.
bool writeTiffCutAfterDirectory(const std::string& path);

// Whether two fax files hold the same pages, pel for pel, at the same sizes.
bool samePages(const std::string& a, const std::string& b);

} // namespace kx::test
