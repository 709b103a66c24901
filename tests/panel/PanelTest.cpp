// The phone panel on small skins compiled here and on real mailboxes in a temporary data
// directory: the control table and the controls a skin makes, layouts and their fallbacks, the
// window's shape, tooltips, skin changes, the first run and the saved state.
#include "PanelFixture.h"
#include "panel/CControlPushButton.h"
#include "panel/CControlSlider.h"
#include "panel/CControlTable.h"
#include "panel/CControlText.h"
#include "panel/CControlVUMeter.h"
#include "panel/CControlWindowArea.h"
#include "panel/CSkinRegion.h"
#include "platform/kxhelp/kxhelpCpiFonts.h"
#include "platform/registry/CRegistry.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CTrayIcon.h"
#include "platform/win/ui/WindowInput.h"
#include "resources/module/ResourceIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMsgAddress.h"
#include "tests/support/SkinRegionData.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

using namespace kx::test;

namespace {

// Longer than the 127 characters a tip may keep, so that the cut shows.
const QByteArray kLongTip(200, 'k');

// The fixture skin: a phone layout (200 x 100) and its in-call twin, a voice-mail family
// (160 x 120) and a large fourth family; no 6401, 6200 or 6201.
QByteArray FixtureSkin(const QByteArray& extra = {})
{
    // Some items are there to be turned down: 7777 has no row in the control table, 5082 has no
    // bitmap, and 5004 names an unknown class. 5131 stands before the control it refers to in 6000
    // and after it in 6100, and 5011 has a different class in the two. Strings 12176 to 12179 are
    // the corner sizes of layout 6000, 12180 and 12181 its meter ranges with their steps. The
    // extra text is appended at the end as further resources.
    return R"(
6000 DIALOG 0, 0, 200, 100
STYLE WS_POPUP
BEGIN
    LTEXT "", 5073, 0, 0, 200, 12
    CONTROL "", 5131, "HaldenAlias", 0, 150, 70, 40, 20
    CONTROL "", 5011, "HaldenPushButton", 0, 10, 20, 20, 10
    CONTROL "", 5023, "HaldenPushButton", 0, 40, 20, 20, 10
    CONTROL "", 5074, "HaldenSlider", 0, 100, 14, 20, 80
    CONTROL "", 5001, "HaldenText", 0, 10, 40, 80, 14
    CONTROL "", 5065, "HaldenVUMeter", 0, 10, 60, 80, 6
    CONTROL "", 7777, "HaldenPushButton", 0, 10, 80, 20, 10
    CONTROL "", 5082, "HaldenPushButton", 0, 40, 80, 20, 10
    CONTROL "", 5004, "NoSuchClass", 0, 70, 80, 20, 10
END
6001 DIALOG 0, 0, 200, 100
BEGIN
    CONTROL "", 5011, "HaldenPushButton", 0, 10, 20, 20, 10
    CONTROL "", 5023, "HaldenPushButton", 0, 100, 20, 20, 10
END
6100 DIALOG 0, 0, 160, 120
BEGIN
    CONTROL "", 5011, "HaldenToggleButton", 0, 10, 30, 20, 10
    CONTROL "", 5131, "HaldenAlias", 0, 40, 90, 30, 20
    CONTROL "", 5023, "HaldenPushButton", 0, 60, 40, 20, 10
    CONTROL "", 5075, "HaldenSlider", 0, 70, 10, 80, 20
END
6101 DIALOG 0, 0, 160, 120
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 60, 60, 20, 10
END
6300 DIALOG 0, 0, 400, 300
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 10, 10, 20, 10
END
6000 BITMAP "back6000.bmp"
6001 BITMAP "back6000.bmp"
6100 BITMAP "back6100.bmp"
6101 BITMAP "back6100.bmp"
6300 BITMAP "back6300.bmp"
5011 BITMAP "cells2x2.bmp"
5023 BITMAP "cells2x1.bmp"
5074 BITMAP "knob.bmp"
5075 BITMAP "knob.bmp"
5065 BITMAP "meter.bmp"
6000 ACCELERATORS
BEGIN
    "5", 5023
END
STRINGTABLE
BEGIN
    12176 "10,10"
    12177 "10,10"
    12178 "10,6"
    12179 "10,10"
    12180 "0,200,5"
    12181 "0,100,0"
    2107 "255,0,255"
    5019 "Redial"
    5011 "Call"
    5023 ")" +
           kLongTip + R"("
END
)" + extra;
}

std::map<QString, QImage> FixtureBitmaps()
{
    QImage back6000 = FilledPicture(200, 100, QColor(90, 90, 100));
    // The left column is transparent for its first five rows.
    for (int y = 0; y < 5; ++y)
        back6000.setPixelColor(0, y, QColor(255, 0, 255));
    // The backgrounds have the sizes of their layouts, and the cell pictures hold columns by rows
    // of 20 x 10 cells, the size of the keys that use them.
    return {{"back6000.bmp", back6000},
            {"back6100.bmp", FilledPicture(160, 120, QColor(60, 90, 60))},
            {"back6300.bmp", FilledPicture(400, 300, QColor(60, 60, 90))},
            {"cells2x2.bmp", CellPicture(2, 2, 20, 10)},
            {"cells2x1.bmp", CellPicture(2, 1, 20, 10)},
            {"knob.bmp", FilledPicture(10, 10, Qt::red)},
            {"meter.bmp", FilledPicture(80, 6, Qt::green)}};
}

