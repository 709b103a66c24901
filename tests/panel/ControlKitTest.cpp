// The skinned controls, each on a test parent with bitmaps drawn here; time runs on the manual
// clock, and pictures are checked in rendered images.
#include "SkinFixture.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlLEDBar.h"
#include "panel/CControlPushButton.h"
#include "panel/CControlRockerSwitch.h"
#include "panel/CControlSevenSegment.h"
#include "panel/CControlSlider.h"
#include "panel/CControlText.h"
#include "panel/CControlToggleButton.h"
#include "panel/CControlVUMeter.h"
#include "panel/CControlWindowArea.h"
#include "panel/CPanelDisplay.h"
#include "platform/win/ui/WindowInput.h"

#include <QApplication>
#include <QFontMetrics>

using namespace kx::test;

namespace {

// Resource ids of the bitmaps that SetUp adds to m_module. Each must be different, and the 7100
// that the last test adds to a module of its own must stay outside this set.
constexpr WORD kButtonBitmap = 7001;
constexpr WORD kRockerBitmap = 7002;
constexpr WORD kKnobBitmap = 7003;
constexpr WORD kMeterBitmap = 7004;
constexpr WORD kDigitsBitmap = 7005;
constexpr WORD kThreeRows = 7006;
constexpr WORD kOneRow = 7007;
constexpr WORD kFrame0 = 7010;
constexpr WORD kFrame1 = 7011;
constexpr WORD kFrame2 = 7012;

// Holds what a control needs around it: bitmaps to load, a clock to run its timers and a parent
// that records its notifications. The controls are locals of the test bodies, so they are
// destroyed before these members.
class ControlKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two columns and two rows of cells 20 by 10. Tests that construct their button with 2 and
        // 1 use the same picture with a single row.
        m_module.AddBitmap(kButtonBitmap, CellPicture(2, 2, 20, 10));
        // Three cells side by side: column 0 is the rocker at rest, column 2 its first half
        // pressed and column 1 its second half pressed.
        m_module.AddBitmap(kRockerBitmap, CellPicture(3, 1, 20, 40));
        m_module.AddBitmap(kKnobBitmap, FilledPicture(10, 10, Qt::red));
        m_module.AddBitmap(kMeterBitmap, FilledPicture(100, 10, Qt::green));
        // Eleven digit cells 10 pixels wide; cell k has the grey level 20 * k.
        QImage digits(110, 12, QImage::Format_RGB32);
        // Cells 0 to 9 are the digits, and cell 10 (grey level 200) is the blank that
        // CControlSevenSegment shows in an empty place. The painter is a temporary, so it has
        // finished with the image before the next one opens it and before the bitmap is added.
        for (int k = 0; k < 11; ++k)
            QPainter(&digits).fillRect(k * 10, 0, 10, 12, QColor(20 * k, 20 * k, 20 * k));
        m_module.AddBitmap(kDigitsBitmap, digits);
        m_module.AddBitmap(kThreeRows, CellPicture(1, 3, 10, 10));
        m_module.AddBitmap(kOneRow, CellPicture(1, 1, 10, 10));
        m_module.AddBitmap(kFrame0, FilledPicture(8, 8, Qt::red));
        m_module.AddBitmap(kFrame1, FilledPicture(8, 8, Qt::green));
        m_module.AddBitmap(kFrame2, FilledPicture(8, 8, Qt::blue));
        m_module.Push();
        m_parent.GetWidget()->show();
    }

    // The point is in the coordinates of the window that gets the message, not in those of the
    // parent.
    static LPARAM At(int x, int y) { return PointToParam(QPoint(x, y)); }

    // Creates the control as a child of m_parent. ASSERT_TRUE leaves this helper and not the
    // calling test, so after a failed creation the test is marked as failed but runs on. The
    // default id will do where a test does not check which control sent a note.
    template <class Control> void Make(Control& control, QRect rect, UINT id = 5010)
    {
        ASSERT_TRUE(control.Create(rect, m_parent.GetSafeHwnd(), id));
    }

    // The order of these three members matters: they are destroyed in reverse, so the parent
    // window goes while the clock and the bitmaps still exist.
    ScopedModule m_module;
    CManualTimerClock m_clock;
    CNotifyRecorder m_parent;
};

