// Fax pages through libtiff: what the writer stores, what the reader gives back, and how both
// behave with damaged files and failed writes.
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "tests/support/FaxPages.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <tiffio.h>

using namespace kx;

namespace {

// A page with a different pattern per page number, so that pages cannot be mixed up.
QImage Page(FaxResolution resolution, int number)
{
    QImage page = CFaxImage::Blank(resolution, resolution == FaxResolution::Fine ? 2200 : 1100);
    QPainter painter(&page);
    painter.fillRect(100 + number * 50, 100, 300, 200, Qt::black);
    painter.drawLine(0, 0, 1727, page.height() - 1);
    return page;
}

// A white 1-bit page of any size: pel value 1 is black.
QImage MonoPage(int width, int height)
{
    QImage page(width, height, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    return page;
}

// Makes the byte count of the first page's (only) strip run far past the end of the file, as in
// a file cut off inside that page's data. The writer's files are little-endian ("II").
bool StretchFirstStrip(QByteArray& tiff)
{
    auto u16 = [&](qsizetype at) {
        return static_cast<quint16>(static_cast<quint8>(tiff[at]) |
                                    static_cast<quint8>(tiff[at + 1]) << 8);
    };
    auto u32 = [&](qsizetype at) {
        return static_cast<quint32>(u16(at)) | static_cast<quint32>(u16(at + 2)) << 16;
    };
    if (tiff.size() < 8 || !tiff.startsWith("II"))
        return false;
    const qsizetype ifd = u32(4);
    if (ifd + 2 > tiff.size())
        return false;
    const int entries = u16(ifd);
    for (int n = 0; n < entries; ++n) {
        const qsizetype entry = ifd + 2 + 12 * n;
        if (entry + 12 > tiff.size())
            return false;
        constexpr quint16 kStripByteCounts = 279;
        constexpr quint16 kLong = 4;
        if (u16(entry) == kStripByteCounts && u16(entry + 2) == kLong && u32(entry + 4) == 1) {
            const quint32 stretched = u32(entry + 8) + 1000000;
            for (int i = 0; i < 4; ++i)
                tiff[entry + 8 + i] = static_cast<char>(stretched >> (8 * i));
            return true;
        }
    }
    return false;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FaxTiff, PagesRoundTripWithSizeResolutionAndCompression)
{
    struct Case
    {
        FaxResolution resolution;
        FaxCompression compression;
        uint16_t tiffCompression;
        float yres;
    };
    for (Case c : {Case{FaxResolution::Fine, FaxCompression::G3, COMPRESSION_CCITTFAX3, 196},
                   Case{FaxResolution::Normal, FaxCompression::G4, COMPRESSION_CCITTFAX4, 98}}) {
        SCOPED_TRACE(c.yres);
        QTemporaryDir dir;
        QString path = dir.filePath("fax.tif");
        std::vector<QImage> pages = {Page(c.resolution, 0), Page(c.resolution, 1),
                                     Page(c.resolution, 2)};
        ASSERT_TRUE(CFaxTiffWriter::Write(path, pages, c.compression, "Letter").ok());

        std::vector<test::TiffPage> tags = test::readTiffPages(path);
        ASSERT_EQ(tags.size(), 3u);
        for (const test::TiffPage& t : tags) {
            EXPECT_EQ(t.width, 1728u);
            EXPECT_EQ(t.length, static_cast<uint32_t>(pages[0].height()));
            EXPECT_EQ(t.xres, 204);
            EXPECT_EQ(t.yres, c.yres);
            EXPECT_EQ(t.compression, c.tiffCompression);
        }

        auto reader = CFaxTiffReader::Open(path);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.value()->PageCount(), 3);
        EXPECT_EQ(reader.value()->DocumentName(), "Letter");
        for (int i = 0; i < 3; ++i) {
            auto page = reader.value()->ReadPage(i);
            ASSERT_TRUE(page.ok());
            EXPECT_EQ(CFaxImage::DpiY(page.value()), c.yres);
            EXPECT_EQ(CFaxImage::PackRows(page.value()), CFaxImage::PackRows(pages[i]));
        }
        EXPECT_EQ(reader.value()->ReadPage(3).error(), ImagingError::NoSuchPage);
        EXPECT_EQ(CFaxTiffReader::CountPages(path), 3);
    }
}

TEST(FaxTiff, PackRowsThresholdsAnyImage)
{
    QImage colour(16, 1, QImage::Format_RGB32);
    colour.fill(Qt::white);
    colour.setPixel(0, 0, qRgb(0, 0, 0));
    colour.setPixel(1, 0, qRgb(100, 100, 100));
    colour.setPixel(2, 0, qRgb(200, 200, 200));
    colour.setPixel(9, 0, qRgb(255, 0, 0)); // grey 87: black
    EXPECT_EQ(CFaxImage::PackRows(colour), (std::vector<unsigned char>{0xC0, 0x40}));

    QImage inverted(8, 1, QImage::Format_Mono); // bit 0 black
    inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    inverted.fill(1);
    inverted.setPixel(3, 0, 0);
    EXPECT_EQ(CFaxImage::PackRows(inverted), std::vector<unsigned char>{0x10});
}

// Every pel of a colour image is black exactly where its qGray is under 128, at every width (a
// last byte with one to seven pels, runs of white beside marks, a lone mark in a long white run)
// and for greys on either side of the middle, whatever format the image comes in.
TEST(FaxTiff, PackRowsOfAColourImageIsQGrayPelForPel)
{
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(127, 127, 127), qRgb(128, 128, 128),
                            qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),
                            qRgb(140, 120, 130), qRgb(120, 136, 128), qRgb(0, 0, 0)};
    std::vector<int> widths;
    for (int width = 1; width <= 40; ++width)
        widths.push_back(width);
    widths.insert(widths.end(), {63, 64, 65, 71, 127, 128, 136, 199, 1728});
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        for (int width : widths) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width);
            constexpr int kRows = 5;
            QImage image(width, kRows, QImage::Format_RGB32);
            image.fill(Qt::white);
            // The first row stays white; the others mix marks and white runs, or hold one mark
            // in the middle or at the end of a white row.
            for (int x = 0; x < width; ++x) {
                image.setPixel(x, 1, colours[x % std::size(colours)]);
                if (x % 11 < 3)
                    image.setPixel(x, 2, colours[(x * 5) % std::size(colours)]);
            }
            image.setPixel(width / 2, 3, qRgb(127, 127, 127));
            image.setPixel(width - 1, 4, qRgb(0, 0, 255));
            const QImage given = image.convertToFormat(format);
            const std::size_t rowBytes = (width + 7) / 8;
            std::vector<unsigned char> expected(rowBytes * kRows, 0);
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < width; ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        expected[y * rowBytes + x / 8] |=
                            static_cast<unsigned char>(0x80 >> (x % 8));
            EXPECT_EQ(CFaxImage::PackRows(given), expected);
        }
    }
}

