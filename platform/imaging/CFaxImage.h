// CFaxImage: fax pages as QImages.
//
// A page in memory is a QImage whose dots-per-metre carry its resolution: 204 pels an inch
// across and 98 (normal) or 196 (fine) lines an inch down. Pages are 1728 pels wide. This unit
// makes blank pages, tells a page's resolution, and packs any image into the 1-bit rows of a fax
// page (1 = black, first pel in the high bit), thresholding grey at the middle. The fax viewer
// turns pages (the canvas turned with them), doubles the lines of a normal-resolution page for
// showing and halves them again for saving, and exports pages as device-independent bitmaps.
#pragma once

#include <QImage>
#include <vector>

namespace kx {

enum class FaxResolution
{
    Normal, // 204 x 98 dpi
    Fine,   // 204 x 196 dpi
};

class CFaxImage
{
public:
    static constexpr int kWidth = 1728;
    static constexpr int kDpiX = 204;

    // The page widths a fax terminal sends: A4, B4 and A3 at 204 pels an inch. (These two are
    // defined here: what only checks a page's shape links no picture library for them.)
    static constexpr bool IsFaxWidth(int width)
    {
        return width == kWidth || width == 2048 || width == 2432;
    }
    static constexpr int LinesPerInch(FaxResolution resolution)
    {
        return resolution == FaxResolution::Normal ? 98 : 196;
    }
    // A white page of the given resolution and number of lines.
    static QImage Blank(FaxResolution resolution, int lines);
    static void SetResolution(QImage& image, int dpiX, int dpiY);
    static int DpiX(const QImage& image);
    static int DpiY(const QImage& image);
    // The image as packed 1-bit rows, (width + 7) / 8 bytes a row.
    static std::vector<unsigned char> PackRows(const QImage& image);
    // A fax page of the image (any format, 1728 pels wide): thresholded, or for photographs
    // dithered, to one bit, with the given resolution.
    static QImage ToPage(const QImage& image, FaxResolution resolution, bool dither);

    // The 1-bit page turned clockwise by 90, 180 or 270 degrees (-90 and the like turn it
    // anticlockwise): width and height change places for a quarter turn. The resolution fields
    // stay as they were, as the page's own resolution describes the file's orientation.
    static QImage Rotate(const QImage& page, int degrees);
    // Every line of the 1-bit page twice; the resolution fields stay.
    static QImage DoubleLines(const QImage& page);
    // Each pair of lines of the 1-bit page as one line, black where either line is black, so
    // thin marks survive; the resolution fields stay. An odd last line stands alone.
    static QImage HalveLines(const QImage& page);
    // The 1-bit page reduced to size in shades of grey, each pixel the share of white in the
    // area of the page it covers, as a smooth scaling shows it; a size not smaller than the page
    // in both directions, or a page that is not 1-bit, is scaled smoothly by Qt. Counting the
    // black pels of each area costs far less than turning the whole page into grey first.
    static QImage ScaledToGrey(const QImage& page, QSize size);
    // The page as a 1-bit device-independent bitmap (information header, two colours, rows
    // bottom-up and padded to four bytes, resolution in pels a metre); empty for a null image.
    static QByteArray ToDib(const QImage& page);
};

} // namespace kx