// A panel test with the fixture skin, an open store and mailbox 0. The panel itself is left to
// each test, because settings, or another skin, must be in place before MakePanel.
class Panel : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        InstallSkin("Sleekset Advanced", FixtureSkin(), FixtureBitmaps());
        OpenStore();
        AddMailbox(0);
    }

    QPoint WindowPos() const { return m_panel->GetWidget()->geometry().topLeft(); }
    void MoveTo(QPoint at)
    {
        QWidget* widget = m_panel->GetWidget();
        // Sets the inner geometry, the same one WindowPos reads, so a window frame cannot shift
        // the numbers. The size stays as the layout made it.
        widget->setGeometry(QRect(at, widget->size()));
    }
    QPoint ScreenPos(UINT nID) const
    {
        // Controls report their rectangle relative to the panel, so the panel's position is added.
        return WindowPos() + m_panel->GetControl(nID)->GetWindowRect().topLeft();
    }
};

// Samples the table by kind of row: keys with their grid of cells, aliases that name another
// control and have no grid, and a text control with neither.
TEST(ControlTable, RowsGiveGridsAliasesAndNoGridAsTheTableSays)
{
    EXPECT_EQ(CControlTable::Rows().size(), 156u);
    const struct
    {
        int id, linked, columns, rows;
    } cases[] = {{5010, 0, 2, 2}, {5004, 0, 2, 1}, {5131, 5011, 0, 0}, {5059, 57666, 0, 0},
                 {5001, 0, 0, 0}, {5124, 0, 2, 1}, {5096, 0, 2, 1},    {5152, 0, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const CONTROL_ROW* row = CControlTable::Find(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->linkedId, c.linked);
        EXPECT_EQ(row->columns, c.columns);
        EXPECT_EQ(row->rows, c.rows);
    }
    // 7777 is used in the fixture skin as an item the table does not know.
    EXPECT_EQ(CControlTable::Find(7777), nullptr);
}

// The expected values fit layout * 100 + 2000 + index, kept to 16 bits. For 6000 that is 602000 -
// 9 * 65536 = 12176, and for 6401 it is 642100 - 589824 = 52276.
TEST(SkinStrings, LayoutStringIdsWrapAtSixteenBits)
{
    EXPECT_EQ(CControlPanel::LayoutStringId(6000, 0), 12176u);
    EXPECT_EQ(CControlPanel::LayoutStringId(6000, 4), 12180u);
    EXPECT_EQ(CControlPanel::LayoutStringId(6401, 0), 52276u);
}

// Only the third corner, the bottom left, has a size: 10 x 6. Its square is taken out of the
// rectangle and an ellipse of twice that size is put back, which leaves a rounded corner.
TEST(SkinRegion, CornersAreCutAndEllipsesAddedBack)
{
    const QRegion region = CSkinRegion::Build(
        {200, 100}, {QSize(0, 0), QSize(0, 0), QSize(10, 6), QSize(0, 0)}, nullptr, std::nullopt);
    // The bottom-left square (0, 94)-(10, 100) goes; the ellipse (1, 88)-(21, 100) comes back.
    EXPECT_FALSE(region.contains(QPoint(0, 99)));
    EXPECT_FALSE(region.contains(QPoint(0, 96)));
    // Row 93 is just above the square, which starts at 100 - 6 = 94.
    EXPECT_TRUE(region.contains(QPoint(0, 93)));
    // Inside the square, but also inside the ellipse around (11, 94), so it is back in the region.
    EXPECT_TRUE(region.contains(QPoint(9, 97)));
    // The square covers columns 0 to 9; column 10 was never cut.
    EXPECT_TRUE(region.contains(QPoint(10, 99)));
    // Corners of size 0 x 0 stay sharp.
    EXPECT_TRUE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(199, 99)));
}

TEST(SkinRegion, TransparentRunsAreCutFromTheEdgeColumnsWithTheirEndingPixel)
{
    const QRgb key = qRgb(255, 0, 255);
    QImage picture = FilledPicture(6, 10, Qt::gray);
    for (int y = 0; y < 5; ++y)
        picture.setPixel(0, y, key); // column 0: rows 0-4, opaque at 5
    picture.setPixel(1, 9, key);     // column 1: a run that reaches the last row
    picture.setPixel(3, 0, key);     // beyond the first column without a run: stays
    picture.setPixel(5, 2, key);     // the right edge's column
    const QRegion region = CSkinRegion::Build({6, 10}, {}, &picture, key);
    // Goes up to row 5, although that pixel is opaque: the pixel that ends a run is cut together
    // with it.
    for (int y = 0; y <= 5; ++y)
        EXPECT_FALSE(region.contains(QPoint(0, y))) << y;
    EXPECT_TRUE(region.contains(QPoint(0, 6)));
    // This run has no ending pixel, as it stops at the bottom of the picture; its one row is still
    // cut.
    EXPECT_FALSE(region.contains(QPoint(1, 9)));
    // Columns are taken from the edge inwards until one has no run. Column 2 has none, nor has
    // column 4 from the right, so column 3 is never looked at.
    EXPECT_TRUE(region.contains(QPoint(3, 0)));
    EXPECT_FALSE(region.contains(QPoint(5, 2)));
    // Row 3 ends the run of row 2 in the right column and goes with it, as row 5 does on the left.
    EXPECT_FALSE(region.contains(QPoint(5, 3)));
    EXPECT_TRUE(region.contains(QPoint(5, 4)));
}