TEST(FaxTiff, WiderPaperSizesKeepTheirWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.tif");
    const std::vector<int> widths = {2048, 2432};
    std::vector<QImage> pages;
    for (int width : widths) {
        QImage page(width, 50, QImage::Format_Mono);
        page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        page.fill(0);
        page.setPixel(width - 1, 49, 1);
        CFaxImage::SetResolution(page, CFaxImage::kDpiX, 196);
        pages.push_back(page);
    }
    ASSERT_TRUE(CFaxTiffWriter::Write(path, pages, FaxCompression::G4).ok());
    const std::vector<test::TiffPage> tags = test::readTiffPages(path);
    ASSERT_EQ(tags.size(), widths.size());
    auto reader = CFaxTiffReader::Open(path);
    ASSERT_TRUE(reader.ok());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        SCOPED_TRACE(widths[i]);
        EXPECT_EQ(tags[i].width, static_cast<uint32_t>(widths[i]));
        auto page = reader.value()->ReadPage(static_cast<int>(i));
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(qGray(page.value().pixel(widths[i] - 1, 49)), 0);
        EXPECT_EQ(qGray(page.value().pixel(widths[i] - 2, 49)), 255);
    }
}

TEST(FaxTiff, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    QString path = dir.filePath("fax.tif");
    ASSERT_TRUE(
        CFaxTiffWriter::Write(path, {Page(FaxResolution::Fine, 0)}, FaxCompression::G3).ok());
    QByteArray before = ReadAll(path);

    QImage narrow(1000, 100, QImage::Format_Mono);
    EXPECT_EQ(
        CFaxTiffWriter::Write(path, {Page(FaxResolution::Fine, 1), narrow}, FaxCompression::G3)
            .error(),
        ImagingError::BadPage);
    EXPECT_EQ(CFaxTiffWriter::Write(path, {}, FaxCompression::G3).error(), ImagingError::BadPage);
    EXPECT_EQ(CFaxTiffWriter::Write(dir.filePath("no/such/dir/fax.tif"),
                                    {Page(FaxResolution::Fine, 1)}, FaxCompression::G3)
                  .error(),
              ImagingError::CannotWrite);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"fax.tif"});
}

