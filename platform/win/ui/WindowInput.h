// Mouse capture and keyboard focus of the visible windows.
//
// One window of the process holds the capture: from SetCapture until ReleaseCapture or until
// another window takes it; the window that loses it gets WM_CAPTURECHANGED with the new holder's
// handle in lParam (0 when released). Mouse messages go to the holder (CMessageWidget). The focus
// window receives the keyboard messages; SetFocus gives its widget Qt's focus and answers the
// window that had it.
#pragma once

#include "platform/win/HWND.h"

HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

HWND SetFocus(HWND hWnd);
HWND GetFocus();