// The data is a 32-byte header followed by rectangles of 16 bytes. The damaged forms must give no
// region at all, not a partial one.
TEST(SkinRegion, RegionDataRoundTripsAndDamagedDataIsRefused)
{
    const QRegion shape = QRegion(0, 0, 50, 20) + QRegion(10, 20, 30, 10);
    const QByteArray data = kx::test::SkinRegionData(shape);
    ASSERT_EQ(CSkinRegion::FromRegionData(data), shape);
    // 40 bytes are the header and half a rectangle.
    EXPECT_FALSE(CSkinRegion::FromRegionData(data.left(40)));
    QByteArray huge = data;
    // Bytes 8 and 9 are the low half of the rectangle count, which now claims 65535 rectangles,
    // far more than follow.
    huge[8] = '\xff';
    huge[9] = '\xff';
    EXPECT_FALSE(CSkinRegion::FromRegionData(huge));
    // Too short even for the header.
    EXPECT_FALSE(CSkinRegion::FromRegionData(QByteArray(8, '\0')));
}

// Goes through the items that are made into controls and those that are not. An id becomes one
// control, shared by the layouts, and the first layout that names it settles its class.
TEST_F(Panel, ItemsMakeControlsByClassWithTheFirstTemplateDeciding)
{
    ASSERT_TRUE(MakePanel());
    EXPECT_NE(dynamic_cast<CControlPushButton*>(m_panel->GetControl(5011)), nullptr)
        << "6000 makes 5011 a key before 6100 could make it a toggle";
    // The 40 x 20 picture of 5011 divided by the 2 columns and 2 rows its table row gives.
    EXPECT_EQ(dynamic_cast<CControlPushButton*>(m_panel->GetControl(5011))->GetCellSize(),
              QSize(20, 10));
    // 5131 comes before 5011 in 6000, so only 6100 can wrap it.
    auto* alias = dynamic_cast<CControlWindowArea*>(m_panel->GetControl(5131));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetTarget(), m_panel->GetControl(5011)->GetSafeHwnd());
    EXPECT_EQ(alias->GetWindowRect(), QRect(150, 70, 40, 20)) << "where the shown layout puts it";
    // 5074's item is 20 x 80 and 5075's is 80 x 20.
    EXPECT_TRUE(dynamic_cast<CControlSlider*>(m_panel->GetControl(5074))->IsVertical());
    EXPECT_FALSE(dynamic_cast<CControlSlider*>(m_panel->GetControl(5075))->IsVertical());
    // In order: no row in the control table, no bitmap in the skin, an unknown class, and the
    // plain text item that only marks the caption.
    for (UINT nID : {7777u, 5082u, 5004u, 5073u})
        EXPECT_EQ(m_panel->GetControl(nID), nullptr) << nID;
    EXPECT_EQ(m_panel->GetCaptionRect(), QRect(0, 0, 200, 12));
}

TEST_F(Panel, TooltipsAreCutAt127AndTheRedialTipNamesTheAddress)
{
    // Stored before MakePanel, because the redial address is read while the panel is made.
    SetPanelString("RedialNumber", "alice@example.org");
    SetPanelString("RedialName", "Alice");
    SetPanelInt("RedialTransport", 8);
    ASSERT_TRUE(MakePanel());
    // The table keeps the cut text too, so the row and the widget must agree. It is wrapped in a
    // string to compare the characters.
    EXPECT_EQ(std::string(CControlTable::Find(5023)->text), std::string(127, 'k'));
    EXPECT_EQ(m_panel->GetControl(5023)->GetWidget()->toolTip(), QString(127, 'k'));
    // The skin's own word "Redial" comes first, then the name, then the number in brackets.
    EXPECT_EQ(std::string(CControlTable::Find(5019)->text), "Redial Alice (alice@example.org)");
    ASSERT_NE(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_dwKind, 0x80000000u);
}

TEST_F(Panel, WithoutARedialAddressTheTipIsTheSkinsString)
{
    ASSERT_TRUE(MakePanel());
    EXPECT_EQ(m_panel->GetRedialAddress(), nullptr);
    // The tip is read from the table, which does not belong to a panel: text from an earlier
    // redial address must not be left there.
    EXPECT_EQ(std::string(CControlTable::Find(5019)->text), "Redial");
}

// SetLayout takes the id as it is given, while SwitchLayout names a family and keeps the in-call
// offset of the shown layout. While 6001 is shown, a switch to 6100 thus asks for 6101. If the
// skin lacks the result, the phone layout with the same offset is shown: 6001 in a call, 6000
// otherwise.
TEST_F(Panel, LayoutRequestsFollowFamilyAndInCallOffset)
{
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6000u);
    // The steps build on each other, since the outcome of a switch depends on the layout before
    // it; they cannot be reordered or left out singly.
    const struct
    {
        const char* what;
        bool family;
        UINT request;
        UINT want;
    } steps[] = {{"voice mail", true, 6100, 6100},   {"6400 is the phone", false, 6400, 6000},
                 {"in a call", false, 6001, 6001},   {"family in a call", true, 6100, 6101},
                 {"missing 6401", true, 6400, 6001}, {"missing 6201", true, 6200, 6001},
                 {"idle again", false, 6000, 6000},  {"missing 6200", true, 6200, 6000}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.family)
            m_panel->SwitchLayout(step.request, 0);
        else
            m_panel->SetLayout(step.request, 0);
        EXPECT_EQ(m_panel->GetCurrentLayout(), step.want);
        EXPECT_EQ(m_panel->GetWidget()->size(),
                  step.want / 100 == 61 ? QSize(160, 120) : QSize(200, 100));
    }
    m_panel->SetLayout(6101, 0);
    EXPECT_TRUE(m_panel->IsVoiceMailLayout());
    EXPECT_TRUE(m_panel->GetControl(5023)->IsWindowVisible());
    // 6101 has no item for 5011. The control still exists, for the other layouts, and is only
    // hidden.
    EXPECT_FALSE(m_panel->GetControl(5011)->IsWindowVisible());
}

