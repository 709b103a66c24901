// Bitmap helpers: colour tables and palettes, drawing a part of a DIB as seen, and writing DIBs
// to bitmap files, bottom-up and top-down.
#include "uisupport/BitmapHelpers.h"

#include "UiTestFixture.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "resources/module/UiSupportIds.h"
#include "resources/skins/SkinIds.h"

#include <QBuffer>
#include <QPainter>
#include <vector>

namespace {

void put(QByteArray& data, DWORD value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An information-header DIB: the colour table's entries as RGB, then the rows as stored.
QByteArray makeDib(LONG width, LONG height, WORD bitCount, DWORD colorsUsed,
                   const std::vector<QRgb>& colours, const QByteArray& rows)
{
    QByteArray dib;
    put(dib, 40, 4);
    put(dib, static_cast<DWORD>(width), 4);
    put(dib, static_cast<DWORD>(height), 4);
    put(dib, 1, 2);
    put(dib, bitCount, 2);
    put(dib, BI_RGB, 4);
    put(dib, 0, 4); // image size: left for the writer to compute
    put(dib, 2835, 4);
    put(dib, 2835, 4);
    put(dib, colorsUsed, 4);
    put(dib, 0, 4);
    for (QRgb colour : colours) {
        dib.append(static_cast<char>(qBlue(colour)));
        dib.append(static_cast<char>(qGreen(colour)));
        dib.append(static_cast<char>(qRed(colour)));
        dib.append('\0');
    }
    return dib + rows;
}

DWORD dwordAt(const QByteArray& data, int offset)
{
    DWORD value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

// Two 8-byte rows of a 33-pixel 1-bit picture: the first stored row all set, the second clear.
QByteArray oneBitRows()
{
    return QByteArray(8, '\xff') + QByteArray(8, '\0');
}

class BitmapHelpersTest : public UiTest
{
};

} // namespace

TEST(BitmapHelpers, WritesBottomUpAndTopDownFiles)
{
    for (LONG height : {2, -2}) {
        SCOPED_TRACE(height);
        QByteArray dib =
            makeDib(33, height, 1, 0, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, oneBitRows());
        QBuffer file;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteDibFile(dib, file));
        const QByteArray bytes = file.data();
        ASSERT_EQ(bytes.size(), 78);
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(dwordAt(bytes, 2), 78u);           // file size
        EXPECT_EQ(dwordAt(bytes, 10), 14u + 40 + 8); // pixel offset
        EXPECT_EQ(dwordAt(bytes, 14 + 20), 16u);     // image size in the written header
        EXPECT_EQ(dwordAt(dib, 20), 16u);            // ... and in the DIB's own

        // The file reads back with the rows in their places.
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes, "BMP"));
        EXPECT_EQ(image.size(), QSize(33, 2));
        const int setRow = height > 0 ? 1 : 0; // the first stored row is the bottom one
        EXPECT_EQ(image.pixel(32, setRow), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(0, 1 - setRow), qRgb(0, 0, 0));
    }
}

TEST(BitmapHelpers, RefusesWhatItCannotWriteWhole)
{
    QBuffer file;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    QByteArray empty;
    EXPECT_FALSE(WriteDibFile(empty, file));
    QByteArray shortDib =
        makeDib(33, 2, 1, 0, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, oneBitRows().left(15));
    EXPECT_FALSE(WriteDibFile(shortDib, file));
    QByteArray core;
    put(core, 12, 4);
    put(core, 8, 2);
    put(core, 1, 2);
    put(core, 1, 2);
    put(core, 24, 2);
    core.append(QByteArray(4, '\0'));
    EXPECT_EQ(GetDibWidth(core), 8);
    EXPECT_EQ(GetDibColorCount(core), 0u);
    EXPECT_FALSE(WriteDibFile(core, file));
    EXPECT_EQ(file.data().size(), 0); // nothing was written

    QBuffer closed;
    QByteArray dib = makeDib(33, 2, 1, 0, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, oneBitRows());
    EXPECT_FALSE(WriteDibFile(dib, closed));
}

TEST(BitmapHelpers, ColourTablesMakePalettes)
{
    const struct
    {
        WORD bitCount;
        DWORD colorsUsed;
        UINT colours;
    } cases[] = {{8, 0, 256}, {8, 16, 16}, {4, 0, 16}, {1, 0, 2}, {24, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount * 1000 + c.colorsUsed);
        const std::vector<QRgb> table(c.colours, qRgb(10, 20, 30));
        const QByteArray dib = makeDib(4, 1, c.bitCount, c.colorsUsed, table, QByteArray(12, '\0'));
        EXPECT_EQ(GetDibColorCount(dib), c.colours);
        EXPECT_EQ(GetDibPaletteSize(dib), c.colours * 4);
        EXPECT_EQ(FindDibBits(dib), 40 + c.colours * 4);
        DibPalette palette;
        EXPECT_EQ(CreateDibPalette(dib, palette), c.colours ? TRUE : FALSE);
        EXPECT_EQ(palette.size(), static_cast<qsizetype>(c.colours));
        if (c.colours) {
            EXPECT_EQ(palette.front(), qRgb(10, 20, 30));
        }
        EXPECT_EQ(DibToBitmap(dib).isNull(), c.colours == 0);
    }
    // A colour table cut short is no colour table.
    DibPalette palette;
    EXPECT_FALSE(CreateDibPalette(makeDib(4, 1, 8, 16, {qRgb(1, 2, 3)}, {}), palette));
}

