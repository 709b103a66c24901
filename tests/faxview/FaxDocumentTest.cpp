// The fax document over fax files: pages by number, the resolution of normal pages, zoom,
// rotation, deleting pages and the enabling of the commands.
#include "FaxViewerFixture.h"
#include "faxview/CGotoPageDlg.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "resources/module/FaxViewIds.h"
#include "tests/support/CScriptedMessageBoxes.h"

#include <QFile>
#include <tiffio.h>

using kx::CFaxImage;
using kx::FaxResolution;

namespace {

// Most tests here write a small fax through the fixture, open it, send the document the commands a
// menu would send, and read the outcome back from the current page, the title and the enabled
// state of the commands. CurrentMarker tells which page of the file is shown, so a page can be
// told from its position once others are deleted. The steps of a test build on the state left by
// the earlier ones. The test of bad files sets up its own document and view, and the dialog test
// opens no fax at all.
const std::vector<FaxResolution> kFourFine(4, FaxResolution::Fine);

// A one-page TIFF of any shape, made with libtiff itself: its strip is one row of zeros.
QByteArray ForeignTiff(const QString& path, uint32_t width, uint32_t lines, uint16_t bits)
{
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, lines);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // As many rows per strip as the image has lines makes a single strip, so the one write to
    // strip 0 below is the whole image data.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, lines);
    // The extra byte covers a width whose bits do not fill whole bytes: 1728 pels of 1 bit give
    // 216 + 1 bytes, of 8 bits 1728 + 1.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * bits / 8 + 1, 0);
    // A raw strip is stored as given, whatever length the header claims, so an image of 4000000
    // lines still makes a tiny file.
    TIFFWriteRawStrip(tif, 0, row.data(), static_cast<tmsize_t>(row.size()));
    // Closing writes the directory to the file, so it has to come before the file is read back.
    TIFFClose(tif);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST_F(FaxViewerTest, PagesOutsideTheFileGiveNoneAndKeepTheCurrentPage)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kFourFine)));
    // Kept as a pointer, so the loop can show that a refused page number leaves the very same page
    // object current.
    CFaxPage* current = Doc().GetCurrentPage();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(CurrentMarker(), 1);
    // 0 and 5 lie just outside the valid range of 1 to 4.
    for (int page : {0, -1, 5}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Doc().GetPage(page), nullptr);
        EXPECT_EQ(Doc().GetCurrentPage(), current);
    }
    EXPECT_EQ(Doc().GetVisiblePages(), 4);
    EXPECT_EQ(Doc().GetTitle(), "Fax -1 - Page 1 of 4");
}

TEST_F(FaxViewerTest, NormalPageShowsTwiceAsTallAndKeepsItsResolution)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", {FaxResolution::Normal}, 500)));
    const CFaxPage& page = *Doc().GetCurrentPage();
    // The 500 lines of the file become 1000 rows, yet DpiY below still reports the 98 of a normal
    // page: the doubling serves the display and does not turn the page into a fine one.
    EXPECT_EQ(page.GetSize(), QSize(1728, 1000));
    EXPECT_EQ(page.m_image.height(), 1000);
    EXPECT_EQ(CFaxImage::DpiX(page.m_image), 204);
    EXPECT_EQ(CFaxImage::DpiY(page.m_image), 98);
    // The marker squares, 40 lines in the file, are 80 lines tall on the screen.
    EXPECT_TRUE(IsBlack(page.m_image, QPoint(30, 20 * 2 + 79)));
    // The square begins at row 40 and its last row is 40 + 80 - 1 = 119, the one tested above; row
    // 121 is past it.
    EXPECT_FALSE(IsBlack(page.m_image, QPoint(30, 20 * 2 + 81)));
}