TEST_F(Panel, MissingInCallLayoutFallsBackWithoutEndlessSwitching)
{
    // A skin with 6101 but no 6001: the fallback of a missing in-call layout is 6000.
    QByteArray source = R"(
6000 DIALOG 0, 0, 200, 100
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 40, 20, 20, 10
END
6101 DIALOG 0, 0, 160, 120
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 60, 60, 20, 10
END
)";
    // Becomes the current skin in place of the one from SetUp. It has no pictures at all, which
    // does not keep its panel from being made.
    InstallSkin("Sleekset Basic", source, {});
    ASSERT_TRUE(MakePanel());
    m_panel->SetLayout(6101, 0);
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6101u);
    // The in-call offset turns this into 6301, which is not there; its fallback 6001 is not there
    // either, so the search has to end at 6000.
    m_panel->SwitchLayout(6300, 0);
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6000u);
}

TEST_F(Panel, ASkinWithoutThePhoneLayoutIsRefused)
{
    InstallSkin("Sleekset Basic", R"(
6100 DIALOG 0, 0, 160, 120
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 60, 60, 20, 10
END
)",
                {});
    // 6100 alone is not enough: without 6000 there is nothing to fall back to, so no panel is made
    // and the user is told once.
    EXPECT_FALSE(MakePanel());
    EXPECT_EQ(m_boxes.ShownIds(), (std::vector<UINT>{IDS_SKINS_NOT_LOADED}));
}

TEST_F(Panel, SwitchKeepsTheAnchorOrTheRightEdgeAndStaysOnTheScreen)
{
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    MoveTo({100, 100});
    const QPoint anchor = ScreenPos(5023);
    // 5023 lies at (40, 20) in 6000 and at (60, 40) in 6100. With the window at (100, 100) it is
    // at (140, 120) on the screen, and to keep it there the window has to go to (80, 80).
    m_panel->SetLayout(6100, 5023);
    EXPECT_EQ(ScreenPos(5023), anchor);
    EXPECT_EQ(WindowPos(), QPoint(80, 80));

    // With 0 there is no control to hold on to, so the right edge is kept.
    m_panel->SetLayout(6000, 0);
    EXPECT_EQ(WindowPos(), QPoint(80 + 160 - 200, 80)) << "the right edge stays";
    MoveTo({300, 100});
    m_panel->SetLayout(6100, 0);
    // The right edge is at 300 + 200 = 500, and 500 - 160 = 340.
    EXPECT_EQ(WindowPos(), QPoint(340, 100));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    MoveTo({screen.width() - 100, screen.height() - 50});
    // Keeping the right edge would leave the larger layout partly outside, so it is pushed back
    // until its bottom right corner meets that of the screen.
    m_panel->SetLayout(6300, 0);
    EXPECT_EQ(WindowPos(), QPoint(screen.width() - 400, screen.height() - 300));
    m_panel->SetLayout(6000, 0);
    // Shrinking moves the left side only: the right edge still touches the screen's, and the top
    // stays where the large layout put it.
    EXPECT_EQ(WindowPos(), QPoint(screen.width() - 200, screen.height() - 300));
    MoveTo({-30, -5});
    m_panel->SetLayout(6001, 0);
    // Both layouts are 200 wide, so keeping the right edge would give -30 again.
    EXPECT_EQ(WindowPos(), QPoint(0, 0)) << "never to a negative position";
}

TEST_F(Panel, MinimisedPanelTakesTheNewSizeAndKeepsItsSavedPosition)
{
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    MoveTo({50, 60});
    m_panel->SaveState();
    // The whole string is kept: left, top and layout.
    const auto saved = PanelString("Window Position");
    m_panel->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(m_panel->GetWidget()->isMinimized());
    m_panel->SetLayout(6100, 5023);
    EXPECT_EQ(m_panel->GetWidget()->size(), QSize(160, 120));
    // While the panel is minimised, neither this move nor the layout change above may reach the
    // saved string.
    MoveTo({10, 10});
    m_panel->SaveState();
    EXPECT_EQ(PanelString("Window Position"), saved);
}

// The strings read "minimum,maximum,steps". "0,200,5" gives the range 0 to 200 and a step of 200 /
// 5 = 40, while "0,100,0" cannot be divided and falls back to 10.
TEST_F(Panel, MeterStringsGiveRangesAndStepsWithDefaultsForBadOnes)
{
    ASSERT_TRUE(MakePanel());
    // Values the skin does not have, so that a GetRange that writes nothing is noticed.
    int nMin = -1, nMax = -1;
    dynamic_cast<CControlVUMeter*>(m_panel->GetControl(5065))->GetRange(nMin, nMax);
    EXPECT_EQ(std::make_pair(nMin, nMax), std::make_pair(0, 200));
    EXPECT_EQ(m_panel->GetSpeakerStep(), 40);
    EXPECT_EQ(m_panel->GetMicrophoneStep(), 10) << "0 steps take the default";
}

