// A fax sent from a list of files: the pages of every file go out in one call, in list order.
#include "platform/base/FilePath.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/media/FaxPageMerger.h"
#include "platform/media/QRVFax.h"
#include "tests/platform/media/MediaFixture.h"
#include "tests/support/FaxPages.h"
#include "tests/support/Sanitizers.h"

#include <QTemporaryDir>
#include <cmath>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

using kx::test::blackRowsPerPage;

// The order shows in the black rows: a file written with two pages has 10 and then 20, a file
// written with one page has 10. Listing the two-page file first must give 10, 20, 10; the other
// order would give 10, 10, 20.
TEST(FaxPageMerger, JoinsThePagesOfEveryFileInListOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string two = dir.filePath("two.tif").toStdString();
    const std::string one = dir.filePath("one.tif").toStdString();
    const std::string out = dir.filePath("out.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(two, 2));
    ASSERT_TRUE(kx::test::writeFaxTiff(one, 1));
    auto merged = FaxPageMerger::merge({two, one}, out);
    ASSERT_TRUE(merged.ok()) << FaxPageMerger::toString(merged.error());
    EXPECT_EQ(merged.value(), 3);
    EXPECT_EQ(blackRowsPerPage(out), (std::vector<int>{10, 20, 10}));

    // One unreadable file fails the whole merge, although the file listed before it is fine.
    const auto missing = FaxPageMerger::merge({one, dir.filePath("none.tif").toStdString()}, out);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), FaxPageMerger::Error::CannotRead);
}

namespace {

// The largest page the reader takes, with n + 1 black bars of 100 lines so pages differ.
QImage largestPage(int n)
{
    QImage page(kx::CFaxTiffReader::kMaxPageWidth, kx::CFaxTiffReader::kMaxPageLines,
                QImage::Format_Mono);
    // Index 0 is white and index 1 black, so filling with 0 blanks the page and a set bit is a
    // black pel.
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    // Bar number b covers lines b * 200 to b * 200 + 99, so page n has 100 * (n + 1) black rows:
    // 100 for n = 0, 2000 for n = 19. The page must have at least n * 200 + 100 lines, or scanLine
    // would run past its end. Bytes 10 to 49 of a line are pels 80 to 399.
    for (int bar = 0; bar <= n; ++bar)
        for (int y = bar * 200; y < bar * 200 + 100; ++y)
            std::fill(page.scanLine(y) + 10, page.scanLine(y) + 50, 0xFF);
    kx::CFaxImage::SetResolution(page, kx::CFaxImage::kDpiX, 391);
    return page;
}

// How much the peak resident memory of a child process grows while it runs work; -1 when the
// child fails. A child of its own, so that what this process used before does not count.
long peakGrowthOf(const std::function<bool()>& work)
{
    // The child has its own copy of memory after the fork, so its measurement can come back only
    // through something like this pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The child starts with the memory it inherited from the test process. The peak taken here
        // is the baseline that keeps this inheritance out of the result.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const bool ok = work();
        getrusage(RUSAGE_SELF, &after);
        // Linux reports ru_maxrss in kilobytes, hence the factor: a rise of 300 becomes 307200
        // bytes. A peak does not fall, so a successful run gives zero or more and -1 stays free to
        // mean failure.
        const long growth = ok ? (after.ru_maxrss - before.ru_maxrss) * 1024 : -1;
        const bool written = write(pipeEnds[1], &growth, sizeof growth) == sizeof growth;
        // _exit skips the exit handlers, the static destructors and the flushing of stdio buffers.
        // With a plain exit the child would run the test program's cleanup a second time and could
        // print its buffered output twice.
        _exit(written ? 0 : 1);
    }
    // The parent must drop its own write end before it reads. While it held one, a child that died
    // without writing would leave the read below waiting for ever instead of giving it the end of
    // the file.
    close(pipeEnds[1]);
    long growth = -1;
    // A child that died early gives fewer bytes than a long, or none, and that counts as failure
    // too.
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(pipeEnds[0]);
    int status = 0;
    // Waiting after the read collects the exit status and leaves no zombie behind.
    waitpid(child, &status, 0);
    // The number counts only if the child also ended normally with status 0. A child killed by a
    // signal gives -1, even if it had already written its result.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

} // namespace

