// The visible window base: its widget, showing, and closing through WM_CLOSE.
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CWidgetWnd.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CTestFrame : public CWidgetWnd
{
public:
    bool m_bRefuseClose = false;
    int m_nCloses = 0;
    int m_nDestroys = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE) {
            ++m_nCloses;
            if (m_bRefuseClose)
                return 0;
        }
        if (message == WM_DESTROY)
            ++m_nDestroys;
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(WidgetWnd, ClosingTheWidgetAsksTheWindow)
{
    CTestFrame frame;
    ASSERT_TRUE(frame.CreateVisible(std::make_unique<QWidget>(), "Kexora"));
    EXPECT_EQ(frame.GetWidget()->windowTitle(), "Kexora");
    EXPECT_FALSE(frame.ShowWindow(SW_SHOW));
    EXPECT_TRUE(frame.IsWindowVisible());

    frame.m_bRefuseClose = true;
    EXPECT_FALSE(frame.GetWidget()->close());
    EXPECT_EQ(frame.m_nCloses, 1);
    EXPECT_TRUE(frame.IsWindow());
    EXPECT_TRUE(frame.IsWindowVisible());

    frame.m_bRefuseClose = false;
    frame.GetWidget()->close();
    EXPECT_EQ(frame.m_nCloses, 2);
    EXPECT_EQ(frame.m_nDestroys, 1);
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_FALSE(frame.GetWidget());
}

TEST(WidgetWnd, ChildWindowEndsWithItsParentsWidget)
{
    CTestFrame parent;
    CTestFrame child;
    ASSERT_TRUE(parent.CreateVisible(std::make_unique<QWidget>(), "Parent"));
    ASSERT_TRUE(child.CreateVisible(std::make_unique<QWidget>(), {}, parent.GetSafeHwnd()));
    EXPECT_EQ(child.GetWidget()->parentWidget(), parent.GetWidget());
    parent.DestroyWindow();
    EXPECT_FALSE(child.IsWindow());
    EXPECT_EQ(child.m_nDestroys, 1);
}
