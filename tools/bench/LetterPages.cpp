#include "tools/bench/LetterPages.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QImage>
#include <algorithm>
#include <vector>

bool WriteLetterPages(const QString& path, int pages)
{
    std::vector<QImage> images;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int page = 0; page < pages; ++page) {
        QImage image = kx::CFaxImage::Blank(kx::FaxResolution::Fine, 2200);
        for (int line = 0; line < 60; ++line) {
            const int top = 150 + line * 32;
            if (next() % 9 == 0)
                continue; // a paragraph gap
            int x = 160;
            while (x < 1560) {
                const int word = 20 + int(next() % 120);
                for (int y = top; y < top + 18; ++y) {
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
