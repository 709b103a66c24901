// Closing the thread's windows, as the options and the setup wizard do before they change what
// the windows show: every shown top-level window is asked to close; the main window and hidden
// windows stay.
#include "app/CKexApp.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/WaitFor.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(ThreadWindowsTest, ClosingThreadWindowsClosesTheShownOnesAndKeepsTheMainWindow)
{
    TestIsolation dir;
    ASSERT_TRUE(dir.IsReady());
    CKexApp app;
    ASSERT_TRUE(app.InitInstance());

    CWidgetWnd main, first, second, hidden;
    for (auto [window, name] : {std::pair<CWidgetWnd*, const char*>{&main, "Main"},
                                {&first, "First"},
                                {&second, "Second"},
                                {&hidden, "Hidden"}}) {
        ASSERT_TRUE(window->CreateVisible(std::make_unique<QWidget>(), name));
        if (window != &hidden)
            window->ShowWindow(SW_SHOW);
    }
    const HWND previousMain = kx::GetMainWindow();
    kx::SetMainWindow(main.GetSafeHwnd());

    app.CloseThreadWindows();
    EXPECT_TRUE(kx::test::waitFor(
        [&] { return !::IsWindow(first.GetSafeHwnd()) && !::IsWindow(second.GetSafeHwnd()); }));
    EXPECT_TRUE(::IsWindow(main.GetSafeHwnd()));
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_TRUE(::IsWindow(hidden.GetSafeHwnd()));

    kx::SetMainWindow(previousMain);
    app.ExitInstance();
}
