// The converter of old received-fax files: files made here from page images (libtiff's raw
// G3 coding of them, least significant bit first, behind the old header) and from hand-made
// bytes, converted and read back with libtiff; damaged files in a table; and the upgrade of an
// old mailbox's fax into a part the viewer opens.
#include "FaxViewerFixture.h"
#include "faxview/CDecompressDialogServer.h"
#include "faxview/COldFaxFileConverter.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/MailboxUpgrade.h"
#include "tests/support/FaxPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

using kx::CFaxImage;
using kx::FaxResolution;

namespace {

// One page as it goes into an old file: its coded bytes and the two flags that Record writes in
// front of them.
struct OldPage
{
    QByteArray data;
    bool bTwoDimensional = false;
    bool bStandard = false;
};

QByteArray Le16(unsigned value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(static_cast<quint16>(value), bytes.data());
    return bytes;
}

QByteArray Le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray Record(const OldPage& page)
{
    // A record takes 10 bytes: the data length (4), the coding (2; 4 for two-dimensional,
    // otherwise 0), the resolution (2; 2 for standard, 1 for fine) and a zero word (2).
    return Le32(static_cast<quint32>(page.data.size())) + Le16(page.bTwoDimensional ? 4 : 0) +
           Le16(page.bStandard ? 2 : 1) + Le16(0);
}

QByteArray OldFile(const std::vector<OldPage>& pages, bool filler, int declared = -1)
{
    // The header takes 266 bytes: three 16-bit words and 260 zero bytes. The second word is
    // inverted, 0 meaning that filler is present. The first record thus starts at offset 266 and
    // its data at 276, offsets the damaged cases rely on. A declared count of 0 or more replaces
    // the real one, to make a header that disagrees with its pages.
    QByteArray file = Le16(0) + Le16(filler ? 0 : 1) +
                      Le16(declared < 0 ? static_cast<unsigned>(pages.size()) : declared) +
                      QByteArray(260, '\0');
    for (const OldPage& page : pages)
        file += Record(page) + page.data;
    return file;
}

// libtiff's stream as the old files hold it: no tag bit after the first EOL of a
// two-dimensional stream (the first line is always one-dimensional), and after the last one bit
// the end of page, six EOLs (each with its tag bit 1 in a two-dimensional stream), as a received
// fax ends.
QByteArray AsOldStream(const QByteArray& stream, bool twoDimensional)
{
    // Works on single bits, since dropping one tag bit shifts everything after it off the byte
    // boundaries.
    std::vector<bool> bits;
    int zeros = 0;
    bool first = true;
    for (char byte : stream) {
        for (int i = 0; i < 8; ++i) {
            const bool bit = (static_cast<unsigned char>(byte) >> i) & 1;
            // A negative count means that the bit just before ended the first EOL, so this one is
            // its tag bit and is skipped. Clearing first makes sure that this happens once; the
            // tag bits of later lines are kept.
            if (twoDimensional && first && zeros < 0) {
                first = false; // the tag bit after the first EOL
                zeros = 0;
                continue;
            }
            bits.push_back(bit);
            // A one bit after at least eleven zeros ends an EOL. While the first EOL is still
            // being looked for, that sets the count to -1; any other one bit resets it to 0. A
            // one-dimensional stream passes through here with all its bits copied unchanged.
            zeros = bit ? (zeros >= 11 && first ? -1 : 0) : zeros + 1;
        }
    }
    // Drops the zeros that pad the last byte, so that the end of page follows the last one bit
    // directly.
    while (!bits.empty() && !bits.back())
        bits.pop_back();
    for (int eol = 0; eol < 6; ++eol) {
        bits.insert(bits.end(), 11, false);
        bits.push_back(true);
        if (twoDimensional)
            bits.push_back(true);
    }
    // Rounds up to whole bytes and packs the least significant bit first: 13 bits need 2 bytes,
    // and bit 10 becomes the value 4 in byte 1.
    QByteArray packed((static_cast<qsizetype>(bits.size()) + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i])
            packed[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
    }
    return packed;
}

// The stream with 32 bits of filler after every EOL (eleven zeros and a one).
QByteArray WithFiller(const QByteArray& stream)
{
    // Expects the output of AsOldStream, so the six EOLs at the end of the page get filler as
    // well. In a two-dimensional stream the filler lands between an EOL and its tag bit.
    std::vector<bool> bits;
    int zeros = 0;
    for (char byte : stream) {
        for (int i = 0; i < 8; ++i) {
            const bool bit = (static_cast<unsigned char>(byte) >> i) & 1;
            bits.push_back(bit);
            // The inserted bits are not added to the zero count, so filler can never be taken for
            // another EOL and bring on more filler.
            if (bit && zeros >= 11) {
                for (int f = 0; f < 32; ++f)
                    bits.push_back((0x5A3C96E1u >> f) & 1); // would decode as runs if read
            }
            zeros = bit ? 0 : zeros + 1;
        }
    }
    QByteArray packed((static_cast<qsizetype>(bits.size()) + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i])
            packed[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
    }
    return packed;
}

std::vector<unsigned char> Pels(const QImage& page)
{
    return CFaxImage::PackRows(page);
}

} // namespace

