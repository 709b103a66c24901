#include "tools/bench/LetterPages.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QImage>
#include <algorithm>
#include <vector>

bool WriteLetterPages(const QString& path, int pages, kx::FaxResolution resolution)
{
    // Rows of a fine page to one row of the page written.
    const int rows = resolution == kx::FaxResolution::Fine ? 1 : 2;
    std::vector<QImage> images;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int page = 0; page < pages; ++page) {
        QImage image = kx::CFaxImage::Blank(resolution, 2200 / rows);
        for (int line = 0; line < 60; ++line) {
            const int top = 150 + line * 32;
            if (next() % 9 == 0)
                continue; // a paragraph gap
            int x = 160;
            while (x < 1560) {
                const int word = 20 + int(next() % 120);
                for (int y = top / rows; y < (top + 18) / rows; ++y) {
                    uchar* row = image.scanLine(y);
                    for (int px = x; px < std::min(x + word, 1568); ++px)
                        row[px / 8] |= uchar(0x80 >> (px % 8));
                }
                x += word + 18;
            }
        }
        images.push_back(std::move(image));
    }
    return kx::CFaxTiffWriter::Write(path, images, kx::FaxCompression::G4).ok();
}

kx::FaxResolution LetterResolution(int rowsAnInch)
{
    return rowsAnInch == 98 ? kx::FaxResolution::Normal : kx::FaxResolution::Fine;
}

const char* LetterResolutionName(kx::FaxResolution resolution)
{
    return resolution == kx::FaxResolution::Fine ? "fine" : "standard";
}
