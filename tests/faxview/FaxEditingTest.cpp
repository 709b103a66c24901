// Annotation editing with the mouse in a real view: coordinates in four rotations, drawing,
// hit tests, handles, dragging, deleting, reordering and typing texts.
#include "FaxViewerFixture.h"
#include "faxview/CEditText.h"
#include "faxview/MarkupFont.h"
#include "resources/module/FaxViewIds.h"

#include <QTest>

using kx::FaxResolution;

namespace {

// At zoom 50 a page pel is half a window pel; the view is not scrolled.
constexpr double kZoom = 50.0;

} // namespace

// Plays mouse and keyboard input into a view and checks the annotations it leaves behind. SetUp
// opens one page of 1728 x 1000 at half scale, so a distance in the window is twice as long on the
// page. Draw picks a tool and drags with it, and Objects gives the current page's live list, whose
// rectangles and points are in page coordinates. Input is given in window pels, so expected values
// have to be converted, with the rotation taken into account. Later steps often rely on the
// selection left by earlier ones.
class FaxEditingTest : public FaxViewerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Open(WriteFax("fax.tif", {FaxResolution::Fine}, 1000)));
        Doc().SetPageZoom(kZoom, 0.5);
    }
    void Rotate(int angle)
    {
        // Turns the page further from where it stands. Any angle other than 90 and 180 ends up as
        // 270, so 0 must not be passed.
        Doc().OnCommand(angle == 90    ? ID_FAX_ROTATE_90
                        : angle == 180 ? ID_FAX_ROTATE_180
                                       : ID_FAX_ROTATE_270);
    }
    void Draw(UINT tool, QPoint from, QPoint to)
    {
        // The tool is chosen anew for each shape because the document falls back to the select
        // tool once one is drawn.
        Doc().OnCommand(tool);
        Drag(from, to);
    }
    const std::vector<std::unique_ptr<CMarkupObject>>& Objects()
    {
        return Doc().GetCurrentMarkup()->m_Objects;
    }
};

TEST_F(FaxEditingTest, PageAndWindowPositionsMapBothWaysInEveryRotation)
{
    // The page is 1728 x 1000; shown at scale 0.5.
    const struct
    {
        int rotation;
        QPoint page;
        QPoint window;
    } cases[] = {
        {0, {0, 0}, {0, 0}},          {0, {200, 100}, {100, 50}},   {90, {0, 0}, {500, 0}},
        {90, {200, 100}, {450, 100}}, {180, {0, 0}, {864, 500}},    {180, {200, 100}, {764, 450}},
        {270, {0, 0}, {0, 864}},      {270, {200, 100}, {50, 764}},
    };
    int rotation = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        if (c.rotation != rotation) {
            // The table holds absolute angles while the commands turn by steps, hence the
            // difference.
            Rotate(c.rotation - rotation);
            rotation = c.rotation;
        }
        QPoint point = c.page;
        // At 90 degrees page (200, 100) goes to x = (1000 - 100) / 2 = 450 and y = 200 / 2 = 100.
        // The same variable is then mapped back; the page positions and sizes are even, so halving
        // loses nothing.
        View().PageToScreen(&point, TRUE);
        EXPECT_EQ(point, c.window);
        View().ScreenToPage(&point);
        EXPECT_EQ(point, c.page);
    }
}

TEST_F(FaxEditingTest, DrawnShapesAreKeptInPageCoordinatesAndSelected)
{
    Rotate(90);
    Draw(ID_FAX_TOOL_RECTANGLE, {100, 50}, {200, 150});
    ASSERT_EQ(Objects().size(), 1u);
    const CMarkupObject& rect = *Objects()[0];
    EXPECT_EQ(rect.kind, MarkupKind::Rectangle);
    // Window (100, 50) on a page turned 90: page (100, 1000 - 200).
    EXPECT_EQ(rect.rcNormal, QRect(QPoint(100, 600), QPoint(300, 800)));
    EXPECT_EQ(Doc().m_nTool, CFaxDocument::ToolSelect);
    // With a shape selected the edit mode is that shape's kind; with nothing selected it is 0.
    EXPECT_EQ(Doc().GetEditMode(), static_cast<int>(MarkupKind::Rectangle));
    EXPECT_TRUE(Doc().IsModified());
    // Its handles stand on the corners shown: the first at the top left of the window.
    EXPECT_TRUE(View().GetHandles()[0].contains(QPoint(100, 50)));
    // Handle 1 is the bottom right corner as shown in the window, not as it lies on the turned
    // page.
    EXPECT_TRUE(View().GetHandles()[1].contains(QPoint(200, 150)));
    EXPECT_EQ(View().GetHandles()[0].size(), QSize(8, 8));
    // Freehand strokes collect every point.
    Draw(ID_FAX_TOOL_FREEHAND, {300, 300}, {340, 320});
    EXPECT_EQ(Objects().back()->points.size(), 3u);
    EXPECT_TRUE(Objects().back()->bFinished);
}