TEST_F(Panel, ShapeIsTheBuildersRegionAndARegionResourceWins)
{
    ASSERT_TRUE(MakePanel());
    QImage background = FixtureBitmaps()["back6000.bmp"];
    // The sizes are those of the skin's strings 12176 to 12179, and the key colour is its string
    // 2107.
    const QRegion expected =
        CSkinRegion::Build({200, 100}, {QSize(10, 10), QSize(10, 10), QSize(10, 6), QSize(10, 10)},
                           &background, qRgb(255, 0, 255));
    EXPECT_EQ(m_panel->GetWindowShape(), expected);
    // The mask sits on the native window, which must exist by now.
    ASSERT_NE(m_panel->GetWidget()->windowHandle(), nullptr);
    EXPECT_EQ(m_panel->GetWidget()->windowHandle()->mask(), expected);
    QRegion computed;
    EXPECT_TRUE(m_panel->CalcWindowRegion(computed, QRect(0, 0, 200, 100)));
    EXPECT_EQ(computed, expected);
    // The first panel goes before its skin is replaced.
    m_panel.reset();

    // A full upper half with a narrower block below, a shape that cutting corners cannot give.
    const QRegion shape = QRegion(0, 0, 200, 50) + QRegion(50, 50, 100, 50);
    QFile region(m_dir.Path("region.bin"));
    ASSERT_TRUE(region.open(QIODevice::WriteOnly));
    region.write(kx::test::SkinRegionData(shape));
    // Closed first, so that the bytes are on disk when the skin is built from the file.
    region.close();
    InstallSkin("Sleekset Advanced",
                FixtureSkin("6000 REGION \"" + region.fileName().toUtf8() + "\"\n"),
                FixtureBitmaps());
    ASSERT_TRUE(MakePanel());
    // The resource is taken as it is: no corners are cut and the background's transparent pixels
    // play no part.
    EXPECT_EQ(m_panel->GetWidget()->windowHandle()->mask(), shape);
}