TEST(FaxTiff, DamagedFilesGiveErrors)
{
    QTemporaryDir dir;
    QString good = dir.filePath("good.tif");
    ASSERT_TRUE(CFaxTiffWriter::Write(good,
                                      {Page(FaxResolution::Fine, 0), Page(FaxResolution::Fine, 1)},
                                      FaxCompression::G3)
                    .ok());
    QByteArray data = ReadAll(good);

    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    EXPECT_EQ(CFaxTiffReader::Open(dir.filePath("missing.tif")).error(), ImagingError::CannotOpen);
    EXPECT_EQ(CFaxTiffReader::Open(write("text.tif", "not a tiff at all")).error(),
              ImagingError::CannotOpen);
    EXPECT_EQ(CFaxTiffReader::CountPages(dir.filePath("missing.tif")), 0);

    // A file cut off before its first directory is no fax file at all.
    EXPECT_EQ(CFaxTiffReader::Open(write("cut.tif", data.left(400))).error(),
              ImagingError::CannotOpen);

    // Page data cut off (the first page's directory says its data runs past the end of the
    // file): the page reads as damaged, never as half a page, and the next page still reads.
    QByteArray cutData = data;
    ASSERT_TRUE(StretchFirstStrip(cutData));
    auto reader = CFaxTiffReader::Open(write("cutdata.tif", cutData));
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader.value()->PageCount(), 2);
    EXPECT_EQ(reader.value()->ReadPage(0).error(), ImagingError::DamagedPage);
    EXPECT_TRUE(reader.value()->ReadPage(1).ok());

    // Garbage in the page data: each page reads as a whole page of its stored size or as
    // damaged, never as anything between.
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    TIFF* tif = TIFFOpen(good.toLocal8Bit().constData(), "r");
    ASSERT_NE(tif, nullptr);
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets), 1);
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts), 1);
    const qsizetype first = static_cast<qsizetype>(offsets[0]);
    const qsizetype end = first + static_cast<qsizetype>(counts[0]);
    TIFFClose(tif);
    QByteArray noisy = data;
    for (qsizetype i = first + 10; i < end; i += 7)
        noisy[i] = static_cast<char>(noisy[i] ^ 0x5A);
    auto noisyReader = CFaxTiffReader::Open(write("noisy.tif", noisy));
    ASSERT_TRUE(noisyReader.ok());
    ASSERT_EQ(noisyReader.value()->PageCount(), 2);
    for (int i = 0; i < noisyReader.value()->PageCount(); ++i) {
        SCOPED_TRACE(i);
        auto page = noisyReader.value()->ReadPage(i);
        if (page.ok())
            EXPECT_EQ(page.value().size(), QSize(1728, 2200));
        else
            EXPECT_EQ(page.error(), ImagingError::DamagedPage);
    }
}

