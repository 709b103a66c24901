/*
 * Reports user actions to the parent window as WM_NOTIFY messages.
 */
#include "panel/CDraggableWindow.h"

#include "platform/win/WinApi.h"

LRESULT CDraggableWindow::NotifyParent(UINT code, NMHDR* pHeader)
{
    // SendMessage returns only after the parent has handled the message, so a header on the stack
    // lives long enough.
    NMHDR local{};
    NMHDR& header = pHeader ? *pHeader : local;
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = GetDlgCtrlID();
    header.code = code;
    return ::SendMessage(GetParent(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT CDraggableWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP)
        NotifyParent(NM_SKIN_RBUTTONUP);
    return CHaldenHelpWnd::WindowProc(message, wParam, lParam);
}