TEST_F(BitmapHelpersTest, LoadsBitmapResourcesWithPalettes)
{
    ScopedModule skin("testskin.kxr");
    ASSERT_TRUE(skin.Loaded());
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    QByteArray dib;
    DibPalette palette;
    ASSERT_TRUE(LoadDibWithPalette(module, IDL_PHONE_IDLE, dib, palette));
    EXPECT_EQ(GetDibWidth(dib), 120);
    EXPECT_EQ(GetDibHeight(dib), 80);
    EXPECT_EQ(palette.size(), static_cast<qsizetype>(GetDibColorCount(dib)));
    EXPECT_EQ(LoadDibBitmap(module, IDL_PHONE_IDLE).size(), QSize(120, 80));

    EXPECT_FALSE(LoadDibWithPalette(module, 4242, dib, palette));
    EXPECT_TRUE(dib.isEmpty());
    EXPECT_TRUE(palette.isEmpty());

    // The image lists are true-colour bitmaps: no colour table, no palette, no bitmap.
    ScopedModule resources("kexora.kxr");
    ASSERT_TRUE(resources.Loaded());
    const CResourceModule& colour = CResourceModuleStack::Process().Current();
    EXPECT_FALSE(LoadDibWithPalette(colour, IDB_IMAGELIST_TREE, dib, palette));
    EXPECT_TRUE(LoadDibBitmap(colour, IDB_IMAGELIST_TREE).isNull());
}

// The direct RGB32 decoding gives the very pixels of the image reader's picture converted, for
// the 8-bit DIBs it decodes itself (padded rows, short colour tables, indices beyond them, both
// row orders) and for the others it hands on, damaged ones included; and for every picture of
// the shipped skin.
TEST(BitmapHelpers, Rgb32ImageIsTheReadersPictureConverted)
{
    const std::vector<QRgb> three = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(1, 2, 255)};
    std::vector<QRgb> full;
    for (int i = 0; i < 256; ++i)
        full.push_back(qRgb(i, 255 - i, i / 2));
    // Five pixels a row, padded to eight bytes.
    const QByteArray indices("\x00\x01\x02\x05\xc8\0\0\0\x02\x02\x01\x00\xff\0\0\0", 16);
    const struct
    {
        const char* what;
        QByteArray dib;
    } cases[] = {
        {"bottom-up, short table", makeDib(5, 2, 8, 3, three, indices)},
        {"top-down, short table", makeDib(5, -2, 8, 3, three, indices)},
        {"full table", makeDib(5, 2, 8, 0, full, indices)},
        {"rows cut short", makeDib(5, 2, 8, 3, three, indices.left(10))},
        {"1-bit", makeDib(33, 2, 1, 2, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, oneBitRows())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DibToRgb32Image(c.dib), DibToImage(c.dib).convertToFormat(QImage::Format_RGB32))
            << c.what;
    // Rows cut short are no picture, rather than one with whatever the memory held below them.
    EXPECT_TRUE(DibToImage(makeDib(5, 2, 8, 3, three, indices.left(10))).isNull());
    EXPECT_TRUE(DibToRgb32Image(makeDib(5, 2, 8, 3, three, indices.left(10))).isNull());

    auto skin = CResourceModule::Open(CResourceModuleLocator::Resolve("sleekset.kxr"));
    ASSERT_TRUE(skin.ok());
    int pictures = 0;
    for (const auto& [type, name] : skin.value()->Resources()) {
        if (type != CResourceName(RT_BITMAP))
            continue;
        const QByteArray dib = skin.value()->Find(type, name).value();
        EXPECT_EQ(DibToRgb32Image(dib), DibToImage(dib).convertToFormat(QImage::Format_RGB32))
            << name.ToString();
        ++pictures;
    }
    EXPECT_GT(pictures, 50);
}

TEST(BitmapHelpers, DrawsThePartOfThePictureAsSeen)
{
    // 2 x 2, 8 bits, bottom-up: stored first is the bottom row (red, green), then the top row
    // (blue, white).
    const QByteArray rows = QByteArray::fromHex("00010000"
                                                "02030000");
    const QByteArray dib = makeDib(
        2, 2, 8, 4, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}, rows);
    QImage target(4, 4, QImage::Format_RGB32);

    auto draw = [&](const QRect* src, const QRect* dst, BOOL stretch) {
        target.fill(Qt::black);
        QPainter painter(&target);
        EXPECT_TRUE(DrawDibRect(dib, src, painter, dst, stretch));
    };
    draw(nullptr, nullptr, FALSE);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(2, 2), qRgb(0, 0, 0)); // own size at (0, 0)

    const QRect topLeft(0, 0, 1, 1);
    const QRect at(2, 2, 2, 2);
    draw(&topLeft, &at, FALSE); // 1:1 without stretching
    EXPECT_EQ(target.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 0));
    draw(&topLeft, &at, TRUE);
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 255));

    QImage untouched = target;
    QPainter painter(&target);
    EXPECT_TRUE(DrawDibRect(QByteArray(), nullptr, painter, nullptr, FALSE));
    EXPECT_FALSE(DrawDibRect(QByteArray("garbage"), nullptr, painter, nullptr, FALSE));
    painter.end();
    EXPECT_EQ(target, untouched);
}