TEST(FaxTiff, PagesLargerThanAnyFaxPageAreRefused)
{
    QTemporaryDir dir;
    struct Case
    {
        int width, lines;
        bool accepted;
    };
    const Case cases[] = {
        {CFaxTiffReader::kMaxPageWidth, CFaxTiffReader::kMaxPageLines, true},
        {CFaxTiffReader::kMaxPageWidth + 1, 16, false},
        {CFaxImage::kWidth, CFaxTiffReader::kMaxPageLines + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.lines));
        const QString path = dir.filePath("page.tif");
        ASSERT_TRUE(test::writeWhiteTiff(path.toStdString(), {{1728, 100}, {c.width, c.lines}}));
        auto reader = CFaxTiffReader::Open(path);
        ASSERT_TRUE(reader.ok());
        EXPECT_TRUE(reader.value()->ReadPage(0).ok());
        auto page = reader.value()->ReadPage(1);
        if (c.accepted) {
            ASSERT_TRUE(page.ok());
            EXPECT_EQ(page.value().size(), QSize(c.width, c.lines));
        } else {
            ASSERT_FALSE(page.ok());
            EXPECT_EQ(page.error(), ImagingError::PageTooLarge);
        }
    }
}

TEST(FaxImage, QuarterTurnsTurnTheCanvasAndKeepTheResolutionFields)
{
    const QImage page = Page(FaxResolution::Normal, 1);
    const struct
    {
        int degrees;
        QPoint corner; // where the page's top-left pel goes
    } cases[] = {{90, {1099, 0}}, {180, {1727, 1099}}, {270, {0, 1727}}, {-90, {0, 1727}}};
    QImage marked = page;
    marked.setPixel(0, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const QImage turned = CFaxImage::Rotate(marked, c.degrees);
        EXPECT_EQ(turned.size(), c.degrees % 180 == 0 ? page.size() : page.size().transposed());
        EXPECT_EQ(qGray(turned.pixel(c.corner)), 0);
        EXPECT_EQ(CFaxImage::DpiY(turned), 98);
        EXPECT_EQ(CFaxImage::PackRows(CFaxImage::Rotate(turned, -c.degrees)),
                  CFaxImage::PackRows(marked));
    }
}

TEST(FaxImage, LinesDoubleAndHalveBackWithThinMarksKept)
{
    const QImage page = Page(FaxResolution::Normal, 2);
    const QImage doubled = CFaxImage::DoubleLines(page);
    ASSERT_EQ(doubled.height(), 2 * page.height());
    EXPECT_EQ(CFaxImage::DpiY(doubled), 98);
    EXPECT_EQ(CFaxImage::PackRows(CFaxImage::HalveLines(doubled)), CFaxImage::PackRows(page));
    // A one-line mark on an odd line of the doubled page survives the halving.
    QImage marked = doubled;
    for (int x = 0; x < 100; ++x)
        marked.setPixel(x, 501, 1);
    EXPECT_EQ(qGray(CFaxImage::HalveLines(marked).pixel(50, 250)), 0);
}

