#include "platform/win/ui/CMessageWidget.h"

#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"
#include "platform/win/ui/WindowInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

WPARAM KeyFlags(const QMouseEvent* event)
{
    WPARAM flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The virtual-key code of a Qt key: letters and digits are their upper-case character, the
// function keys and the modifiers their own codes; 0 for keys the windows do not use.
WPARAM VirtualKey(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<WPARAM>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + static_cast<WPARAM>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

} // namespace

CMessageWidget::CMessageWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void CMessageWidget::Invalidate(bool bErase)
{
    m_bErase = m_bErase || bErase;
    update();
}

void CMessageWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const auto wParam = reinterpret_cast<WPARAM>(&painter);
    if (m_bErase) {
        m_bErase = false;
        ::SendMessage(m_hWnd, WM_ERASEBKGND, wParam, 0);
    }
    ::SendMessage(m_hWnd, WM_PAINT, wParam, 0);
}

void CMessageWidget::SendMouse(UINT message, QMouseEvent* event)
{
    HWND target = GetCapture();
    QPoint point = event->position().toPoint();
    if (target && target != m_hWnd) {
        auto* window = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(target));
        if (!window || !window->GetWidget())
            return;
        point = window->GetWidget()->mapFromGlobal(mapToGlobal(point));
    } else {
        target = m_hWnd;
    }
    ::SendMessage(target, message, KeyFlags(event), PointToParam(point));
}

void CMessageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDOWN, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONDOWN, event);
}

void CMessageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDBLCLK, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONDOWN, event);
}

void CMessageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONUP, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONUP, event);
}

void CMessageWidget::mouseMoveEvent(QMouseEvent* event)
{
    SendMouse(WM_MOUSEMOVE, event);
}

void CMessageWidget::keyPressEvent(QKeyEvent* event)
{
    if (const WPARAM key = VirtualKey(event->key()))
        ::SendMessage(m_hWnd, WM_KEYDOWN, key, event->isAutoRepeat() ? 0x40000000 : 0);
    else
        QWidget::keyPressEvent(event);
}

void CMessageWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const WPARAM key = VirtualKey(event->key()))
        ::SendMessage(m_hWnd, WM_KEYUP, key, 0);
    else
        QWidget::keyReleaseEvent(event);
}
