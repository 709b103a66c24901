// CMainWndStandIn: lets a window stand in as the program's main window while it is active, so
// that the message boxes of other parts are owned by it, and gives the main window back when it
// is deactivated or destroyed. The mailbox window and the message viewer keep one each.
//
// One window stands in at a time. A window that takes over from another stand-in (the viewer
// opened from the mailbox window) stands in for the same main window as that one did, and the
// other is no longer standing in: giving back never hands the main window to a stand-in, whose
// closing would then end the program.
#pragma once

#include "platform/win/HWND.h"

class CMainWndStandIn
{
public:
    CMainWndStandIn() = default;
    ~CMainWndStandIn();
    CMainWndStandIn(const CMainWndStandIn&) = delete;
    CMainWndStandIn& operator=(const CMainWndStandIn&) = delete;

    // The window becomes the main window, the one it stands in for remembered; nothing when it
    // is the main window already.
    void Take(HWND window);
    // The remembered main window comes back, if the window still stands in for it.
    void GiveBack(HWND window);

private:
    HWND m_hPrevious;
    HWND m_hWindow;
    bool m_bStandingIn = false;
};