TEST_F(Panel, MouseClickOnAKeyReachesThePanelAsItsClick)
{
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    QWidget* key = m_panel->GetControl(5023)->GetWidget();
    // Sent as real mouse events to the key's widget, so the whole way from the key to the panel's
    // notification is covered.
    QTest::mouseClick(key, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(m_notes.size(), 1u);
    EXPECT_EQ(m_notes[0].id, 5023u);
    EXPECT_EQ(m_notes[0].code, NM_CLICK);
    QTest::mouseClick(key, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Only the last note is looked at, as the right button may give more than one.
    EXPECT_EQ(m_notes.back().code, NM_SKIN_RBUTTONUP);
}

// Compares what stands on the window with a fresh full paint. A control that changes without
// asking for a repaint leaves the two different.
TEST_F(Panel, TheWindowShowsEveryChangeOfItsControlsAsAFullPaintWould)
{
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    QWidget* widget = m_panel->GetWidget();
    // Waits, because an ordinary repaint comes only with the event loop.
    const auto shown = [&] { return waitFor([&] { return Screen(widget) == Render(widget); }); };
    ASSERT_TRUE(shown());
    auto* key = dynamic_cast<CControlPushButton*>(m_panel->GetControl(5023));
    auto* call = dynamic_cast<CControlPushButton*>(m_panel->GetControl(5011));
    ASSERT_TRUE(key && call);
    const auto mouse = [&](UINT message) {
        ::SendMessage(key->GetSafeHwnd(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                      PointToParam(QPoint(5, 5)));
    };
    // A key held or let go repaints at once, before the event loop runs.
    QImage before = Render(widget);
    mouse(WM_LBUTTONDOWN);
    EXPECT_FALSE(Render(widget) == before) << "the change shows";
    EXPECT_TRUE(Screen(widget) == Render(widget)) << "pressed";
    mouse(WM_LBUTTONUP);
    EXPECT_TRUE(Screen(widget) == Render(widget)) << "released";

    // Carried out in this order on one panel: "shown" brings back the key that "hidden" took away,
    // and nothing is reset in between.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"lamp lit", [&] { call->SetRow(1, FALSE); }},
        {"text", [&] { m_panel->GetControl(5001)->SetWindowText("555 0100"); }},
        {"hidden", [&] { call->ShowWindow(SW_HIDE); }},
        {"moved", [&] { key->MoveWindow(QRect(60, 70, 20, 10)); }},
        {"shown", [&] { call->ShowWindow(SW_SHOWNORMAL); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        before = Render(widget);
        change();
        // Without this, a change that does nothing would pass the comparison that follows.
        EXPECT_FALSE(Render(widget) == before) << "the change shows";
        EXPECT_TRUE(shown());
    }
}

TEST_F(Panel, ControlsPaintedByThePanelLookAsTheirOwnPaintInEveryState)
{
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    QWidget* widget = m_panel->GetWidget();
    const auto control = [&](UINT nID) { return m_panel->GetControl(nID); };
    // The states pile up. The key pressed here is never let go, so the later states are painted
    // with it held.
    const std::pair<const char*, std::function<void()>> states[] = {
        {"idle", [] {}},
        {"key held",
         [&] {
             ::SendMessage(control(5023)->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
                           PointToParam(QPoint(5, 5)));
         }},
        {"lamp lit", [&] { dynamic_cast<CControlPushButton*>(control(5011))->SetRow(1, FALSE); }},
        {"text", [&] { control(5001)->SetWindowText("Alice Martin +1 555 0123"); }},
        {"meter", [&] { dynamic_cast<CControlVUMeter*>(control(5065))->SetValue(60); }},
        {"several at once",
         [&] {
             dynamic_cast<CControlPushButton*>(control(5011))->SetRow(0, FALSE);
             control(5001)->SetWindowText("555 0100");
             dynamic_cast<CControlVUMeter*>(control(5065))->SetValue(20);
             dynamic_cast<CControlSlider*>(control(5074))->SetValue(30);
             control(5131)->Invalidate(FALSE);
         }},
        {"in call", [&] { m_panel->SetLayout(6001, 0); }},
        {"voice mail", [&] { m_panel->SetLayout(6100, 0); }},
    };
    for (const auto& [name, state] : states) {
        SCOPED_TRACE(name);
        // The change is made first and then painted both ways: by the panel for its controls, and
        // by the controls for themselves.
        state();
        EXPECT_TRUE(Render(widget) == RenderSelfPainted(widget));
    }
}

TEST_F(Panel, ANewLayoutOrSkinShowsItsBackgroundWhereNoControlIs)
{
    // A second skin of the same sizes whose phone layouts differ in colour from each other and
    // from the first skin's.
    QByteArray basic = FixtureSkin();
    // In the fixture skin 6000 and 6001 share a picture; here 6001 gets its own, so that a stale
    // background can be told by its colour.
    basic.replace("6001 BITMAP \"back6000.bmp\"", "6001 BITMAP \"back6001.bmp\"");
    std::map<QString, QImage> bitmaps = FixtureBitmaps();
    bitmaps["back6000.bmp"] = FilledPicture(200, 100, QColor(120, 40, 40));
    bitmaps["back6001.bmp"] = FilledPicture(200, 100, QColor(40, 120, 40));
    // The false installs the skin without making it current; the panel still starts with the first
    // one.
    InstallSkin("Sleekset Basic", basic, bitmaps, false);
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    QWidget* widget = m_panel->GetWidget();
    // A point that no control of these layouts covers.
    const QPoint spot(130, 60);
    ASSERT_EQ(Render(widget).pixelColor(spot), QColor(90, 90, 100));
    const struct
    {
        const char* what;
        std::function<void()> change;
        QColor colour;
    } changes[] = {
        {"the other skin",
         [&] { m_panel->SendMessage(WM_PANEL_CHANGESKIN, 0, GlobalAddAtom("Sleekset Basic")); },
         QColor(120, 40, 40)},
        {"its in-call layout", [&] { m_panel->SetLayout(6001, 0); }, QColor(40, 120, 40)},
        {"the panel invalidated", [&] { m_panel->Invalidate(); }, QColor(40, 120, 40)},
        {"back to the first skin",
         [&] { m_panel->SendMessage(WM_PANEL_CHANGESKIN, 0, GlobalAddAtom("Sleekset Advanced")); },
         QColor(90, 90, 100)},
    };
    for (const auto& [what, change, colour] : changes) {
        SCOPED_TRACE(what);
        change();
        // The sizes are alike on purpose: with no resize to force a repaint, the new background
        // has to be painted by the change itself.
        EXPECT_EQ(widget->size(), QSize(200, 100));
        EXPECT_EQ(Render(widget).pixelColor(spot), colour);
        EXPECT_TRUE(Render(widget) == RenderSelfPainted(widget));
        EXPECT_TRUE(waitFor([&] { return Screen(widget) == Render(widget); }));
    }
}

// The key is 10 x 5 at (10, 10) while its cells are 20 x 10, so an uncut cell would paint up to
// column 29 and row 19.
TEST_F(Panel, ControlsDrawingBeyondTheirRectangleAreCutAtItsEdge)
{
    // The key's cells are larger than the key; the bar's last segment starts on its right edge.
    InstallSkin("Sleekset Basic", R"(
6000 DIALOG 0, 0, 100, 40
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 10, 10, 10, 5
    CONTROL "", 5065, "HaldenLEDBar", 0, 40, 10, 8, 6
END
6000 BITMAP "back.bmp"
5023 BITMAP "cells2x1.bmp"
)",
                {{"back.bmp", FilledPicture(100, 40, QColor(90, 90, 100))},
                 {"cells2x1.bmp", CellPicture(2, 1, 20, 10)}});
    ASSERT_TRUE(MakePanel());
    m_panel->ShowWindow(SW_SHOWNORMAL);
    const QImage frame = Render(m_panel->GetWidget());
    // The last pixel inside the key, whose columns end at 19 and rows at 14.
    EXPECT_EQ(frame.pixelColor(19, 14), CellColour(0, 0));
    EXPECT_EQ(frame.pixelColor(20, 10), QColor(90, 90, 100)) << "right of the key";
    EXPECT_EQ(frame.pixelColor(15, 15), QColor(90, 90, 100)) << "below the key";
    EXPECT_EQ(frame.pixelColor(44, 12), QColor(128, 128, 128)) << "a segment";
    // The bar covers columns 40 to 47, so 48 is the first that must still show the background.
    EXPECT_EQ(frame.pixelColor(48, 12), QColor(90, 90, 100)) << "right of the bar";
}

TEST_F(Panel, SkinChangeKeepsSharedControlsWithTheirStateAndDeletesTheAtom)
{
    InstallSkin("Sleekset Basic", R"(
6000 DIALOG 0, 0, 180, 90
BEGIN
    CONTROL "", 5011, "HaldenPushButton", 0, 30, 30, 20, 10
END
5011 BITMAP "cells2x2.bmp"
)",
                FixtureBitmaps(), false);
    ASSERT_TRUE(MakePanel());
    // Kept to show later that the control is the same object and was not made again.
    CChildWnd* key = m_panel->GetControl(5011);
    dynamic_cast<CControlPushButton*>(key)->SetRow(1, FALSE);

    // Written in small letters and still taken as the current skin.
    ATOM same = GlobalAddAtom("sleekset advanced");
    // The answer is 1 whether or not the skin changes, and the atom is used up in either case;
    // whoever sends the request must not use it again.
    EXPECT_EQ(m_panel->SendMessage(WM_PANEL_CHANGESKIN, 0, same), 1);
    EXPECT_FALSE(GlobalGetAtomName(same)) << "the atom is deleted";
    EXPECT_NE(m_panel->GetControl(5023), nullptr) << "the same skin changes nothing";

    ATOM other = GlobalAddAtom("Sleekset Basic");
    EXPECT_EQ(m_panel->SendMessage(WM_PANEL_CHANGESKIN, 0, other), 1);
    EXPECT_FALSE(GlobalGetAtomName(other));
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Basic");
    EXPECT_EQ(m_panel->GetControl(5011), key);
    // Row 1 was set under the old skin and has to survive the change, while place and size follow
    // the new one.
    EXPECT_EQ(dynamic_cast<CControlPushButton*>(key)->GetRow(), 1u);
    EXPECT_EQ(key->GetWindowRect(), QRect(30, 30, 20, 10));
    // The new skin has no item for 5023, so that control is gone, not just hidden.
    EXPECT_EQ(m_panel->GetControl(5023), nullptr);
    EXPECT_EQ(m_panel->GetWidget()->size(), QSize(180, 90));
}

TEST_F(Panel, SkinChangeToASkinWithoutThePhoneLayoutKeepsTheOldOne)
{
    InstallSkin("Sleekset Basic", R"(
6100 DIALOG 0, 0, 160, 120
BEGIN
    CONTROL "", 5023, "HaldenPushButton", 0, 60, 60, 20, 10
END
)",
                {}, false);
    ASSERT_TRUE(MakePanel());
    // A refused change is answered with 1 too, so the result does not tell whether it worked; the
    // name of the current skin does.
    EXPECT_EQ(m_panel->SendMessage(WM_PANEL_CHANGESKIN, 0, GlobalAddAtom("Sleekset Basic")), 1);
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Advanced");
    EXPECT_NE(m_panel->GetControl(5011), nullptr);
    EXPECT_EQ(m_boxes.ShownIds(), (std::vector<UINT>{IDS_SKINS_NOT_LOADED}));
}

// Installs the skin only. Store, mailboxes and saved values are left to the tests, as they decide
// what the panel finds when it is made.
class PanelState : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        InstallSkin("Sleekset Advanced", FixtureSkin(), FixtureBitmaps());
    }
};