TEST_F(FaxViewerTest, ZoomStepsByTenUpTo205AndDownTo5ThenIsRefused)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kFourFine)));
    EXPECT_EQ(Doc().GetCurrentPage()->m_dZoom, 25.0);
    // Each start is one step of ten away from its limit: 195 + 10 = 205 and 15 - 10 = 5. The first
    // command must therefore work and the second must not.
    const struct
    {
        double start;
        UINT command;
        double reached;
    } cases[] = {{195.0, ID_FAX_ZOOM_IN, 205.0}, {15.0, ID_FAX_ZOOM_OUT, 5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Doc().SetPageZoom(c.start, 1.0);
        EXPECT_TRUE(Doc().OnUpdateCommand(c.command).bEnabled);
        Doc().OnCommand(c.command);
        EXPECT_EQ(Doc().GetCurrentPage()->m_dZoom, c.reached);
        EXPECT_FALSE(Doc().OnUpdateCommand(c.command).bEnabled);
        // Sent although the command is disabled: the document has to hold the limit itself and not
        // rely on the menu state.
        Doc().OnCommand(c.command);
        EXPECT_EQ(Doc().GetCurrentPage()->m_dZoom, c.reached);
        // The cast drops the fraction: at 205 the width is 3542.4, shown as 3542, and at 5 it is
        // 86.4, shown as 86.
        EXPECT_EQ(Doc().GetCurrentPage()->m_rcDisplay.width(),
                  static_cast<int>(1728 * c.reached / 100));
    }
}

TEST_F(FaxViewerTest, FitComputesTheZoomOnceAndItCarriesToTheNextPage)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kFourFine)));
    Doc().OnCommand(ID_FAX_FIT);
    const double fitted = Doc().GetCurrentPage()->m_dZoom;
    // 800 / 1728 gives about 46.3 percent.
    EXPECT_NEAR(fitted, 100.0 * 800 / 1728, 1.0); // the page is as wide as the view
    // Half the width would call for about 23 percent if the fit followed the window; the zoom must
    // stay as it was computed.
    View().resize(400, 300);
    EXPECT_EQ(Doc().GetCurrentPage()->m_dZoom, fitted);
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    EXPECT_EQ(CurrentMarker(), 2);
    EXPECT_EQ(Doc().GetCurrentPage()->m_dZoom, fitted);
}

TEST_F(FaxViewerTest, FourQuarterTurnsRestoreTheImage)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kFourFine)));
    // QImage shares its data until one side is changed, so this copy keeps the unturned picture.
    const QImage before = Doc().GetCurrentPage()->m_image;
    Doc().OnCommand(ID_FAX_ROTATE_90);
    // A quarter turn swaps width and height. In a page of 600 lines the pel (x, y) moves to (599 -
    // y, x), which takes (30, 30) to (569, 30), the point tested next.
    EXPECT_EQ(Doc().GetCurrentPage()->m_image.size(), before.size().transposed());
    // The marker stood at the top left; a clockwise turn puts it at the top right.
    EXPECT_TRUE(IsBlack(Doc().GetCurrentPage()->m_image, QPoint(600 - 1 - 30, 30)));
    Doc().OnCommand(ID_FAX_ROTATE_180);
    // 90 + 180 + 90 makes a full turn, so the rotation is back at 0 and not at 360.
    Doc().OnCommand(ID_FAX_ROTATE_90);
    EXPECT_EQ(Doc().GetCurrentMarkup()->m_nRotation, 0);
    // Both sides are converted because QImage treats pictures of different formats as unequal even
    // where their pels agree.
    EXPECT_EQ(Doc().GetCurrentPage()->m_image.convertToFormat(QImage::Format_RGB32),
              before.convertToFormat(QImage::Format_RGB32));
    // The rotation belongs to the page: it is there again after a visit to another page.
    Doc().OnCommand(ID_FAX_ROTATE_270);
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    Doc().OnCommand(ID_FAX_PREV_PAGE);
    EXPECT_EQ(Doc().GetCurrentPage()->m_image.size(), before.size().transposed());
}

