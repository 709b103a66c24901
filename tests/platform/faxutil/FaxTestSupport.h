// Helpers of the fax-utility tests: a private runtime directory for the whole test program (the
// fax printer's window and spool live there), documents made by the tests, and libtiff's view of
// a fax file.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace kxtest {

// Points XDG_RUNTIME_DIR at a fresh directory, once for the test program; answers it.
QString UseRuntimeDirectory();

// A PDF of the given number of Letter pages, each with its number in large type.
void WritePdf(const QString& path, int pages);
void WriteFile(const QString& path, const QByteArray& data);

struct TiffPage
{
    uint32_t width = 0, length = 0;
    float xres = 0, yres = 0;
    uint16_t compression = 0;
};
std::vector<TiffPage> ReadTiffPages(const QString& path);

// Number of black pels in a rectangle of a 1-bit page.
int BlackPels(const QString& tiffPath, int page, int x, int y, int w, int h);

} // namespace kxtest