TEST_F(ControlKit, ColumnAndRowClampToTheLastCellByUnsignedComparison)
{
    CControlPushButton button(kButtonBitmap, 2, 2);
    Make(button, {0, 0, 20, 10});
    EXPECT_EQ(button.GetCellSize(), QSize(20, 10));
    const struct
    {
        UINT column;
        UINT row;
        UINT wantColumn;
        // As a UINT, -1 is the largest value there is, so it clamps to the last column, 1, and not
        // to column 0. Row 7 likewise becomes row 1.
        UINT wantRow;
    } cases[] = {{5, 0, 1, 0}, {static_cast<UINT>(-1), 1, 1, 1}, {0, 7, 0, 1}, {1, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        // Starts each case from the first cell, so that a column or row left by the case before
        // cannot pass for the clamped one.
        button.SetCell(0, 0, FALSE);
        button.SetCell(c.column, c.row, TRUE);
        EXPECT_EQ(button.GetColumn(), c.wantColumn);
        EXPECT_EQ(button.GetRow(), c.wantRow);
        // Compares the picture too: the pixel at 5,5 lies inside the 20 by 10 cell and has the
        // colour of the cell drawn.
        EXPECT_EQ(Render(button.GetWidget()).pixelColor(5, 5),
                  CellColour(static_cast<int>(c.wantColumn), static_cast<int>(c.wantRow)));
    }
}

TEST_F(ControlKit, RowAnimationLoopsStopsAndEndsAtOnce)
{
    CControlPushButton looping(kThreeRows, 1, 3);
    CControlPushButton once(kThreeRows, 1, 3);
    CControlPushButton single(kOneRow, 1, 1);
    Make(looping, {0, 0, 10, 10});
    Make(once, {10, 0, 10, 10});
    Make(single, {20, 0, 10, 10});
    ASSERT_TRUE(looping.StartRowAnimation(100, TRUE));
    ASSERT_TRUE(once.StartRowAnimation(100, FALSE));
    // With a single row the start still reports success, but the animation has ended by the checks
    // below and the row is still 0.
    ASSERT_TRUE(single.StartRowAnimation(100, FALSE));
    std::vector<UINT> loopRows, onceRows;
    for (int tick = 0; tick < 5; ++tick) {
        // Advances by one period of 100 at a time, so that each reading shows one step. From row
        // 0, three rows give 1, 2, 0, 1, 2 when looping, and 1, 2 and then a steady 2 when not.
        m_clock.Advance(100);
        loopRows.push_back(looping.GetRow());
        onceRows.push_back(once.GetRow());
    }
    EXPECT_EQ(loopRows, (std::vector<UINT>{1, 2, 0, 1, 2}));
    EXPECT_EQ(onceRows, (std::vector<UINT>{1, 2, 2, 2, 2}));
    EXPECT_FALSE(once.IsRowAnimating());
    EXPECT_TRUE(looping.IsRowAnimating());
    EXPECT_FALSE(single.IsRowAnimating());
    EXPECT_EQ(single.GetRow(), 0u);
    EXPECT_TRUE(looping.StopRowAnimation());
    // The result tells whether an animation was running, so a second stop returns FALSE.
    EXPECT_FALSE(looping.StopRowAnimation());
}

TEST_F(ControlKit, RightButtonReleaseOverEveryKindSends104)
{
    CControlPushButton button(kButtonBitmap, 2, 2);
    CControlSlider slider(kKnobBitmap, TRUE);
    CControlText text;
    CControlVUMeter meter(kMeterBitmap, FALSE);
    Make(button, {0, 0, 20, 10}, 1);
    Make(slider, {0, 20, 20, 80}, 2);
    Make(text, {30, 0, 80, 20}, 3);
    Make(meter, {30, 30, 100, 10}, 4);
    // The list's type is spelled out because the four pointers have different types, from which
    // the compiler could not deduce one.
    for (CDraggableWindow* control :
         std::initializer_list<CDraggableWindow*>{&button, &slider, &text, &meter})
        control->SendMessage(WM_RBUTTONUP, 0, At(1, 1));
    ASSERT_EQ(m_parent.m_notes.size(), 4u);
    // The notes are recorded in the order sent, so note i must carry id i + 1, as given to Make.
    // The size is asserted first because the loop indexes the list.
    for (UINT i = 0; i < 4; ++i) {
        EXPECT_EQ(m_parent.m_notes[i].id, i + 1);
        EXPECT_EQ(m_parent.m_notes[i].code, NM_SKIN_RBUTTONUP);
    }
}

TEST_F(ControlKit, PushButtonAutoRepeatClicksPerStepAndNotAtTheRelease)
{
    CControlPushButton button(kButtonBitmap, 2, 1);
    Make(button, {0, 0, 20, 10});
    button.SetAutoRepeat(200, 100);

    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(button.GetColumn(), 1u);
    // The clicks come 200 apart, at 200, 400 and 600. The release at 700 sends no further one,
    // since the repeat has already clicked.
    m_clock.Advance(700);
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(m_parent.Times(NM_CLICK), (std::vector<std::uint64_t>{200, 400, 600}));
    EXPECT_EQ(button.GetColumn(), 0u);

    m_parent.m_notes.clear();
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // Clearing the notes did not reset the clock, which stands at 700. The release at 800 comes
    // before the first repeat, due at 900, so it sends the single click itself.
    m_clock.Advance(100);
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(m_parent.Times(NM_CLICK), (std::vector<std::uint64_t>{800}));
    m_clock.Advance(1000);
    EXPECT_EQ(m_parent.m_notes.size(), 1u) << "the repeat ends with the release";
}

TEST_F(ControlKit, PushButtonReleasedOutsideOrLosingTheCaptureSendsNothing)
{
    CControlPushButton button(kButtonBitmap, 2, 1);
    CControlPushButton other(kButtonBitmap, 2, 1);
    Make(button, {0, 0, 20, 10});
    Make(other, {50, 0, 20, 10}, 5011);

    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // x 40 is outside the key, which is 20 wide. The key shows its released cell there, but the
    // press goes on until the button is released or the capture is lost.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(40, 5));
    EXPECT_EQ(button.GetColumn(), 0u);
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(6, 6));
    EXPECT_EQ(button.GetColumn(), 1u) << "back over the key it is pressed again";
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(40, 5));
    button.SendMessage(WM_LBUTTONUP, 0, At(40, 5));
    EXPECT_TRUE(m_parent.m_notes.empty());

    button.SetAutoRepeat(200, 200);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // Moving the capture to another window cancels the press. The long advance after it shows that
    // the repeat has ended as well, and the late release finds no press to complete.
    SetCapture(other.GetSafeHwnd());
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.GetColumn(), 0u);
    m_clock.Advance(1000);
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_TRUE(m_parent.m_notes.empty());
    // The capture belongs to no single test, so it is given back here, while the window that holds
    // it still exists.
    ReleaseCapture();
}