// The merge runs in a child process so that its peak can be measured, while the file it writes
// stays behind for the parent to check. The pages all differ, so a lost, repeated or swapped page
// shows up in the black rows.
TEST(FaxPageMerger, MergesPageByPageInTheMemoryOfOnePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string input = dir.filePath("big.tif").toStdString();
    const std::string small = dir.filePath("small.tif").toStdString();
    const std::string out = dir.filePath("out.tif").toStdString();
    constexpr int kPages = 20;
    {
        // The writer lives in a block of its own, so it is committed and destroyed before the
        // merge opens the file.
        auto writer =
            kx::CFaxTiffWriter::Create(kx::ToQtPath(input), kPages, kx::FaxCompression::G4);
        ASSERT_TRUE(writer.ok());
        for (int n = 0; n < kPages; ++n)
            ASSERT_TRUE(writer.value()->AddPage(largestPage(n)).ok());
        ASSERT_TRUE(writer.value()->Commit().ok());
    }
    ASSERT_TRUE(kx::test::writeFaxTiff(small, 1));

    // The merge result dies with the child, so the page count has to be checked inside it: 20
    // pages and the small file's one make 21. The parent learns of a wrong count as -1.
    const long growth = peakGrowthOf([&] {
        auto merged = FaxPageMerger::merge({small, input}, out);
        return merged.ok() && merged.value() == kPages + 1;
    });
    ASSERT_GE(growth, 0) << "the merge failed";
    // The address sanitizer keeps freed memory in quarantine: resident memory says nothing there.
    if (!kx::test::kAddressSanitizer) {
        // One bit per pel: an eighth of the width in bytes for a line, times the lines of the
        // page.
        const long pageBytes =
            kx::CFaxTiffReader::kMaxPageWidth / 8 * kx::CFaxTiffReader::kMaxPageLines;
        // Room for four uncompressed pages leaves slack for buffers and libraries, yet a merge
        // that held all 20 large pages uncompressed would need five times as much.
        EXPECT_LT(growth, 4 * pageBytes) << "a merge of " << kPages << " pages of " << pageBytes
                                         << " bytes each took " << growth << " bytes";
    }
    // The small file comes first with its 10 rows, followed by 100, 200 and so on up to 2000.
    std::vector<int> expected{10};
    for (int n = 0; n < kPages; ++n)
        expected.push_back(100 * (n + 1));
    EXPECT_EQ(blackRowsPerPage(out), expected);
}

