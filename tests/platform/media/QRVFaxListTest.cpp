// A fax sent from a list of files: the pages of every file go out in one call, in list order.
#include "platform/dsp/FaxTerminal.h"
#include "platform/media/FaxPageMerger.h"
#include "platform/media/QRVFax.h"
#include "tests/platform/media/MediaFixture.h"
#include "tests/support/FaxPages.h"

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
