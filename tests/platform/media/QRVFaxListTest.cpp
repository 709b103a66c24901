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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using kx::test::blackRowsPerPage;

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
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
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
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const bool ok = work();
        getrusage(RUSAGE_SELF, &after);
        const long growth = ok ? (after.ru_maxrss - before.ru_maxrss) * 1024 : -1;
        const bool written = write(pipeEnds[1], &growth, sizeof growth) == sizeof growth;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    long growth = -1;
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

} // namespace

TEST(FaxPageMerger, MergesPageByPageInTheMemoryOfOnePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string input = dir.filePath("big.tif").toStdString();
    const std::string small = dir.filePath("small.tif").toStdString();
    const std::string out = dir.filePath("out.tif").toStdString();
    constexpr int kPages = 20;
    {
        auto writer =
            kx::CFaxTiffWriter::Create(kx::ToQtPath(input), kPages, kx::FaxCompression::G4);
        ASSERT_TRUE(writer.ok());
        for (int n = 0; n < kPages; ++n)
            ASSERT_TRUE(writer.value()->AddPage(largestPage(n)).ok());
        ASSERT_TRUE(writer.value()->Commit().ok());
    }
    ASSERT_TRUE(kx::test::writeFaxTiff(small, 1));

    const long growth = peakGrowthOf([&] {
        auto merged = FaxPageMerger::merge({small, input}, out);
        return merged.ok() && merged.value() == kPages + 1;
    });
    ASSERT_GE(growth, 0) << "the merge failed";
    // The address sanitizer keeps freed memory in quarantine: resident memory says nothing there.
    if (!kx::test::kAddressSanitizer) {
        const long pageBytes =
            kx::CFaxTiffReader::kMaxPageWidth / 8 * kx::CFaxTiffReader::kMaxPageLines;
        EXPECT_LT(growth, 4 * pageBytes) << "a merge of " << kPages << " pages of " << pageBytes
                                         << " bytes each took " << growth << " bytes";
    }
    std::vector<int> expected{10};
    for (int n = 0; n < kPages; ++n)
        expected.push_back(100 * (n + 1));
    EXPECT_EQ(blackRowsPerPage(out), expected);
}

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
    EXPECT_EQ(m_window.of(MSGID_QRV_FAX_PAGE).size(), 3u);
    ASSERT_TRUE(waitFor([&] { return m_farFax->finished(); }));
    EXPECT_EQ(m_farFax->outcome(), kx::dsp::FaxTerminal::Outcome::Done);
    EXPECT_EQ(blackRowsPerPage(path("far.tif")), (std::vector<int>{10, 10, 20}));
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
}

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
        {path("one.tif") + "|", QRV_OK}, // one file, with the transport's bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        auto fax = QRVFax::New(m_line.get());
        EXPECT_EQ(fax->OpenSend(c.files, "1", "5550142", "", "", "", "", m_window.GetSafeHwnd()),
                  c.result);
    }
}