// The oversized page is the last of three, after two acceptable ones, so a merger that had already
// begun its output by then would have to leave nothing behind.
TEST(FaxPageMerger, RefusesPagesLargerThanAnyFaxPageAndWritesNothing)
{
    QTemporaryDir dir;
    const std::string one = dir.filePath("one.tif").toStdString();
    const std::string huge = dir.filePath("huge.tif").toStdString();
    const std::string out = dir.filePath("out.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(one, 1));
    ASSERT_TRUE(kx::test::writeWhiteTiff(huge, {{1728, 100}, {8192, 9000}}));
    const auto merged = FaxPageMerger::merge({one, huge}, out);
    ASSERT_FALSE(merged.ok());
    EXPECT_EQ(merged.error(), FaxPageMerger::Error::PageTooLarge);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

namespace {

// How another program may have coded a document's one page.
struct Coding
{
    const char* what;
    // One of libtiff's COMPRESSION_ values; it also decides which of the two option tags
    // writeCoded sets.
    uint16_t compression;
    uint32_t options = 0; // GROUP3OPTIONS or GROUP4OPTIONS
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint32_t rowsPerStrip = 0; // 0: one strip
    // Must be a multiple of 8, because writeCoded takes width / 8 as the bytes of a row: 1728 pels
    // are 216 bytes, 2432 are 304.
    int width = 1728;
    // Counted in pels per `unit`, so an entry in centimetres carries values about 2.54 times
    // smaller.
    float xres = 204, yres = 196;
    uint16_t unit = RESUNIT_INCH;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
};

// A page of short black runs, different for each seed, at the coding's resolution.
QImage patternPage(const Coding& coding, int seed)
{
    QImage page(coding.width, 200, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    // Blocks 7 pels wide and 5 rows high are black for 3 out of 11, and the seed shifts them. With
    // seed 0, row 0 is black at pels 0 to 20 and again from 77; row 5 at 0 to 13 and again from
    // 70. A single pel per patterned row wanders 9 to the right each row, as at pel 27 in row 3.
    // The last 12 rows of each 40 stay white, so blank lines are coded as well.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; y % 40 < 28 && x < page.width(); ++x)
            if ((x / 7 + y / 5 + seed) % 11 < 3 || x == (y * 9 + seed) % page.width())
                page.setPixel(x, y, 1);
    // The page keeps its resolution per inch as whole numbers: 80.3 per centimetre is 203.96 and
    // rounds to 204, and 77.2 is 196.09 and rounds to 196.
    const float toInch = coding.unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
    kx::CFaxImage::SetResolution(page, static_cast<int>(std::lround(coding.xres * toInch)),
                                 static_cast<int>(std::lround(coding.yres * toInch)));
    return page;
}

// The page written through libtiff in that coding.
bool writeCoded(const std::string& path, const Coding& coding, const QImage& page)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    const uint32_t lines = static_cast<uint32_t>(page.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(coding.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, lines);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, coding.photometric);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, coding.orientation);
    TIFFSetField(tif, TIFFTAG_FILLORDER, coding.fillOrder);
    // The compression has to be set before the options below: libtiff knows the Group 3 and Group
    // 4 option tags only once the matching codec is chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, coding.compression);
    if (coding.compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, coding.options);
    if (coding.compression == COMPRESSION_CCITTFAX4)
        TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, coding.options);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, coding.unit);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, coding.xres);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, coding.yres);
    // The page has 200 rows: strips of 50 make four, strips of 16 make thirteen with 8 rows in the
    // last, and 0 puts them all in one.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip == 0 ? lines : coding.rowsPerStrip);
    // The packed rows have black as 1. For a file that declares 0 as black the bits are turned
    // over, so the picture stays the same and only its coding differs. With widths that are
    // multiples of 8 there are no padding bits to turn along with them.
    std::vector<unsigned char> rows = kx::CFaxImage::PackRows(page);
    if (coding.photometric == PHOTOMETRIC_MINISBLACK)
        for (unsigned char& byte : rows)
            byte = static_cast<unsigned char>(~byte);
    const std::size_t rowBytes = static_cast<std::size_t>(coding.width) / 8;
    bool good = true;
    // Rows go out in ascending order, as compressed strips require, and writing stops at the first
    // failure.
    for (uint32_t y = 0; good && y < lines; ++y)
        good = TIFFWriteScanline(tif, rows.data() + y * rowBytes, y, 0) == 1;
    good = good && TIFFWriteDirectory(tif) == 1;
    // Closed on failure as well, so the handle is released whatever the outcome.
    TIFFClose(tif);
    return good;
}

// An entry's position is its seed and its place in the merged file: entry n becomes page n + 1,
// behind the cover. Fields are given by position, so a new field in Coding belongs at the end.
const Coding kCodings[] = {
    {"G3 1-D", COMPRESSION_CCITTFAX3},
    {"G3 1-D, byte-aligned lines, least significant bit first", COMPRESSION_CCITTFAX3,
     GROUP3OPT_FILLBITS, FILLORDER_LSB2MSB},
    {"G3 2-D", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
    {"G3 2-D in strips of 50 rows", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FILLORDER_MSB2LSB,
     50},
    {"G4", COMPRESSION_CCITTFAX4},
    {"G4 in strips of 16 rows", COMPRESSION_CCITTFAX4, 0, FILLORDER_LSB2MSB, 16},
    {"G4 standard, B4 wide", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB, 0, 2048, 204, 98},
    {"G4 superfine, A3 wide", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB, 0, 2432, 204, 391},
    {"G4, resolution in centimetres", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB, 0, 1728, 80.3f,
     77.2f, RESUNIT_CENTIMETER},
    {"G4, black as 0", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB, 0, 1728, 204, 196, RESUNIT_INCH,
     PHOTOMETRIC_MINISBLACK},
    {"G4, bottom row first", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB, 0, 1728, 204, 196,
     RESUNIT_INCH, PHOTOMETRIC_MINISWHITE, ORIENTATION_BOTLEFT},
    {"not compressed", COMPRESSION_NONE},
    {"PackBits", COMPRESSION_PACKBITS},
};

// Whether the merger takes the page as it is coded.
bool copiedAsCoded(const Coding& coding)
{
    // Width, resolution, strips, fill order and options play no part here. A page that fails one
    // of these conditions is expected to come out coded as G4.
    return (coding.compression == COMPRESSION_CCITTFAX3 ||
            coding.compression == COMPRESSION_CCITTFAX4) &&
           coding.photometric == PHOTOMETRIC_MINISWHITE &&
           coding.orientation == ORIENTATION_TOPLEFT;
}

} // namespace

