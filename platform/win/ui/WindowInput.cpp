/*
 * Keeps the capture and focus holders as two process-wide handles; the getters clear a handle
 * whose window no longer exists.
 */
#include "platform/win/ui/WindowInput.h"

#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"

namespace {

HWND g_capture;
HWND g_focus;

} // namespace

HWND SetCapture(HWND hWnd)
{
    const HWND previous = g_capture;
    // Stored before the message goes out, so a handler that asks for the capture already sees the
    // new holder.
    g_capture = hWnd;
    if (previous && previous != hWnd)
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, HwndToParam(hWnd));
    return previous;
}

BOOL ReleaseCapture()
{
    const HWND previous = g_capture;
    g_capture = {};
    if (previous)
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    // A holder that was destroyed holds nothing.
    if (g_capture && !CWnd::FromHandle(g_capture))
        g_capture = {};
    return g_capture;
}

HWND SetFocus(HWND hWnd)
{
    // Read through GetFocus, so a destroyed window is not returned as the previous one.
    const HWND previous = GetFocus();
    g_focus = hWnd;
    if (auto* window = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(hWnd))) {
        if (QWidget* widget = window->GetWidget()) {
            widget->setFocusPolicy(Qt::StrongFocus);
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    return previous;
}

HWND GetFocus()
{
    if (g_focus && !CWnd::FromHandle(g_focus))
        g_focus = {};
    return g_focus;
}