TEST_F(FaxViewerTest, DeletingPagesRenumbersThePositionsShown)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kFourFine)));
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    Doc().OnCommand(ID_FAX_DELETE_PAGE);
    // The third page of the file has moved up to position 2: the marker follows the page, the
    // position and the title follow what is left.
    EXPECT_EQ(CurrentMarker(), 3);
    EXPECT_EQ(Doc().GetCurrentMarkup()->m_nPosition, 2);
    EXPECT_EQ(Doc().GetTitle(), "Fax -1 - Page 2 of 3");
    // Deleting the last position shows the first.
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    EXPECT_EQ(CurrentMarker(), 4);
    // Pages 1, 3 and 4 are left at this point and 4 is the last of them, so no following page can
    // take its place.
    Doc().OnCommand(ID_FAX_DELETE_PAGE);
    EXPECT_EQ(CurrentMarker(), 1);
    EXPECT_EQ(Doc().GetVisiblePages(), 2);
    // Deleted pages alone are a change to apply; no annotation was drawn in this test.
    EXPECT_TRUE(Doc().OnUpdateCommand(ID_FAX_APPLY).bEnabled);
}

TEST_F(FaxViewerTest, CommandsAreEnabledByPagesZoomAndTyping)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", {FaxResolution::Fine, FaxResolution::Fine})));
    struct Expect
    {
        UINT command;
        bool enabled;
    };
    // The traces name the state and the command, because one expectation serves every row and its
    // line alone would not tell which row failed.
    auto check = [&](const char* state, std::initializer_list<Expect> expected) {
        SCOPED_TRACE(state);
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.command);
            EXPECT_EQ(View().OnUpdateCommand(e.command).bEnabled, e.enabled);
        }
    };
    check("first of two pages", {{ID_FAX_PREV_PAGE, false},
                                 {ID_FAX_NEXT_PAGE, true},
                                 {ID_FAX_GOTO_PAGE, true},
                                 {ID_FAX_DELETE_PAGE, true},
                                 {ID_FAX_APPLY, false},
                                 {ID_FAX_SAVE_AS, true},
                                 {ID_FILE_PRINT, true},
                                 {ID_FAX_EXPORT_PAGE, true},
                                 {ID_FAX_FONT, false},
                                 {ID_FAX_DELETE_OBJECT, false}});
    // Leaves a single page, which turns off paging, going to a page and deleting, so the last page
    // cannot be removed. The deletion also turns Apply on.
    Doc().OnCommand(ID_FAX_DELETE_PAGE);
    check("one page left", {{ID_FAX_PREV_PAGE, false},
                            {ID_FAX_NEXT_PAGE, false},
                            {ID_FAX_GOTO_PAGE, false},
                            {ID_FAX_DELETE_PAGE, false},
                            {ID_FAX_ROTATE_90, true},
                            {ID_FAX_APPLY, true}});
    // Typing a text turns the page commands off and checks the text tool.
    Doc().OnCommand(ID_FAX_TOOL_TEXT);
    Drag({100, 100}, {300, 160});
    // An assertion, since everything that follows presumes that the drag has opened a text for
    // typing.
    ASSERT_EQ(Doc().GetEditMode(), CFaxDocument::kTypingMode);
    check("typing", {{ID_FAX_ROTATE_90, false},
                     {ID_FAX_ZOOM_IN, false},
                     {ID_FAX_FIT, false},
                     {ID_FAX_TO_FRONT, false},
                     {ID_FAX_DELETE_OBJECT, true},
                     {ID_FAX_FONT, true}});
    EXPECT_TRUE(Doc().OnUpdateCommand(ID_FAX_TOOL_TEXT).bChecked);
    EXPECT_FALSE(Doc().OnUpdateCommand(ID_FAX_TOOL_SELECT).bChecked);
    // The text tool leaves the typing alone; any other tool ends it.
    Doc().OnCommand(ID_FAX_TOOL_TEXT);
    EXPECT_EQ(Doc().GetEditMode(), CFaxDocument::kTypingMode);
    Doc().OnCommand(ID_FAX_TOOL_LINE);
    EXPECT_EQ(Doc().GetEditMode(), 0);
    EXPECT_EQ(View().GetEditControl(), nullptr);
    EXPECT_TRUE(Doc().OnUpdateCommand(ID_FAX_TOOL_LINE).bChecked);
}

