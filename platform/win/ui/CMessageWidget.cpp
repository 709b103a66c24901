#include "platform/win/ui/CMessageWidget.h"

#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"
#include "platform/win/ui/VirtualKeys.h"
#include "platform/win/ui/WindowInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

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

} // namespace

CMessageWidget::CMessageWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void CMessageWidget::Invalidate(bool bErase)
{
    m_bErase = m_bErase || bErase;
    if (m_bPaintedByParent)
        UpdateInParent(geometry());
    else
        update();
}

void CMessageWidget::Repaint()
{
    if (!isVisible())
        return;
    if (!m_bPaintedByParent)
        repaint();
    else if (QWidget* parent = parentWidget())
        parent->repaint(geometry());
}

void CMessageWidget::SetPaintedByParent(bool bByParent)
{
    m_bPaintedByParent = bByParent;
    setUpdatesEnabled(!bByParent);
}

void CMessageWidget::UpdateInParent(const QRect& rect)
{
    if (QWidget* parent = parentWidget(); parent && m_bPaintedByParent)
        parent->update(rect);
}

void CMessageWidget::PaintWith(QPainter& painter)
{
    const auto wParam = reinterpret_cast<WPARAM>(&painter);
    if (m_bErase) {
        m_bErase = false;
        ::SendMessage(m_hWnd, WM_ERASEBKGND, wParam, 0);
    }
    ::SendMessage(m_hWnd, WM_PAINT, wParam, 0);
}

void CMessageWidget::paintEvent(QPaintEvent* event)
{
    if (m_bPaintedByParent)
        return;
    m_paintRegion = event->region();
    QPainter painter(this);
    PaintWith(painter);
    m_paintRegion = QRegion();
}

// What Qt repaints by itself when a widget moves, changes size, shows, hides or is enabled or
// disabled, the parent repaints for a widget it paints.
void CMessageWidget::moveEvent(QMoveEvent* event)
{
    UpdateInParent(QRect(event->oldPos(), size()));
    UpdateInParent(geometry());
    QWidget::moveEvent(event);
}

void CMessageWidget::resizeEvent(QResizeEvent* event)
{
    UpdateInParent(QRect(pos(), event->oldSize()));
    UpdateInParent(geometry());
    QWidget::resizeEvent(event);
}

void CMessageWidget::showEvent(QShowEvent* event)
{
    UpdateInParent(geometry());
    QWidget::showEvent(event);
}

void CMessageWidget::hideEvent(QHideEvent* event)
{
    UpdateInParent(geometry());
    QWidget::hideEvent(event);
}

void CMessageWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        UpdateInParent(geometry());
    QWidget::changeEvent(event);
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
    if (const WPARAM key = VirtualKeyFromQtKey(event->key()))
        ::SendMessage(m_hWnd, WM_KEYDOWN, key, event->isAutoRepeat() ? 0x40000000 : 0);
    else
        QWidget::keyPressEvent(event);
}

void CMessageWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const WPARAM key = VirtualKeyFromQtKey(event->key()))
        ::SendMessage(m_hWnd, WM_KEYUP, key, 0);
    else
        QWidget::keyReleaseEvent(event);
}