TEST_F(ControlKit, AliasAreaPressesItsButtonAndCountsAsPartOfIt)
{
    CControlPushButton button(kButtonBitmap, 2, 1);
    Make(button, {0, 0, 20, 10}, 5011);
    CControlWindowArea area(&button);
    Make(area, {0, 30, 40, 20}, 5131);

    area.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    // Runs pending events before looking at the button, so that a press the area hands on through
    // the event queue has arrived. The release below needs the same.
    QCoreApplication::processEvents();
    ASSERT_TRUE(button.IsPressed());
    // The button holds the mouse and follows it into the area (y 35 in the button's terms).
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 35));
    EXPECT_TRUE(button.IsPressed());
    // The area covers y 30 to 49 in the parent, and the button sits at the parent's origin, so 35
    // is over the area and 60 is past both.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 60));
    EXPECT_FALSE(button.IsPressed());
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 35));
    area.SendMessage(WM_LBUTTONUP, 0, At(10, 10));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_parent.m_notes.size(), 1u);
    // The click carries the button's id, 5011, and not the area's 5131, so the parent cannot tell
    // which of the two was pressed.
    EXPECT_EQ(m_parent.m_notes[0].id, 5011u);
    EXPECT_EQ(m_parent.m_notes[0].code, NM_CLICK);

    // Without a button to stand for, the area sends NM_CLICK under its own id. The notes are not
    // cleared in between, so this click is the second in the list.
    CControlWindowArea plain(nullptr);
    Make(plain, {100, 0, 30, 30}, 5070);
    plain.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    plain.SendMessage(WM_LBUTTONUP, 0, At(10, 10));
    EXPECT_EQ(m_parent.Codes(), (std::vector<UINT>{NM_CLICK, NM_CLICK}));
    EXPECT_EQ(m_parent.m_notes[1].id, 5070u);
}