TEST_F(FaxEditingTest, HitTestsFindLinesWithinTwoPelsAndTheTopmostShape)
{
    Draw(ID_FAX_TOOL_LINE, {100, 100}, {300, 200});
    Draw(ID_FAX_TOOL_LINE, {100, 400}, {300, 400});
    // The reach is measured in window pels, square to the line. The first line falls 1 for every 2
    // across, so (200, 152) is about 1.8 away and hits, while (200, 154) is about 3.6 away and
    // misses. The ends reach just as far: (302, 400) hits and (303, 400) does not.
    const struct
    {
        QPoint click;
        int line; // the line hit, -1 for none
    } cases[] = {
        {{200, 150}, 0},  {{200, 152}, 0},  {{202, 150}, 0}, {{100, 98}, 0},
        {{200, 154}, -1}, {{99, 103}, -1},  {{50, 50}, -1},  {{200, 402}, 1},
        {{200, 398}, 1},  {{200, 403}, -1}, {{302, 400}, 1}, {{303, 400}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.click.x() << "," << c.click.y());
        Press(c.click);
        Release(c.click);
        EXPECT_EQ(Doc().GetEditMode(), c.line < 0 ? 0 : static_cast<int>(MarkupKind::Line));
        if (c.line >= 0) {
            EXPECT_EQ(Doc().GetCurrentObject(), Objects()[static_cast<std::size_t>(c.line)].get());
        }
    }
    // Of two overlapping rectangles the later lies on top; sending it back turns that round.
    Draw(ID_FAX_TOOL_RECTANGLE, {400, 100}, {600, 300});
    Draw(ID_FAX_TOOL_ELLIPSE, {500, 200}, {700, 400});
    // This point lies inside both shapes, also within the curve of the ellipse and not merely in
    // its frame.
    Press({550, 250});
    Release({550, 250});
    EXPECT_EQ(Doc().GetEditMode(), static_cast<int>(MarkupKind::Ellipse));
    View().OnCommand(ID_FAX_TO_BACK);
    // The order of the list is the stacking order, with the bottom shape first.
    EXPECT_EQ(Objects().front()->kind, MarkupKind::Ellipse);
    Press({550, 250});
    Release({550, 250});
    EXPECT_EQ(Doc().GetEditMode(), static_cast<int>(MarkupKind::Rectangle));
}

TEST_F(FaxEditingTest, HandlesSizeTheCornerShownInEveryRotation)
{
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        // Opened afresh for each angle, so that no shape or rotation is left from the last round;
        // the zoom has to be set again as well.
        Open(WriteFax("r.tif", {FaxResolution::Fine}, 1000));
        Doc().SetPageZoom(kZoom, 0.5);
        // Rotate takes 0 for a turn of 270, so the unturned case must skip it.
        if (rotation != 0)
            Rotate(rotation);
        Draw(ID_FAX_TOOL_RECTANGLE, {100, 100}, {200, 200});
        const CMarkupObject& rect = *Objects()[0];
        // A copy, since rect refers to the live object that the drag will change.
        const QRect before = rect.rcNormal;
        // Handle 42, the bottom right corner shown, dragged 20 window pels right and down.
        Move({200, 200}, Qt::NoButton);
        ASSERT_EQ(Doc().m_nHitHandle, 42);
        Drag({200, 200}, {220, 220});
        QPoint topLeft = rect.rcNormal.topLeft();
        QPoint bottomRight = rect.rcNormal.bottomRight();
        QRect shown = QRect(QPoint(0, 0), QPoint(0, 0));
        View().PageToScreen(&topLeft, TRUE);
        View().PageToScreen(&bottomRight, TRUE);
        // On a turned page the mapped corners may change places, so they are sorted again before
        // the comparison.
        shown = CPageMapping::NormalizeRect(topLeft, bottomRight);
        EXPECT_EQ(shown, QRect(QPoint(100, 100), QPoint(220, 220)));
        // 20 window pels are 40 page pels each way. The sum grows by 80 at every angle, even where
        // width and height have swapped.
        EXPECT_EQ(rect.rcNormal.width() + rect.rcNormal.height(),
                  before.width() + before.height() + 80);
    }
}

TEST_F(FaxEditingTest, ADragStopsAtThePageEdgeAndFreehandCannotBeSized)
{
    Draw(ID_FAX_TOOL_RECTANGLE, {700, 100}, {800, 150});
    const QSize size = Objects()[0]->rcNormal.size();
    // The rectangle spans 1400 to 1600 on the page, and 450 window pels would carry its right edge
    // to 2500. It stops at 1728 with its size kept, so it is held back and not clipped.
    Drag({750, 125}, {1200, 125});
    const CMarkupObject& rect = *Objects()[0];
    EXPECT_EQ(rect.rcNormal.right(), 1728);
    EXPECT_EQ(rect.rcNormal.size(), size);
    EXPECT_EQ(rect.rcNormal.top(), 200);
    Draw(ID_FAX_TOOL_FREEHAND, {100, 300}, {200, 300});
    Move({200, 300}, Qt::NoButton);
    EXPECT_EQ(Doc().m_nHitHandle, CFaxDocument::kNoHandle);
    Drag({150, 300}, {150, 350});
    // The stroke can still be moved: 50 window pels down take its first point from (200, 600) to
    // (200, 700).
    EXPECT_EQ(Objects().back()->points.front(), QPoint(200, 700));
}

