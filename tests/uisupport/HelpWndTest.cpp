// The balloon of a help window: its place near the pointer inside the frame, and the handlers
// that stop it: any mouse button on the window and the window's destruction; other timers pass.
#include "UiTestFixture.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/ResourceIds.h"
#include "uisupport/CHaldenApp.h"
#include "uisupport/CHaldenHelpWnd.h"

#include <QWidget>

namespace {

class HelpWndTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(m_app.LoadResourceLibrary("kexora.kxr"));
        auto frame = std::make_unique<QWidget>();
        frame->resize(300, 200);
        ASSERT_TRUE(m_frameWnd.CreateVisible(std::move(frame), {}));
        m_frameWnd.ShowWindow(SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        m_frameWnd.DestroyWindow();
        m_app.FreeResourceLibrary();
    }

    // A help window with a balloon text, drawn.
    std::unique_ptr<CHaldenHelpWnd> Balloon()
    {
        auto help = std::make_unique<CHaldenHelpWnd>();
        EXPECT_TRUE(help->CreateChild(QRect(20, 20, 60, 30), m_frameWnd.GetSafeHwnd(), 10));
        help->SetHelpStringId(IDS_APP_TITLE, m_app.GetResources());
        help->ShowBalloon();
        EXPECT_TRUE(help->IsBalloonActive());
        EXPECT_TRUE(help->IsBalloonDrawn());
        return help;
    }

    CHaldenApp m_app{CResourceModuleStack::Process()};
    CWidgetWnd m_frameWnd;
};

} // namespace

TEST(BalloonPlace, NearThePointerAndFivePixelsInsideTheFrame)
{
    const QSize text(50, 14);
    const QSize frame(300, 200);
    struct Case
    {
        QPoint pointer;
        QRect expected;
    } cases[] = {
        {{100, 100}, {95, 82, 60, 20}},  // 5 left of the pointer, its bottom 2 below it
        {{290, 100}, {235, 82, 60, 20}}, // the right edge: 5 inside
        {{100, 198}, {95, 175, 60, 20}}, // the bottom edge: 5 inside
        {{2, 3}, {5, 5, 60, 20}},        // the top left: starts at 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHaldenHelpWnd::PlaceBalloon(c.pointer, text, frame), c.expected)
            << c.pointer.x() << "," << c.pointer.y();
}

TEST_F(HelpWndTest, AnyButtonPressedOnTheWindowStopsTheBalloon)
{
    for (UINT button : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        SCOPED_TRACE(button);
        auto help = Balloon();
        help->SendMessage(button, 0, 0);
        EXPECT_FALSE(help->IsBalloonActive());
        EXPECT_FALSE(help->IsBalloonDrawn());
        // Stopped once: the second hide has no timer to kill.
        EXPECT_FALSE(help->HideBalloon());
    }
}

TEST_F(HelpWndTest, DestructionStopsItAndOtherTimersPassUntouched)
{
    auto help = Balloon();
    help->SendMessage(WM_TIMER, 7, 0);
    EXPECT_TRUE(help->IsBalloonActive());
    help->DestroyWindow();
    EXPECT_FALSE(help->IsBalloonActive());

    // Without a help string the window can be active but never draws.
    CHaldenHelpWnd plain;
    ASSERT_TRUE(plain.CreateChild(QRect(0, 0, 10, 10), m_frameWnd.GetSafeHwnd(), 11));
    plain.ShowBalloon();
    EXPECT_TRUE(plain.IsBalloonActive());
    EXPECT_FALSE(plain.IsBalloonDrawn());
    EXPECT_TRUE(plain.HideBalloon());
}