class OldFaxConverterTest : public FaxViewerTest
{
protected:
    std::string WriteOld(const std::string& name, const QByteArray& bytes)
    {
        const std::string path = Path(name);
        QFile file(QString::fromStdString(path));
        // Truncates because tests write several files under one name. ASSERT cannot be used in a
        // function that returns a value, so a failed open is only recorded.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QByteArray G3(const QImage& page, bool twoDimensional)
    {
        // The same flag goes to the encoder and to AsOldStream; if they differed, a tag bit would
        // be left in, or a bit of the first line dropped. The scratch file is reused by each call.
        return AsOldStream(kx::test::writeG3Tiff(page, twoDimensional,
                                                 QString::fromStdString(Path("scratch.tif"))),
                           twoDimensional);
    }
    COldFaxConverter::Conversion Convert(const std::string& path)
    {
        CDecompressDialogServer server;
        EXPECT_TRUE(server.Create());
        return server.ConvertToTiff(path);
    }
};

// Each file holds a fine page and a standard page in the same coding, so the resolution has to be
// taken from each page's record and not once for the file. The standard page's 1143 lines become
// 2286.
TEST_F(OldFaxConverterTest, PagesMatchTheirSourcePelForPel)
{
    const QImage fine = kx::test::textPage(2500, 1);
    const QImage standard = kx::test::textPage(1143, 2);
    const struct
    {
        const char* name;
        bool twoDimensional;
        bool filler;
    } cases[] = {{"1-D", false, false},
                 {"2-D", true, false},
                 {"1-D with filler", false, true},
                 {"2-D with filler", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = [&](const QImage& page) {
            const QByteArray raw = G3(page, c.twoDimensional);
            // Filler is added last, to the finished old stream, so that coding and filler can be
            // combined freely.
            return c.filler ? WithFiller(raw) : raw;
        };
        const std::string old =
            WriteOld("00000050.kxx", OldFile({{data(fine), c.twoDimensional, false},
                                              {data(standard), c.twoDimensional, true}},
                                             c.filler));
        const COldFaxConverter::Conversion result = Convert(old);
        EXPECT_EQ(result.strPath, Path("00000050.tif"));
        EXPECT_EQ(result.nPagesWritten, 2);
        EXPECT_EQ(result.nPagesDeclared, 2);
        const std::vector<QImage> pages = ReadPages(result.strPath);
        ASSERT_EQ(pages.size(), 2u);
        // A fine page of more than 2,236 lines keeps every line.
        EXPECT_EQ(pages[0].height(), 2500);
        EXPECT_TRUE(Pels(pages[0]) == Pels(fine));
        // A standard page comes out with every line twice, tagged fine like every page.
        ASSERT_EQ(pages[1].height(), 2286);
        EXPECT_TRUE(Pels(pages[1]) == Pels(CFaxImage::DoubleLines(standard)));
        for (const QImage& page : pages) {
            EXPECT_EQ(CFaxImage::DpiX(page), 204);
            EXPECT_EQ(CFaxImage::DpiY(page), 196);
        }
        // Frees the name for the next round; if the TIFF stayed, the next conversion would choose
        // another name beside it and the path check would fail.
        QFile::remove(QString::fromStdString(result.strPath));
    }
}

TEST_F(OldFaxConverterTest, OnlyOldFaxFilesAreConvertedWhateverTheCaseOfTheirExtension)
{
    const QByteArray bytes =
        OldFile({{G3(kx::test::textPage(300, 1), false), false, false}}, false);
    for (const char* name : {"A.KXX", "b.Kxx", "c.tif", "d.kx", "kxx"}) {
        SCOPED_TRACE(name);
        const std::string path = WriteOld(name, bytes);
        const COldFaxConverter::Conversion result = Convert(path);
        const bool old = QString(name).endsWith(QStringLiteral(".kxx"), Qt::CaseInsensitive);
        EXPECT_EQ(result.nPagesWritten, old ? 1 : 0);
        // A file that is not converted is answered with its own path and no pages. The source file
        // stays in place in both cases.
        EXPECT_EQ(result.strPath == path, !old);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    }
    // A TIFF of the wanted name is another file: the conversion takes a free name beside it.
    const std::string taken = WriteOld("e.tif", "someone else's");
    // e.tif is already there, so the result becomes e-1.tif and the existing file keeps its
    // content.
    const COldFaxConverter::Conversion result = Convert(WriteOld("e.kxx", bytes));
    EXPECT_EQ(result.strPath, Path("e-1.tif"));
    QFile kept(QString::fromStdString(taken));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's"));
}

TEST_F(OldFaxConverterTest, DamagedFilesGiveAClearResultAndNothingOfThemIsLost)
{
    const QByteArray page = G3(kx::test::textPage(400, 1), false);
    const QByteArray onlyEols =
        QByteArray::fromHex("0010000100100001001000010010") + QByteArray(8, '\0');
    // Written counts pages that came out, declared what the header promises. With a declared count
    // of 3 and one page of data the result is 1 of 3; a second page short of 50 bytes gives 1 of
    // 2. Cutting at 270 leaves 4 of the record's 10 bytes, so the page is declared but not
    // written. Overwriting the 4 bytes at 266 replaces the first page's length. A file shorter
    // than the 266-byte header declares nothing.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int written;
        int declared;
    } cases[] = {
        {"empty", {}, 0, 0},
        {"short header", OldFile({}, false).left(100), 0, 0},
        {"no pages", OldFile({}, false), 0, 0},
        {"pages past the data", OldFile({{page, false, false}}, false, 3), 1, 3},
        {"second page cut",
         OldFile({{page, false, false}, {page, false, false}}, false).chopped(50), 1, 2},
        {"length past the end",
         OldFile({{page, false, false}}, false).replace(266, 4, Le32(0xFFFFFFFF)), 0, 1},
        {"record cut", OldFile({{page, false, false}}, false).left(270), 0, 1},
        {"only EOLs", OldFile({{onlyEols, false, false}}, false), 0, 1},
        {"zeros", OldFile({{QByteArray(5000, '\0'), false, false}}, false), 0, 1},
        {"ones", OldFile({{QByteArray(5000, '\xFF'), true, false}}, true), 0, 1},
        {"tiny page", OldFile({{QByteArray(3, '\x80'), false, false}}, false), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteOld("bad.kxx", c.bytes);
        const COldFaxConverter::Conversion result = Convert(path);
        EXPECT_EQ(result.nPagesWritten, c.written);
        EXPECT_EQ(result.nPagesDeclared, c.declared);
        // With no page written the path is that of the old file itself, which is not a TIFF, so
        // ReadPages gives an empty list and the count still matches.
        EXPECT_EQ(ReadPages(result.strPath).size(), static_cast<std::size_t>(c.written));
        EXPECT_EQ(result.strPath == path, c.written == 0);
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // Whatever the outcome, the converter leaves the old file byte for byte as it was, so a
        // page that could not be converted is still in it.
        EXPECT_EQ(old.readAll(), c.bytes);
        QFile::remove(QString::fromStdString(Path("bad.tif")));
    }
}

TEST_F(OldFaxConverterTest, GarbledDataNeverLeadsOutsideTheFileOrThePage)
{
    const QByteArray valid = OldFile({{G3(kx::test::textPage(200, 1), true), true, false},
                                      {G3(kx::test::textPage(200, 2), false), false, true}},
                                     false);
    // The fixed seed makes each run garble the same bytes, so the round number in a failure
    // message is enough to repeat it.
    QRandomGenerator random(22);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes = valid;
        // Keep the header's counts now and then; garble the page data, records and lengths.
        const int changes = 1 + static_cast<int>(random.bounded(40));
        for (int i = 0; i < changes; ++i) {
            // Every fourth round keeps its changes within the first 300 bytes, which are the
            // header, the first record and the first 24 bytes of page data. Spread over the whole
            // file, few changes would reach those fields.
            const auto at = static_cast<qsizetype>(
                random.bounded(round % 4 == 0 ? 300 : static_cast<int>(bytes.size())));
            bytes[at] = static_cast<char>(random.bounded(256));
        }
        // Every fifth round also cuts the file at a random length, possibly down to nothing.
        if (round % 5 == 0)
            bytes.truncate(static_cast<qsizetype>(random.bounded(static_cast<int>(bytes.size()))));
        const std::string path = WriteOld("garbled.kxx", bytes);
        const COldFaxConverter::Conversion result = Convert(path);
        // What can be recovered differs from round to round, so only rules that hold for any input
        // are checked: no more pages than declared, and each page 1728 pels wide.
        EXPECT_LE(result.nPagesWritten, result.nPagesDeclared);
        for (const QImage& converted : ReadPages(result.strPath))
            EXPECT_EQ(converted.width(), 1728);
        QFile::remove(QString::fromStdString(Path("garbled.tif")));
    }
}

TEST_F(OldFaxConverterTest, AnOldMailboxsFaxUpgradesIntoAPartTheViewerOpens)
{
    // The upgrade reaches the converter through the installed pointer, so this object has to stay
    // alive until the previous one is put back.
    COldFaxFileConverter converter;
    COldFaxConverter* previous = COldFaxConverter::Install(&converter);
    const QString dir = QString::fromStdString(kxhelpGetDefaultDirectory()) + "/00000003.mbx";
    QDir().mkpath(dir);
    const QString old = dir + "/00000050.KXX";
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OldFile({{G3(kx::test::textPage(800, 1), false), false, true},
                            {G3(kx::test::textPage(800, 2), true), true, false}},
                           false));
    }
    // The path given to the upgrade is a Windows path from the old installation. Its last two
    // parts, 00000003.mbx and 00000050.KXX, match the folder and file made above under the present
    // default directory.
    const UpgradeFolders folders{kxhelpGetDefaultDirectory(),
                                 kxhelpGetDefaultDirectory() + "/00000000.mbx"};
    const std::string part = UpgradeFaxPath(folders, "C:\\OLD\\00000003.mbx\\00000050.KXX");
    COldFaxConverter::Install(previous);
    EXPECT_EQ(part, (dir + "/00000050.tif").toStdString());
    // Here the old file is gone after a successful conversion. The converter on its own leaves it,
    // so the removal belongs to the upgrade.
    EXPECT_FALSE(QFileInfo::exists(old));
    ASSERT_TRUE(Open(part));
    EXPECT_EQ(Doc().GetVisiblePages(), 2);
    // The first page is a standard one of 800 lines, doubled to 1600 by the conversion.
    EXPECT_EQ(Doc().GetCurrentPage()->GetSize(), QSize(1728, 1600));
    // Without a converter the old file stays, and so does the part's name for it.
    QFile::copy(QString::fromStdString(part), old);
    // The previous converter is back in place by now. The copied file is really a TIFF under the
    // old name, which does not matter here because its content is not converted.
    EXPECT_EQ(UpgradeFaxPath(folders, "C:\\OLD\\00000003.mbx\\00000050.KXX"), old.toStdString());
    EXPECT_TRUE(QFileInfo::exists(old));
}