TEST_F(FaxEditingTest, DeletedAnnotationsHideButStayForApply)
{
    Draw(ID_FAX_TOOL_BLOCK, {100, 100}, {200, 200});
    QTest::keyClick(&View(), Qt::Key_Delete);
    // The object stays in the list and is only marked, so Apply can still see it.
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_TRUE(Objects()[0]->bDeleted);
    EXPECT_EQ(Doc().GetEditMode(), 0);
    // A click in the middle of the deleted block must select nothing.
    Press({150, 150});
    Release({150, 150});
    EXPECT_EQ(Doc().GetEditMode(), 0);
    EXPECT_TRUE(Doc().OnUpdateCommand(ID_FAX_APPLY).bEnabled);
    const QImage shown = View().viewport()->grab().toImage();
    EXPECT_NE(shown.pixelColor(150, 150), QColor(Qt::black));
}

TEST_F(FaxEditingTest, ATextGrowsALineKeepingWhatWasTyped)
{
    Draw(ID_FAX_TOOL_TEXT, {100, 100}, {300, 130});
    CEditText* edit = View().GetEditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->hasFocus() || edit->isVisible());
    const int before = Objects()[0]->rcNormal.height();
    // Too long for one line of a frame 200 window pels wide, so the frame has to grow while the
    // keys arrive.
    const QString typed = QStringLiteral("The quick brown fox jumps over the lazy dog again");
    QTest::keyClicks(edit, typed);
    EXPECT_GT(Objects()[0]->rcNormal.height(), before);
    EXPECT_GE(edit->height() + 8, edit->LineCount() * QFontMetrics(edit->font()).height());
    // Ends the typing before the stored text, angle and font are checked.
    Doc().EndTyping();
    EXPECT_EQ(View().GetEditControl(), nullptr);
    const CMarkupObject& text = *Objects()[0];
    EXPECT_EQ(text.kind, MarkupKind::Text);
    EXPECT_EQ(text.strText, typed);
    EXPECT_EQ(text.nTextAngle, 0);
    // The height is kept in page pels: 16 on the screen at scale 0.5 is 32 on the page.
    EXPECT_DOUBLE_EQ(text.dFontHeight, 16 / 0.5);
    EXPECT_EQ(text.lfFont.lfFaceName, "Arial");
}

TEST_F(FaxEditingTest, ATextAtThePageFootGrowsUpwardsAndStaysOnThePage)
{
    // The page is 1000 lines high, shown at half size.
    Draw(ID_FAX_TOOL_TEXT, {100, 480}, {300, 498});
    CEditText* edit = View().GetEditControl();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Please call back about the second and third pages, "
                                          "which did not come through; thank you very much"));
    // Without several lines the frame would have no need to grow and the checks below would prove
    // nothing.
    ASSERT_GT(edit->LineCount(), 2);
    Doc().EndTyping();
    const QRect frame = Objects()[0]->rcNormal;
    // 999 is the last line of the page. The frame was drawn down to 996, so there is almost no
    // room left below it.
    EXPECT_LE(frame.bottom(), 999);
    EXPECT_GE(frame.top(), 0);
    EXPECT_LT(frame.top(), 960); // it was placed with its top at 960 and moved up
}

TEST_F(FaxEditingTest, ATextOnATurnedPageStandsUprightAndKeepsItsAngleWhenTypedAgain)
{
    Rotate(90);
    Draw(ID_FAX_TOOL_TEXT, {100, 100}, {300, 160});
    QTest::keyClicks(View().GetEditControl(), QStringLiteral("Upright"));
    // Choosing another tool ends the typing.
    Doc().OnCommand(ID_FAX_TOOL_SELECT);
    ASSERT_EQ(Objects()[0]->kind, MarkupKind::Text);
    // The page is turned by 90, so the text needs 270 on the page to stand upright on the screen:
    // together a full turn.
    EXPECT_EQ(Objects()[0]->nTextAngle, 270);
    // Turned back, the text runs along the page; typed again it keeps its angle.
    Rotate(270);
    // The centre is found on the page and then mapped, because the frame has moved in the window
    // with the rotation.
    QPoint inside = Objects()[0]->rcNormal.center();
    View().PageToScreen(&inside, TRUE);
    DoubleClick(inside);
    ASSERT_NE(View().GetEditControl(), nullptr);
    EXPECT_EQ(View().GetEditControl()->Text(), QStringLiteral("Upright"));
    QTest::keyClicks(View().GetEditControl(), QStringLiteral("!"));
    Doc().EndTyping();
    // A new text on this unturned page would get angle 0, so 270 shows that the old angle was kept
    // and not worked out again.
    EXPECT_EQ(Objects()[0]->nTextAngle, 270);
    EXPECT_EQ(Objects()[0]->strText, QStringLiteral("Upright!"));
}
