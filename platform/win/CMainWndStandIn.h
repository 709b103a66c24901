// CMainWndStandIn: lets a window stand in as the program's main window while it is active, so
// that the message boxes of other parts are owned by it, and gives the main window back when it
// is deactivated or destroyed. The mailbox window and the message viewer keep one each.
#pragma once

#include "platform/win/HWND.h"

class CMainWndStandIn
{
public:
    // The window becomes the main window, the one before it remembered; nothing when it is the
    // main window already.
    void Take(HWND window);
    // The remembered main window comes back, if the window still stands in for it.
    void GiveBack(HWND window);

private:
    HWND m_hPrevious;
    bool m_bStandingIn = false;
};