// No mailbox is added here, which is what makes it a first run: the panel makes one itself and
// opens it.
TEST_F(PanelState, FirstRunAsksForTheWizardAndMakesOneMailbox)
{
    OpenStore();
    ASSERT_TRUE(MakePanel());
    const auto wizard = kxhelpGetRegistryLocalBinary("\\ControlPanel", "AutoRunSetupWizard");
    ASSERT_TRUE(wizard);
    // The flag is stored as four bytes with the lowest first, which read as 1.
    EXPECT_EQ(*wizard, (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(m_app->GetMailboxIndex()->GetCount(), 1);
    EXPECT_NE(m_panel->GetCurrentMailbox(), nullptr);
}

TEST_F(PanelState, SavedStateRoundTripsAndDefaultsFillTheGaps)
{
    OpenStore();
    AddMailbox(0);
    ASSERT_TRUE(MakePanel());
    m_panel->SaveState();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Nothing was saved before, so the 200 x 100 panel starts in the middle of the screen with
    // layout 6000.
    EXPECT_EQ(PanelString("Window Position"), std::to_string((screen.width() - 200) / 2) + " " +
                                                  std::to_string((screen.height() - 100) / 2) +
                                                  " 6000");
    const struct
    {
        const char* value;
        DWORD want;
    } defaults[] = {{"AddressButtonSel", 26}, {"DoNotDisturb", 0},    {"MicrophoneLevel", 50},
                    {"PlaybackVolume", 50},   {"RecordingLevel", 50}, {"SpeakerVolume", 50},
                    {"LastMailbox", 0},       {"TopMost", 0}};
    for (const auto& d : defaults)
        EXPECT_EQ(PanelInt(d.value), d.want) << d.value;
    EXPECT_FALSE(PanelString("RedialNumber")) << "no redial address, no redial values";
    m_panel.reset();

    // Where a value has a default, this differs from it, so that a panel that ignores the saved
    // settings and writes its defaults back is found out.
    const struct
    {
        const char* value;
        DWORD data;
    } saved[] = {{"AddressButtonSel", 3}, {"DoNotDisturb", 1},    {"MicrophoneLevel", 20},
                 {"PlaybackVolume", 30},  {"RecordingLevel", 40}, {"SpeakerVolume", 60},
                 {"TopMost", 1},          {"RedialTransport", 2}, {"RedialFlags", 0x10}};
    for (const auto& s : saved)
        SetPanelInt(s.value, s.data);
    SetPanelString("Window Position", "40 50 6100");
    SetPanelString("RedialNumber", "5551234");
    SetPanelString("RedialName", "Bob");
    ASSERT_TRUE(MakePanel());
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6100u);
    EXPECT_EQ(m_panel->GetAlphabetTab(), 3);
    // Changes to the in-call twin of the same size: the position stays, and only the layout number
    // could differ in the saved string.
    m_panel->SetLayout(6101, 0);
    m_panel->SaveState();
    for (const auto& s : saved)
        EXPECT_EQ(PanelInt(s.value), s.data) << s.value;
    EXPECT_EQ(PanelString("Window Position"), "40 50 6100") << "the in-call layout is a family";
    EXPECT_EQ(PanelString("RedialNumber"), "5551234");
    EXPECT_EQ(PanelString("RedialName"), "Bob");
}

TEST_F(PanelState, WindowPositionThatIsNotThreeNumbersOrLeftMinusOneCentres)
{
    OpenStore();
    AddMailbox(0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Text that is not three numbers is dropped whole and the panel is centred. A left of -1
    // centres it sideways only and keeps the top of 7, while another negative left is moved to 0.
    // A layout the skin lacks keeps the position and becomes 6000.
    const struct
    {
        const char* saved;
        QPoint want;
        UINT layout;
    } cases[] = {{"12 abc", {(screen.width() - 200) / 2, (screen.height() - 100) / 2}, 6000},
                 {"-1 7 6100", {(screen.width() - 160) / 2, 7}, 6100},
                 {"-20 5 6100", {0, 5}, 6100},
                 {"30 40 6200", {30, 40}, 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        SetPanelString("Window Position", c.saved);
        ASSERT_TRUE(MakePanel());
        EXPECT_EQ(m_panel->GetWidget()->geometry().topLeft(), c.want);
        EXPECT_EQ(m_panel->GetCurrentLayout(), c.layout);
        // The panel goes before the next string is written, because the position is read when a
        // panel is made.
        m_panel.reset();
    }
}

TEST_F(PanelState, LastMailboxThatIsGoneOpensTheFirstOtherOfTheIndex)
{
    OpenStore();
    AddMailbox(3);
    AddMailbox(5);
    // Mailbox 7 is not in the index, so the first one there, 3, is opened, and it is 3 that is
    // saved afterwards.
    SetPanelInt("LastMailbox", 7);
    ASSERT_TRUE(MakePanel());
    ASSERT_NE(m_panel->GetCurrentMailbox(), nullptr);
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 3u);
    m_panel->SaveState();
    EXPECT_EQ(PanelInt("LastMailbox"), 3u);
}

} // namespace

namespace {

TEST_F(PanelState, ControlFontsComeFromTheSkinsTableWithADefault)
{
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Sleekset Advanced\\Fonts", "4002",
                                             "DejaVu Sans,19,bold"));
    // The size is not a number, so the entry cannot be read.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Sleekset Advanced\\Fonts", "4003", "Sans,x"));
    const QFont* number = kxhelpCreateCpiFont(4002);
    EXPECT_EQ(number->pixelSize(), 19);
    EXPECT_TRUE(number->bold());
    const QFont* bad = kxhelpCreateCpiFont(4003);
    const QFont* missing = kxhelpCreateCpiFont(4999);
    EXPECT_EQ(bad->pixelSize(), 11) << "an entry that does not read gives the default";
    EXPECT_EQ(missing->pixelSize(), 11);
    // Asking again returns the same font and counts one more use.
    EXPECT_EQ(kxhelpCreateCpiFont(4002), number) << "one font per number while it is in use";
    // One release for each request: 4002 was asked for twice, the others once.
    for (int nFont : {4002, 4002, 4003, 4999})
        EXPECT_TRUE(kxhelpDestroyCpiFont(nFont));
    // Its uses are spent, so there is nothing left to release.
    EXPECT_FALSE(kxhelpDestroyCpiFont(4002));
}

