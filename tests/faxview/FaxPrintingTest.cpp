// Printing a fax to PDF and reading the printout back with Qt's PDF module: the range of
// display positions, deleted pages, and annotations (in the preview only).
#include "FaxViewerFixture.h"
#include "resources/module/FaxViewIds.h"

#include <QPdfDocument>
#include <QPrinter>

using kx::FaxResolution;

namespace {

const std::vector<FaxResolution> kThreeFine(3, FaxResolution::Fine);

} // namespace

class FaxPrintingTest : public FaxViewerTest
{
protected:
    // Prints display positions from to to, and answers the printout's pages as images at the
    // page's own width (1728 pels across).
    std::vector<QImage> Print(int from, int to, bool preview)
    {
        const QString pdf = QString::fromStdString(Path("print.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        EXPECT_TRUE(View().PrintPages(printer, from, to, preview));
        QPdfDocument document;
        EXPECT_EQ(document.load(pdf), QPdfDocument::Error::None);
        std::vector<QImage> pages;
        for (int page = 0; page < document.pageCount(); ++page) {
            const QSizeF points = document.pagePointSize(page);
            const QSize size(1728, static_cast<int>(1728 * points.height() / points.width()));
            pages.push_back(document.render(page, size).convertToFormat(QImage::Format_RGB32));
        }
        return pages;
    }
};

TEST_F(FaxPrintingTest, RangesArePrintedByDisplayPositionWithinTheVisiblePages)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kThreeFine, 2200)));
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    Doc().OnCommand(ID_FAX_DELETE_PAGE);
    const double zoom = Doc().GetCurrentPage()->m_dZoom;
    const struct
    {
        int from, to;
        std::vector<int> markers;
    } cases[] = {{0, 0, {1}}, {1, 9, {1, 3}}, {2, 2, {3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
        const std::vector<QImage> pages = Print(c.from, c.to, false);
        std::vector<int> markers;
        for (const QImage& page : pages)
            markers.push_back(Marker(page));
        EXPECT_EQ(markers, c.markers);
    }
    // Back on the page and the zoom shown before.
    EXPECT_EQ(CurrentMarker(), 3);
    EXPECT_EQ(Doc().GetCurrentPage()->m_dZoom, zoom);
}

TEST_F(FaxPrintingTest, ThePrintoutLacksUnsavedAnnotationsThePreviewHasThem)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", {FaxResolution::Fine}, 2200)));
    CMarkupObject& block = AddObject(MarkupKind::Rectangle, {800, 800}, {1200, 1200});
    block.kind = MarkupKind::Block;
    block.nHatch = Qt::SolidPattern;
    const std::vector<QImage> printed = Print(1, 1, false);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_FALSE(IsBlack(printed[0], {1000, 1000}));
    EXPECT_EQ(Marker(printed[0]), 1);
    const std::vector<QImage> preview = Print(1, 1, true);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_TRUE(IsBlack(preview[0], {1000, 1000}));
    EXPECT_EQ(Marker(preview[0]), 1);
}