TEST(FaxImage, AReducedPageShowsTheShareOfWhiteInEachArea)
{
    // Three pels, black, white, white, in two pixels: the first holds one and a half pels, one
    // of them black; the pels a row lower fall half into each row of the result.
    QImage strip = MonoPage(3, 3);
    for (int y = 0; y < 3; ++y)
        strip.setPixel(0, y, 1);
    const QImage two = CFaxImage::ScaledToGrey(strip, QSize(2, 2));
    ASSERT_EQ(two.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(qGray(two.pixel(0, y)), 85); // 255 - 255 * 1 / 1.5
        EXPECT_EQ(qGray(two.pixel(1, y)), 255);
    }
    QImage dot = MonoPage(4, 4);
    dot.setPixel(1, 1, 1);
    const QImage one = CFaxImage::ScaledToGrey(dot, QSize(1, 1));
    EXPECT_EQ(qGray(one.pixel(0, 0)), 239); // one pel in sixteen: 255 - 15.9

    // A page of text looks as Qt's smooth scaling of its grey shows it, to a grey level or two.
    const QImage page = kx::test::textPage(2200, 3);
    for (const QSize size : {QSize(640, 815), QSize(433, 552), QSize(1728, 1100)}) {
        SCOPED_TRACE(size.width());
        const QImage ours = CFaxImage::ScaledToGrey(page, size);
        const QImage qt = page.convertToFormat(QImage::Format_Grayscale8)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(ours.size(), size);
        const kx::test::GreyDifference difference = kx::test::greyDifference(ours, qt);
        EXPECT_LT(difference.mean, 1.0);
        EXPECT_LT(difference.worst, 48);
    }
    // Not smaller: Qt's smooth scaling itself.
    EXPECT_EQ(CFaxImage::ScaledToGrey(dot, QSize(8, 8)).size(), QSize(8, 8));
}

// The reduced page pixel by pixel: the black part of each pixel's area, summed over the pels
// that overlap it, in the units that make both grids whole.
QImage GreyByArea(const QImage& page, QSize size)
{
    const std::int64_t W = page.width(), H = page.height(), w = size.width(), h = size.height();
    const auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
        return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    QImage grey(size, QImage::Format_Grayscale8);
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint64_t black = 0;
            for (std::int64_t sy = y * H / h; sy < H && sy * h < (y + 1) * H; ++sy)
                for (std::int64_t sx = x * W / w; sx < W && sx * w < (x + 1) * W; ++sx)
                    if (page.pixelIndex(int(sx), int(sy)) == 1)
                        black += std::uint64_t(overlap(sx * w, (sx + 1) * w, x * W, (x + 1) * W) *
                                               overlap(sy * h, (sy + 1) * h, y * H, (y + 1) * H));
            const std::uint64_t area = std::uint64_t(W * H);
            grey.scanLine(int(y))[x] = uchar(255 - (255 * black + area / 2) / area);
        }
    return grey;
}

TEST(FaxImage, AReducedPageIsExactlyItsShareOfWhiteAtEverySize)
{
    // Speckles with black runs and solid blocks, on a width that leaves a part byte at the end;
    // sizes that divide it, that do not, that keep one dimension, and a single pixel.
    QImage page = MonoPage(203, 97);
    std::uint32_t seed = 12345;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool block = (x / 16 + y / 16) % 3 == 0;
            page.setPixel(x, y, block || (seed >> 16) % 5 == 0 ? 1 : 0);
        }
    for (const QSize size : {QSize(101, 48), QSize(29, 97), QSize(203, 31), QSize(64, 40),
                             QSize(7, 5), QSize(1, 1), QSize(200, 96)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QImage ours = CFaxImage::ScaledToGrey(page, size);
        const QImage expected = GreyByArea(page, size);
        ASSERT_EQ(ours.size(), size);
        for (int y = 0; y < size.height(); ++y)
            ASSERT_EQ(0, std::memcmp(ours.constScanLine(y), expected.constScanLine(y),
                                     static_cast<std::size_t>(size.width())))
                << "row " << y;
    }
}