// The table is read once for all the controls; a font made again after its last use still
// follows what the table says then, whoever changed it, and which skin is current.
TEST_F(PanelState, ControlFontsMadeAgainFollowTheTableAndTheCurrentSkin)
{
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Sleekset Advanced\\Fonts", "4002",
                                             "DejaVu Sans,19,bold"));
    ASSERT_TRUE(
        kxhelpSetRegistryLocalString("\\CPI\\Sleekset Basic\\Fonts", "4002", "DejaVu Sans,13"));
    ASSERT_TRUE(kxhelpSetCurrentCpiName("Sleekset Advanced"));
    EXPECT_EQ(kxhelpCreateCpiFont(4002)->pixelSize(), 19);
    // The last use ends here. A font still in use would be handed out again as it is, and the
    // changes below would not show.
    EXPECT_TRUE(kxhelpDestroyCpiFont(4002));

    auto pMachine = kx::CRegistry::open(kx::Hive::Machine);
    ASSERT_TRUE(pMachine.ok());
    // Written through a registry connection of its own and not through the helper functions, so
    // these cannot learn of the change from their own call.
    ASSERT_TRUE(pMachine.value()
                    ->setString(kxhelpGetProductKey() + "\\CPI\\Sleekset Advanced\\Fonts", "4002",
                                "DejaVu Sans,23")
                    .ok());
    const QFont* changed = kxhelpCreateCpiFont(4002);
    EXPECT_EQ(changed->pixelSize(), 23) << "another connection's change";
    // The new entry no longer says bold, and nothing of the old one may linger.
    EXPECT_FALSE(changed->bold());
    EXPECT_TRUE(kxhelpDestroyCpiFont(4002));

    // The registry stays as it is; only the current skin changes, and with it the table that 4002
    // is looked up in.
    ASSERT_TRUE(kxhelpSetCurrentCpiName("Sleekset Basic"));
    EXPECT_EQ(kxhelpCreateCpiFont(4002)->pixelSize(), 13) << "the skin made current";
    EXPECT_TRUE(kxhelpDestroyCpiFont(4002));
}

} // namespace

namespace {

TEST_F(PanelState, TrayIconOnlyWhereSupportedWithTheApplicationTitle)
{
    OpenStore();
    AddMailbox(0);
    ASSERT_TRUE(MakePanel());
    EXPECT_EQ(m_panel->GetTrayIcon(), nullptr) << "\"SupportTrayIcon\" absent";
    // The setting is looked at when a panel is made, so a new one is needed after it is written.
    m_panel.reset();
    const BYTE on[4] = {1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "SupportTrayIcon", on));
    ASSERT_TRUE(MakePanel());
    ASSERT_NE(m_panel->GetTrayIcon(), nullptr);
    EXPECT_TRUE(m_panel->GetTrayIcon()->IsAdded());
    EXPECT_EQ(m_panel->GetTrayIcon()->GetToolTip(), QString::fromUtf8(CKexApp::kProductName));
    EXPECT_TRUE(m_panel->ShowTrayIcon(FALSE));
    // Hiding takes the icon out of the tray but keeps the object, so it can still be asked.
    EXPECT_FALSE(m_panel->GetTrayIcon()->IsAdded());
}

} // namespace
