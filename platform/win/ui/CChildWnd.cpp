/*
 * Implements a child control as a window object paired with a CMessageWidget placed inside the
 * parent's widget. CreateChild builds the pair and links the widget back to the window by its
 * handle, which GetDlgItem later follows from widget to window. Geometry, enabling and painting go
 * straight to the widget, while text and font travel as messages, so a derived control can handle
 * them itself. Without a widget the direct calls do nothing or answer an empty or FALSE value.
 */
#include "platform/win/ui/CChildWnd.h"

#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/InputMessages.h"

#include <vector>

kx::Result<void, kx::WinError> CChildWnd::CreateChild(const QRect& rect, HWND parent, UINT nID)
{
    // Made inside the parent's widget, so that it is a child widget and not a window of its own.
    auto* parentWindow = dynamic_cast<CWidgetWnd*>(FromHandle(parent));
    auto widget =
        std::make_unique<CMessageWidget>(parentWindow ? parentWindow->GetWidget() : nullptr);
    // Ownership of the widget moves away in CreateVisible, so this pointer is kept for the steps
    // after it.
    CMessageWidget* raw = widget.get();
    // Set before the window is created, so that a handler running during creation already reads
    // the right id.
    m_nID = nID;
    auto created = CreateVisible(std::move(widget), {}, parent);
    if (!created)
        return created;
    raw->SetWindow(GetSafeHwnd());
    raw->setGeometry(rect);
    raw->show();
    return {};
}

CChildWnd* CChildWnd::GetDlgItem(HWND parent, UINT nID)
{
    auto* parentWindow = dynamic_cast<CWidgetWnd*>(FromHandle(parent));
    if (!parentWindow || !parentWindow->GetWidget())
        return nullptr;
    // Only direct children are searched: a control nested in another child is not found. If two
    // children share an id, the first in the widget's child list wins.
    const auto children =
        parentWindow->GetWidget()->findChildren<CMessageWidget*>(Qt::FindDirectChildrenOnly);
    for (CMessageWidget* child : children) {
        auto* window = dynamic_cast<CChildWnd*>(FromHandle(child->GetWindow()));
        if (window && window->m_nID == nID)
            return window;
    }
    return nullptr;
}

CMessageWidget* CChildWnd::GetMessageWidget() const
{
    // The unchecked cast relies on the widget being the CMessageWidget that CreateChild made.
    return static_cast<CMessageWidget*>(GetWidget());
}

QRect CChildWnd::GetClientRect() const
{
    const QWidget* widget = GetWidget();
    return widget ? widget->rect() : QRect();
}

QRect CChildWnd::GetWindowRect() const
{
    const QWidget* widget = GetWidget();
    return widget ? widget->geometry() : QRect();
}

void CChildWnd::MoveWindow(const QRect& rect, BOOL bRepaint)
{
    if (CMessageWidget* widget = GetMessageWidget()) {
        widget->setGeometry(rect);
        if (bRepaint)
            widget->Invalidate(false);
    }
}

void CChildWnd::Invalidate(BOOL bErase)
{
    if (CMessageWidget* widget = GetMessageWidget())
        widget->Invalidate(bErase != FALSE);
}

void CChildWnd::UpdateWindow()
{
    // What was invalidated is painted at once, and nothing when nothing was: a control set again
    // to what it shows costs no paint. Painting only happens for a shown widget; a hidden one
    // paints when it is shown.
    if (CMessageWidget* widget = GetMessageWidget(); widget && widget->IsInvalid())
        widget->Repaint();
}

BOOL CChildWnd::EnableWindow(BOOL bEnable)
{
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    // Answers the state before the call: enabling a disabled control gives TRUE. Qt also reports a
    // widget as disabled while its parent is.
    const BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    widget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CChildWnd::IsWindowEnabled() const
{
    const QWidget* widget = GetWidget();
    return widget && widget->isEnabled() ? TRUE : FALSE;
}

void CChildWnd::SetWindowText(const std::string& text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string CChildWnd::GetWindowText()
{
    // The length leaves out the terminator, so "abc" gives 3 and a buffer of 4. The zero fill
    // makes the result an empty string if no handler writes to the buffer.
    const auto length = static_cast<std::size_t>(SendMessage(WM_GETTEXTLENGTH));
    std::vector<char> buffer(length + 1, '\0');
    SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

void CChildWnd::SetFont(HFONT hFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw ? 1 : 0, 0));
}

void CChildWnd::SetToolTip(const QString& text)
{
    if (QWidget* widget = GetWidget())
        widget->setToolTip(text);
}
