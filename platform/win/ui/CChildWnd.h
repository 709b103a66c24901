// CChildWnd: a child window with a control id that draws itself and handles its own mouse and
// keyboard through messages (its widget is a CMessageWidget). The skinned controls of the phone
// panel derive from it.
//
// It offers what such controls ask of their window: the control id, the client rectangle,
// invalidating and updating, enabling, moving, the window text and font messages, a tooltip, and
// finding a parent's child by id. Coordinates are pixels in the parent's client area.
#pragma once

#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"

#include <QRect>
#include <string>

class CMessageWidget;

class CChildWnd : public CWidgetWnd
{
public:
    // Creates the window as a child of the parent's widget at the rectangle, visible.
    [[nodiscard]] kx::Result<void, kx::WinError> CreateChild(const QRect& rect, HWND parent,
                                                             UINT nID);

    UINT GetDlgCtrlID() const { return m_nID; }
    // The child of the parent with the control id, or null.
    static CChildWnd* GetDlgItem(HWND parent, UINT nID);

    QRect GetClientRect() const;
    // The window's rectangle in the parent's client coordinates.
    QRect GetWindowRect() const;
    void MoveWindow(const QRect& rect, BOOL bRepaint = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    // Paints at once what was invalidated; nothing when nothing was.
    void UpdateWindow();
    BOOL EnableWindow(BOOL bEnable);
    BOOL IsWindowEnabled() const;

    // WM_SETTEXT, WM_GETTEXTLENGTH and WM_GETTEXT through the window's own dispatch.
    void SetWindowText(const std::string& text);
    std::string GetWindowText();
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE);

    void SetToolTip(const QString& text);

protected:
    CMessageWidget* GetMessageWidget() const;

private:
    UINT m_nID = 0;
};