TEST_F(ControlKit, RockerHalvesShowTheirCellAndSendTheirCode)
{
    const struct
    {
        BOOL vertical;
        QPoint point;
        UINT column;
        UINT code;
    } cases[] = {{TRUE, {10, 5}, 2, kRockerFirstHalf},
                 {TRUE, {10, 30}, 1, kRockerSecondHalf},
                 {FALSE, {5, 30}, 2, kRockerFirstHalf},
                 {FALSE, {15, 30}, 1, kRockerSecondHalf}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << " " << c.point.x() << "," << c.point.y());
        m_parent.m_notes.clear();
        CControlRockerSwitch rocker(kRockerBitmap, c.vertical);
        Make(rocker, {0, 0, 20, 40}, 5047);
        rocker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointToParam(c.point));
        EXPECT_EQ(rocker.GetColumn(), c.column);
        rocker.SendMessage(WM_LBUTTONUP, 0, PointToParam(c.point));
        EXPECT_EQ(rocker.GetColumn(), 0u);
        EXPECT_EQ(m_parent.Codes(), (std::vector<UINT>{c.code}));
    }

    m_parent.m_notes.clear();
    CControlRockerSwitch rocker(kRockerBitmap, TRUE);
    Make(rocker, {0, 0, 20, 40}, 5047);
    rocker.SetAutoRepeat(200, 100);
    rocker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 35));
    // No case above moves the clock, so the press is at time 0. Repeats come at 200 and 400; the
    // release at 450 is before the next and adds no code.
    m_clock.Advance(450);
    rocker.SendMessage(WM_LBUTTONUP, 0, At(10, 35));
    EXPECT_EQ(m_parent.Times(kRockerSecondHalf), (std::vector<std::uint64_t>{200, 400}));
}

