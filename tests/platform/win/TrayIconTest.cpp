// The tray icon: its tip, and clicks posted to the owner as the callback message.
#include "RecordingWnd.h"
#include "platform/win/ui/CTrayIcon.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

// Checks that a tray icon turns activations into messages for its owner window, with the icon's id
// in wParam and the mouse message in lParam. The clicks are posted, so they arrive only while the
// wait runs. The Activate before Add is expected to send nothing.
TEST(TrayIcon, ClicksReachTheOwnerAsTheCallbackWithTheMouseMessage)
{
    CRecordingWnd owner;
    ASSERT_TRUE(owner.CreateHidden());
    CTrayIcon tray(owner.GetSafeHwnd(), 100, WM_USER + 205);
    tray.Activate(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(tray.IsAdded());
    tray.Add(QIcon(), std::string(80, 't'));
    // Of the 80 characters given, 63 are kept.
    EXPECT_EQ(tray.GetToolTip(), QString(63, 't'));
    const struct
    {
        QSystemTrayIcon::ActivationReason reason;
        LPARAM mouse;
    } clicks[] = {{QSystemTrayIcon::Trigger, WM_LBUTTONUP},
                  {QSystemTrayIcon::DoubleClick, WM_LBUTTONDBLCLK},
                  {QSystemTrayIcon::Context, WM_RBUTTONUP}};
    for (const auto& click : clicks)
        tray.Activate(click.reason);
    ASSERT_TRUE(kx::test::waitFor([&] { return owner.Messages().size() == 3; }));
    for (std::size_t i = 0; i < 3; ++i) {
        // Counted from the end, because m_received also holds messages below WM_USER, which
        // Messages() leaves out.
        EXPECT_EQ(owner.m_received[owner.m_received.size() - 3 + i].message, WM_USER + 205u);
        EXPECT_EQ(owner.m_received[owner.m_received.size() - 3 + i].wParam, 100u);
        EXPECT_EQ(owner.m_received[owner.m_received.size() - 3 + i].lParam, clicks[i].mouse);
    }
    EXPECT_TRUE(tray.Remove());
    EXPECT_FALSE(tray.Remove());
}
