// The messages of visible windows beyond the window core's: mouse, keyboard, painting, text, font,
// capture and notifications, with their Windows numbers and parameter layouts.
//
// Painting: WM_ERASEBKGND and WM_PAINT carry the QPainter of the paint in wParam (PaintParam);
// the window draws through it in its client coordinates. Mouse messages carry the key flags (MK_*)
// in wParam and the point in client coordinates in lParam (x low, y high, both signed 16-bit).
// WM_SETTEXT's lParam points to a zero-terminated 8-bit string; WM_GETTEXT fills the buffer in
// lParam of the size in wParam. WM_SETFONT's wParam is a font handle (a QFont the sender keeps
// alive) and the low word of lParam asks for a repaint. WM_NOTIFY's lParam points to an NMHDR.
#pragma once

#include "platform/win/HWND.h"
#include "platform/win/WinMessages.h"

#include <QPoint>

class QFont;
class QPainter;

inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;

inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;

inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_ESCAPE = 0x1B;

using HFONT = const QFont*;

// The standard header of a notification.
struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);

inline QPainter* PaintParam(WPARAM wParam)
{
    return reinterpret_cast<QPainter*>(wParam);
}

inline LPARAM PointToParam(QPoint point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(point.x())),
                      static_cast<WORD>(static_cast<std::int16_t>(point.y())));
}

inline QPoint ParamToPoint(LPARAM lParam)
{
    return {static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}