TEST_F(ControlKit, SliderFollowsThePointSnapsBackAndCentresOnShift)
{
    CControlSlider slider(kKnobBitmap, TRUE);
    Make(slider, {0, 0, 20, 100}, 5074);
    slider.SetRange(0, 100);

    // The knob is 10 high, so its centre travels from y 95 (value 0) up to y 5 (value 100), 90
    // pixels in all. At y 50 the value is (95 - 50) * 100 / 90 = 50, and at y 14 it is 81 * 100 /
    // 90 = 90.
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 50));
    EXPECT_EQ(slider.GetValue(), 50);
    EXPECT_EQ(GetFocus(), slider.GetSafeHwnd());
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 14));
    EXPECT_EQ(slider.GetValue(), 90);
    EXPECT_EQ(slider.GetThumbPos(), QPoint(0, 9)); // 95 - 90 * 90 / 100 - 5
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 300));
    EXPECT_EQ(slider.GetValue(), 50) << "far outside, the value of the press comes back";
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 95));
    EXPECT_EQ(slider.GetValue(), 0);

    // Shift puts the knob at the middle of the range, 50, in place of the 0 that the cursor had
    // set.
    slider.SendMessage(WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(slider.GetValue(), 50);
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 5));
    EXPECT_EQ(slider.GetValue(), 50) << "centred, the knob holds";
    slider.SendMessage(WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(slider.GetValue(), 100) << "Shift released: the cursor counts again";
    slider.SendMessage(WM_LBUTTONUP, 0, At(10, 5));
    // The notes were not cleared since the press, so this list covers the whole drag, the Shift
    // part included: five changes between one begin and one end.
    EXPECT_EQ(m_parent.Codes(),
              (std::vector<UINT>{kSliderTrackBegin, kSliderChanged, kSliderChanged, kSliderChanged,
                                 kSliderChanged, kSliderChanged, kSliderTrackEnd}));

    CControlSlider horizontal(kKnobBitmap, FALSE);
    Make(horizontal, {0, 120, 100, 20}, 5075);
    // The same reckoning along x: the centre runs from 5 to 95, so x 50 gives (50 - 5) * 100 / 90
    // = 50.
    horizontal.SetValueFromPoint({50, 5});
    EXPECT_EQ(horizontal.GetValue(), 50);
    horizontal.SetRange(10, 10);
    int nMin = 0, nMax = 0;
    horizontal.GetRange(nMin, nMax);
    // This slider had no range set before, so 0 to 100 is the one it was created with, and the
    // refused call leaves it in place.
    EXPECT_EQ(std::make_pair(nMin, nMax), std::make_pair(0, 100)) << "an empty range is refused";
}

TEST_F(ControlKit, ToggleFlipsOnAReleaseInsideOnlyWhenEnabled)
{
    CControlToggleButton toggle(kButtonBitmap);
    Make(toggle, {0, 0, 20, 10}, 5096);
    toggle.Check();
    toggle.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    toggle.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(toggle.GetColumn(), 0u) << "a checked key shows the look a release would leave";
    toggle.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, 5));
    EXPECT_EQ(toggle.GetColumn(), 1u);
    // The point of the release itself decides: it lies inside, so the key flips although the last
    // move was outside.
    toggle.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_FALSE(toggle.IsChecked());
    EXPECT_EQ(m_parent.Codes(), (std::vector<UINT>{NM_CLICK}));

    toggle.EnableWindow(FALSE);
    toggle.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    toggle.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_FALSE(toggle.IsChecked());
    // Still the one click from above: while disabled, the key neither flips nor notifies.
    EXPECT_EQ(m_parent.m_notes.size(), 1u);
}

// The colour of each 2-pixel segment start of an LED bar, from x = 0 every 4 pixels.
std::vector<QColor> Segments(const QImage& image)
{
    std::vector<QColor> colours;
    // A segment is 2 pixels wide and followed by a gap of 2, hence the step of 4. A bar 100 wide
    // gives 25 colours, for x 0 to 96.
    for (int x = 0; x < image.width(); x += 4)
        colours.push_back(image.pixelColor(x, 2));
    return colours;
}

TEST_F(ControlKit, LedBarDrawsNormalHighAndUnlitSegments)
{
    CControlLEDBar bar;
    Make(bar, {0, 0, 100, 6}, 5005);
    bar.SetRange(0, 100);
    const QColor cyan(0, 255, 255), yellow(255, 255, 0), grey(128, 128, 128);
    const struct
    {
        int value;
        int lastNormal; // x of the last normal segment, -1 for none
        int lastHigh;   // x of the last high segment, -1 for none
    } cases[] = {{0, -1, -1}, {50, 48, -1}, {90, 68, 88}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bar.SetValue(c.value);
        const auto colours = Segments(Render(bar.GetWidget()));
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const int x = static_cast<int>(i) * 4;
            // The normal limit is tested first, so the high colour covers just the segments
            // between the two limits. A limit of -1 lies below every x and so lights none.
            const QColor want = x <= c.lastNormal ? cyan : x <= c.lastHigh ? yellow : grey;
            EXPECT_EQ(colours[i], want) << "x " << x;
        }
        EXPECT_NE(Render(bar.GetWidget()).pixelColor(2, 2), cyan) << "the gaps are not drawn";
    }
}