TEST(FaxPageMerger, PagesOfEveryCodingAreMergedPelForPelAndFaxCodedOnesAsTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string cover = dir.filePath("cover.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(cover, 1));
    std::vector<std::string> inputs{cover};
    std::vector<QImage> expected;
    for (const Coding& coding : kCodings) {
        // The seed is the number of pages before this one, taken before the push: 0 for the first.
        // The file name below uses the number after it, so the files start at 1.tif.
        expected.push_back(patternPage(coding, static_cast<int>(expected.size())));
        inputs.push_back(dir.filePath(QString::number(expected.size()) + ".tif").toStdString());
        ASSERT_TRUE(writeCoded(inputs.back(), coding, expected.back())) << coding.what;
    }
    const std::string out = dir.filePath("out.tif").toStdString();
    auto merged = FaxPageMerger::merge(inputs, out);
    ASSERT_TRUE(merged.ok()) << FaxPageMerger::toString(merged.error());
    ASSERT_EQ(merged.value(), static_cast<int>(std::size(kCodings)) + 1);
    auto reader = kx::CFaxTiffReader::Open(kx::ToQtPath(out));
    auto coverReader = kx::CFaxTiffReader::Open(kx::ToQtPath(cover));
    ASSERT_TRUE(reader.ok() && coverReader.ok());
    auto first = reader.value()->ReadPage(0);
    auto coverPage = coverReader.value()->ReadPage(0);
    ASSERT_TRUE(first.ok() && coverPage.ok());
    EXPECT_TRUE(kx::CFaxImage::PackRows(first.value()) ==
                kx::CFaxImage::PackRows(coverPage.value()))
        << "the cover page";
    // The tags are read apart from the pictures, because a page decoded and coded again could
    // match pel for pel and still not have been copied.
    const auto tags = kx::test::readTiffPages(kx::ToQtPath(out));
    ASSERT_EQ(tags.size(), std::size(kCodings) + 1);
    for (std::size_t n = 0; n < std::size(kCodings); ++n) {
        const Coding& coding = kCodings[n];
        SCOPED_TRACE(coding.what);
        // Page 0 is the cover, so the coded pages start at 1.
        auto page = reader.value()->ReadPage(static_cast<int>(n) + 1);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page.value().size(), expected[n].size());
        EXPECT_EQ(kx::CFaxImage::DpiX(page.value()), kx::CFaxImage::DpiX(expected[n]));
        EXPECT_EQ(kx::CFaxImage::DpiY(page.value()), kx::CFaxImage::DpiY(expected[n]));
        EXPECT_TRUE(kx::CFaxImage::PackRows(page.value()) == kx::CFaxImage::PackRows(expected[n]))
            << "not pel for pel";
        // A G3 page must still be G3 after the merge; finding G4 there would mean it had been
        // coded again.
        EXPECT_EQ(tags[n + 1].compression,
                  copiedAsCoded(coding) ? coding.compression : COMPRESSION_CCITTFAX4);
    }
}