TEST_F(FaxViewerTest, DamagedOrForeignFilesAreReportedAndNeverWritten)
{
    // Has to exist before the view starts up, as the report about the bad page is read back from
    // it.
    CScriptedMessageBoxes boxes;
    // The first case passes an explicit length of 11 so that the bytes after the embedded zero are
    // kept. It begins like a TIFF but holds no usable directory. The next three are well-formed
    // TIFFs with a depth or size that is refused, and the last is the first 300 bytes of a proper
    // fax.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not a tiff", QByteArray("II*\0garbage", 11)},
        {"grey", ForeignTiff(QString::fromStdString(Path("grey.tif")), 1728, 100, 8)},
        {"absurdly long", ForeignTiff(QString::fromStdString(Path("long.tif")), 1728, 4000000, 1)},
        {"absurdly wide", ForeignTiff(QString::fromStdString(Path("wide.tif")), 3000000, 10, 1)},
        {"cut",
         [&] {
             QFile file(QString::fromStdString(WriteFax("whole.tif", kFourFine)));
             file.open(QIODevice::ReadOnly);
             return file.read(300);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("bad.tif");
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closed here so that the bytes have reached the file before the document opens it.
        file.close();
        bool closed = false;
        m_pDoc = std::make_unique<CFaxDocument>(App());
        // Opening succeeds even for these files; the trouble shows only when OnInitialUpdate has
        // to show the first page.
        ASSERT_TRUE(m_pDoc->OnOpenDocument(path));
        m_pView = std::make_unique<CFaxView>(m_pDoc.get());
        // Set before OnInitialUpdate, because the request to close comes during that call.
        m_pView->SetCloseRequest([&] { closed = true; });
        EXPECT_FALSE(m_pView->OnInitialUpdate());
        EXPECT_TRUE(closed);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_NE(boxes.Shown().back().strText.find("Page 1 of this fax cannot be shown"),
                  std::string::npos);
        EXPECT_TRUE(m_pDoc->QuerySave());
        Close();
        QFile again(QString::fromStdString(path));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        // The file must be the same byte for byte after opening, the failed display and closing.
        EXPECT_EQ(again.readAll(), c.bytes);
    }
}

TEST_F(FaxViewerTest, TheGoToPageDialogProposesTheNextPageAndRefusesOthers)
{
    // From page 1 of 4 the proposal is 2; from the last page it wraps round to 1.
    const struct
    {
        int current, count, proposed;
    } proposals[] = {{1, 4, 2}, {4, 4, 1}};
    for (const auto& p : proposals) {
        SCOPED_TRACE(p.current);
        CGotoPageDlg dialog(CResourceModuleStack::Process(), p.current, p.count);
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FAX_GOTO_NUMBER), std::to_string(p.proposed));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_FAX_GOTO_LABEL), "Go to page (1 to 4):");
        dialog.DestroyWindow();
    }
    // One dialog takes all the refused entries in turn, so each refusal must also leave it open
    // and usable for the next entry.
    CGotoPageDlg dialog(CResourceModuleStack::Process(), 1, 4);
    ASSERT_TRUE(dialog.Create());
    CScriptedMessageBoxes boxes;
    // Just below the range, just above it, not a number, and negative.
    for (const char* refused : {"0", "5", "x", "-2"}) {
        SCOPED_TRACE(refused);
        dialog.SetDlgItemText(IDC_FAX_GOTO_NUMBER, refused);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(dialog.IsEnded());
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().strText, "Please enter a page number between 1 and 4.");
    }
    dialog.SetDlgItemText(IDC_FAX_GOTO_NUMBER, "3");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetResult(), IDOK);
    EXPECT_EQ(dialog.m_nPage, 3);
}