TEST_F(ControlKit, SevenSegmentFillsFromTheRightAndBlanksWhenDisabled)
{
    CControlSevenSegment digits(kDigitsBitmap, 0);
    Make(digits, {0, 0, 30, 12}, 5045);
    const struct
    {
        UINT value;
        std::vector<UINT> cells;
    } cases[] = {{7, {10, 10, 7}}, {1234, {2, 3, 4}}, {0, {10, 10, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        digits.SetValue(c.value);
        EXPECT_EQ(digits.Cells(), c.cells);
        const QImage image = Render(digits.GetWidget());
        // Positions sit at x = 21, 11 and 1.
        for (int pos = 0; pos < 3; ++pos) {
            const int grey = 20 * static_cast<int>(c.cells[static_cast<std::size_t>(pos)]);
            // The digits begin at x 1, 11 and 21; 4 pixels further in is well inside a cell 10
            // wide.
            EXPECT_EQ(image.pixelColor(1 + pos * 10 + 4, 5), QColor(grey, grey, grey));
        }
    }
    digits.EnableWindow(FALSE);
    // The value is still 0 here, which would show a digit in the last place; disabling blanks that
    // too.
    EXPECT_EQ(digits.Cells(), (std::vector<UINT>{10, 10, 10}));
}

TEST_F(ControlKit, VuMeterLightsTheShareOfItsValue)
{
    CControlVUMeter meter(kMeterBitmap, FALSE);
    Make(meter, {0, 0, 100, 10}, 5065);
    meter.SetValue(30);
    const QImage image = Render(meter.GetWidget());
    EXPECT_EQ(image.pixelColor(0, 5), QColor(Qt::green));
    // The meter is 100 pixels wide, so 30 lights x 0 to 29, and x 30 is the first dark pixel. A
    // value above the range is cut to its maximum, as 500 is below.
    EXPECT_EQ(image.pixelColor(29, 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(30, 5), QColor(Qt::black));
    meter.SetValue(500);
    EXPECT_EQ(meter.GetValue(), 100);
}

TEST_F(ControlKit, TextChoosesCentreOrRightAndRunsAMarqueeWhenTooWide)
{
    CControlText text;
    Make(text, {0, 0, 100, 20}, 5002);
    const QFontMetrics metrics(text.GetWidget()->font());
    text.SetFormat(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // The format carries both flags, and AdjustedFormat keeps one of them by the width of the text
    // it is given. In a control 100 wide, 50 is centred, while 97 already counts as too wide and
    // is set to the right.
    EXPECT_EQ(text.AdjustedFormat(50) & (DT_CENTER | DT_RIGHT), DT_CENTER);
    EXPECT_EQ(text.AdjustedFormat(97) & (DT_CENTER | DT_RIGHT), DT_RIGHT);

    std::string wide = "x";
    // Grows the text by the control's own font until it is over 150 pixels, so that it cannot fit
    // into 100 whatever font the system supplies.
    while (metrics.horizontalAdvance(QString::fromStdString(wide)) <= 150)
        wide += "x";
    text.EnableScrolling(TRUE);
    text.SetWindowText(wide);
    ASSERT_TRUE(text.IsScrolling());
    EXPECT_EQ(text.GetMarqueeText(), wide + "   " + wide);
    // One step of the marquee takes 300 and drops one character from the front.
    m_clock.Advance(300);
    EXPECT_EQ(text.GetMarqueeText(), wide.substr(1) + "   " + wide);
    // After the first copy and the blanks have gone by, the marquee starts over.
    m_clock.Advance(300 * (wide.size() + 2));
    EXPECT_EQ(text.GetMarqueeText(), wide + "   " + wide);
    text.SetWindowText(wide);
    EXPECT_EQ(text.GetMarqueeText(), wide + "   " + wide) << "the same text changes nothing";

    text.SetWindowText("short");
    // Scrolling is still enabled, but a text that fits does not run.
    EXPECT_FALSE(text.IsScrolling());
    EXPECT_EQ(text.GetWindowText(), "short");
}

TEST_F(ControlKit, NumberLineShowsAnAddressFromItsStartAndANumberFromItsEnd)
{
    CControlText text;
    Make(text, {0, 0, 100, 20}, 5002);
    text.SetFormat(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE);
    // One after the other, so that what an address set does not stay for a number.
    const std::pair<const char*, UINT> cases[] = {
        {"alice@host.example.org:5060", 0}, {"1 206 555 0123", DT_RIGHT}, {"sip:bob@host", 0}};
    // Text that fits is centred in each case. For a text too wide, 0 means neither flag, which is
    // left alignment and shows the start of an address; DT_RIGHT shows the last digits of a
    // number.
    for (const auto& [shown, tooWide] : cases) {
        SCOPED_TRACE(shown);
        CPanelDisplay::SetNumberLineText(text, shown);
        EXPECT_EQ(text.GetWindowText(), shown);
        EXPECT_EQ(text.AdjustedFormat(50) & (DT_CENTER | DT_RIGHT), DT_CENTER);
        EXPECT_EQ(text.AdjustedFormat(500) & (DT_CENTER | DT_RIGHT), tooWide);
    }
}

TEST_F(ControlKit, AnimationStepsForwardBackwardAndRefusesBadFrames)
{
    CControlAnimation animation;
    Make(animation, {0, 0, 8, 8}, 5045);
    for (WORD frame : {kFrame0, kFrame1, kFrame2})
        animation.AddFrame(frame);
    // Runs four steps of 500 from the given frame and returns the frame seen after each. It uses
    // EXPECT_TRUE because ASSERT_TRUE cannot be used where a value is returned.
    const auto run = [&](BOOL loop, int direction, int from) {
        EXPECT_TRUE(animation.SetFrame(from));
        animation.Start(loop, direction);
        std::vector<int> frames;
        for (int tick = 0; tick < 4; ++tick) {
            m_clock.Advance(500);
            frames.push_back(animation.GetFrame());
        }
        // A looping animation would otherwise still be stepping after the run.
        animation.Stop();
        return frames;
    };
    // Without the loop a forward run ends by going back to frame 0 and staying there; a backward
    // run ends on frame 0 as well. With the loop, a step back from 0 leads to the last frame, 2.
    EXPECT_EQ(run(FALSE, kAnimationForward, 0), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(run(FALSE, kAnimationBackward, 2), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(run(TRUE, kAnimationBackward, 0), (std::vector<int>{2, 1, 0, 2}));
    // The last run stopped on frame 2, the blue one. The refused numbers below, one past the end
    // and one before the start, must leave that frame in place.
    EXPECT_EQ(Render(animation.GetWidget()).pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_FALSE(animation.SetFrame(3));
    EXPECT_FALSE(animation.SetFrame(-1));
    EXPECT_EQ(animation.GetFrame(), 2);
}

TEST_F(ControlKit, BitmapWithoutColourTableIsRefused)
{
    // A 24-bit bitmap has no colour table: the control keeps no cell and paints only its back.
    QImage picture = FilledPicture(20, 10, Qt::red);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    ScopedModule trueColour;
    // A bitmap resource starts at the info header, so the 14 bytes of the BMP file header are cut
    // off.
    trueColour.Add(RT_BITMAP, 7100, file.mid(14));
    trueColour.Push();
    CControlPushButton button(7100, 2, 1);
    Make(button, {0, 0, 10, 10});
    EXPECT_FALSE(button.HasCellBitmap());
    // The picture was red, so black here shows that none of it was drawn.
    EXPECT_EQ(Render(button.GetWidget()).pixelColor(5, 5), QColor(Qt::black));
}

} // namespace