TEST_F(MediaTest, AFaxOfPagesCopiedInTheirCodingsArrivesPelForPel)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("cover.tif"), 1));
    std::string files = path("cover.tif") + "|";
    std::vector<QImage> sent;
    // Six entries pass the filter: the four in G3, plain G4 and G4 in strips of 16 rows. With the
    // cover the far end must receive seven pages.
    for (const Coding& coding : kCodings) {
        // What the far end takes: a fax coding, A4 wide, at a fax resolution.
        if (!copiedAsCoded(coding) || coding.width != 1728 || coding.unit != RESUNIT_INCH)
            continue;
        sent.push_back(patternPage(coding, static_cast<int>(sent.size())));
        const std::string file = path((std::to_string(sent.size()) + ".tif").c_str());
        ASSERT_TRUE(writeCoded(file, coding, sent.back())) << coding.what;
        files += file + "|";
    }
    farEndReceivesFax(path("far.tif"), "FAR END");
    auto fax = QRVFax::New(m_line.get());
    // No system name: no header line, so the pages arrive as they are.
    ASSERT_EQ(fax->OpenSend(files, "555 0199", "5550142", "", "", "", "", m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    // The system's stream can stop before the far end's machine has finished, so its outcome and
    // its file are looked at only after this second wait.
    ASSERT_TRUE(waitFor([&] { return m_farFax->finished(); }));
    EXPECT_EQ(m_farFax->outcome(), kx::dsp::FaxTerminal::Outcome::Done);
    auto received = kx::CFaxTiffReader::Open(kx::ToQtPath(path("far.tif")));
    ASSERT_TRUE(received.ok());
    ASSERT_EQ(received.value()->PageCount(), static_cast<int>(sent.size()) + 1);
    for (std::size_t n = 0; n < sent.size(); ++n) {
        SCOPED_TRACE(n);
        auto page = received.value()->ReadPage(static_cast<int>(n) + 1);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page.value().size(), sent[n].size());
        EXPECT_TRUE(kx::CFaxImage::PackRows(page.value()) == kx::CFaxImage::PackRows(sent[n]));
    }
    // The message carries a memory block that belongs to whoever receives it, so the test has to
    // free it.
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
}

TEST_F(MediaTest, FaxOfTwoFilesArrivesAsOneThreePageFax)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("one.tif"), 1));
    ASSERT_TRUE(kx::test::writeFaxTiff(path("two.tif"), 2));
    farEndReceivesFax(path("far.tif"), "FAR END 3");

    auto fax = QRVFax::New(m_line.get());
    // The list as the fax transport writes it: every name followed by a bar. No system name: no
    // header line, so the pages arrive with exactly their own black rows.
    ASSERT_EQ(fax->OpenSend(path("one.tif") + "|" + path("two.tif") + "|", "555 0199", "5550142",
                            "", "", "", "", m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_DONE);
    EXPECT_EQ(fax->GetPages(), 3);
    // One message per page sent, counted through both files and not afresh for the second.
    EXPECT_EQ(m_window.of(MSGID_QRV_FAX_PAGE).size(), 3u);
    ASSERT_TRUE(waitFor([&] { return m_farFax->finished(); }));
    EXPECT_EQ(m_farFax->outcome(), kx::dsp::FaxTerminal::Outcome::Done);
    // The pages of one.tif come first, then the two of two.tif; the reverse order would read 10,
    // 20, 10.
    EXPECT_EQ(blackRowsPerPage(path("far.tif")), (std::vector<int>{10, 10, 20}));
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
}

// Nothing is started here: OpenSend itself must return the error, before a call is made. A list
// that names no file is bad input, while a file that is absent or cannot be sent gives the
// missing-file result, wherever it stands in the list.
TEST_F(MediaTest, FaxListsThatCannotBeSentAreRefusedAtOpening)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("one.tif"), 1));
    ASSERT_TRUE(kx::test::writeTiffPage(path("colour.tif"), {1728, 100, 204, 196, 1}, 8, 3));
    ASSERT_TRUE(kx::test::writeTiffCutAfterDirectory(path("cut.tif")));
    struct Case
    {
        std::string files;
        LONG result;
    };
    const Case cases[] = {
        {"", QRVERR_BAD_INPUT},
        {"|", QRVERR_BAD_INPUT},
        {path("one.tif") + "|" + path("none.tif") + "|", QRVERR_NO_FILE},
        {path("none.tif") + "|", QRVERR_NO_FILE},
        // A single file is checked as a list is, before anything is dialled.
        {path("colour.tif"), QRVERR_NO_FILE},
        {path("cut.tif") + "|", QRVERR_NO_FILE},
        {path("one.tif") + "|" + path("colour.tif") + "|", QRVERR_NO_FILE},
        // A fax-coded page whose strip is missing is not copied: the merge finds it cut.
        {path("one.tif") + "|" + path("cut.tif") + "|", QRVERR_NO_FILE},
        {path("one.tif") + "|", QRV_OK}, // one file, with the transport's bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        // A new stream for each case, so that a refusal cannot influence the next one.
        auto fax = QRVFax::New(m_line.get());
        EXPECT_EQ(fax->OpenSend(c.files, "1", "5550142", "", "", "", "", m_window.GetSafeHwnd()),
                  c.result);
    }
}