TEST(FaxImage, PagesBecomeOneBitBitmapsThatReadBack)
{
    QImage page = Page(FaxResolution::Fine, 3);
    const QByteArray dib = CFaxImage::ToDib(page);
    // A bitmap file: the 14-byte file header before the DIB.
    QByteArray file = QByteArray("BM") + QByteArray(12, '\0') + dib;
    const quint32 size = static_cast<quint32>(file.size());
    const quint32 bits = 14 + 40 + 8;
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        file[10 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    QImage read;
    ASSERT_TRUE(read.loadFromData(file, "BMP"));
    EXPECT_EQ(read.size(), page.size());
    EXPECT_EQ(CFaxImage::PackRows(read), CFaxImage::PackRows(page));
    EXPECT_EQ(read.dotsPerMeterY(), page.dotsPerMeterY());
    EXPECT_TRUE(CFaxImage::ToDib(QImage()).isEmpty());
}

// A page is checked without its pels drawn: every page, whole or damaged in any coding, checks
// as it reads (the same size and resolution, or the same error), and a page read after its
// check still has its pels.
TEST(FaxTiff, APageChecksExactlyAsItReadsAndReadsWhole)
{
    QTemporaryDir dir;
    const QImage text = test::textPage(2200, 3);
    std::vector<QString> files;
    const auto add = [&](const QString& name) {
        files.push_back(dir.filePath(name));
        return files.back();
    };
    ASSERT_TRUE(CFaxTiffWriter::Write(add("g4.tif"), {text, Page(FaxResolution::Fine, 1)},
                                      FaxCompression::G4)
                    .ok());
    ASSERT_TRUE(CFaxTiffWriter::Write(add("g3.tif"), {Page(FaxResolution::Normal, 0), text},
                                      FaxCompression::G3)
                    .ok());
    ASSERT_FALSE(test::writeG3Tiff(text, false, add("g3-1d.tif")).isEmpty());
    ASSERT_FALSE(test::writeG3Tiff(text, true, add("g3-2d.tif")).isEmpty());
    ASSERT_TRUE(test::writeTiffPage(add("packbits.tif").toStdString(),
                                    {1728, 300, 204, 196, COMPRESSION_PACKBITS}));
    ASSERT_TRUE(test::writeTiffPage(add("plain.tif").toStdString(),
                                    {1728, 300, 204, 98, COMPRESSION_NONE}));
    ASSERT_TRUE(test::writeTiffCutAfterDirectory(add("cut-after-directory.tif").toStdString()));
    QByteArray stretched = ReadAll(files[0]);
    ASSERT_TRUE(StretchFirstStrip(stretched));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(add(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write("strip-past-the-end.tif", stretched);
    // Coded rows cut short and bytes changed throughout them, in each fax coding: bad codes,
    // rows of the wrong length and data ending early.
    for (int source = 0; source < 4; ++source) {
        const QByteArray whole = ReadAll(files[static_cast<std::size_t>(source)]);
        for (int cut : {2, 3, 5})
            write(QStringLiteral("cut%1-%2.tif").arg(source).arg(cut),
                  whole.left(whole.size() * (cut - 1) / cut));
        for (int stride : {5, 61, 997, 4099}) {
            QByteArray noisy = whole;
            for (qsizetype i = 200 + stride; i < noisy.size() - 400; i += stride)
                noisy[i] = static_cast<char>(noisy[i] ^ (0x11 * (1 + i % 7)));
            write(QStringLiteral("noisy%1-%2.tif").arg(source).arg(stride), noisy);
        }
    }

    int whole = 0, refused = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        auto checker = CFaxTiffReader::Open(path);
        auto reader = CFaxTiffReader::Open(path);
        ASSERT_EQ(checker.ok(), reader.ok());
        if (!reader.ok())
            continue;
        for (int n = 0; n < reader.value()->PageCount(); ++n) {
            SCOPED_TRACE(n);
            const auto checked = checker.value()->CheckPage(n);
            const auto read = reader.value()->ReadPage(n);
            ASSERT_EQ(checked.ok(), read.ok());
            if (!read.ok()) {
                EXPECT_EQ(checked.error(), read.error());
                ++refused;
                continue;
            }
            ++whole;
            EXPECT_EQ(checked.value().width, read.value().width());
            EXPECT_EQ(checked.value().lines, read.value().height());
            EXPECT_EQ(checked.value().dpiX, CFaxImage::DpiX(read.value()));
            EXPECT_EQ(checked.value().dpiY, CFaxImage::DpiY(read.value()));
            const auto again = checker.value()->ReadPage(n);
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(CFaxImage::PackRows(again.value()), CFaxImage::PackRows(read.value()));
        }
    }
    // The table holds both kinds.
    EXPECT_GT(whole, 8);
    EXPECT_GT(refused, 8);
}
