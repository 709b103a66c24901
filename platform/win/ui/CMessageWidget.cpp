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
#include <utility>

namespace {

// The most rectangles of a stale region that a repaint of the kept picture is clipped to.
constexpr int kMostStaleRects = 8;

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
    m_bInvalid = true;
    if (m_bPaintedByParent) {
        UpdateInParent(geometry());
        return;
    }
    MarkStale(rect());
    update();
}

void CMessageWidget::Repaint()
{
    if (!isVisible())
        return;
    if (!m_bPaintedByParent) {
        MarkStale(rect());
        repaint();
    } else if (QWidget* parent = parentWidget()) {
        if (auto* painter = dynamic_cast<CMessageWidget*>(parent))
            painter->MarkStale(geometry());
        parent->repaint(geometry());
    }
}

void CMessageWidget::SetPaintedByParent(bool bByParent)
{
    m_bPaintedByParent = bByParent;
    setUpdatesEnabled(!bByParent);
    // The parent's picture of this area shows the widget or leaves it out: it changes either way.
    if (auto* parent = dynamic_cast<CMessageWidget*>(parentWidget())) {
        parent->MarkStale(geometry());
        parent->update(geometry());
    }
}

void CMessageWidget::SetKeepsPicture(bool bKeeps)
{
    m_bKeepsPicture = bKeeps;
    m_picture = QPixmap();
    m_staleRegion = QRegion();
}

void CMessageWidget::UpdateInParent(const QRect& rect)
{
    QWidget* parent = parentWidget();
    if (!parent || !m_bPaintedByParent)
        return;
    if (auto* painter = dynamic_cast<CMessageWidget*>(parent))
        painter->MarkStale(rect);
    parent->update(rect);
}

void CMessageWidget::MarkStale(const QRect& rect)
{
    // Before there is a picture its first paint draws it whole.
    if (m_bKeepsPicture && !m_picture.isNull())
        m_staleRegion += rect;
}

void CMessageWidget::PaintWith(QPainter& painter)
{
    const auto wParam = reinterpret_cast<WPARAM>(&painter);
    m_bInvalid = false;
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
    if (m_bKeepsPicture) {
        PaintKeptPicture(event);
        return;
    }
    m_paintRegion = event->region();
    QPainter painter(this);
    PaintWith(painter);
    m_paintRegion = QRegion();
}

void CMessageWidget::PaintKeptPicture(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_picture.size() != size() * ratio || m_picture.devicePixelRatioF() != ratio) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_staleRegion = rect();
    }
    m_staleRegion &= rect();
    if (!m_staleRegion.isEmpty()) {
        // What is invalidated while this paint runs stays for the next one.
        m_paintRegion = std::exchange(m_staleRegion, QRegion());
        // Clipping every piece painted to a region of many rectangles costs more than painting
        // the rectangle around them, where the picture is up to date already.
        if (m_paintRegion.rectCount() > kMostStaleRects)
            m_paintRegion = m_paintRegion.boundingRect();
        QPainter picture(&m_picture);
        if (m_paintRegion != QRegion(rect()))
            picture.setClipRegion(m_paintRegion);
        PaintWith(picture);
        m_paintRegion = QRegion();
    }
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawPixmap(area, m_picture,
                       QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
}

// What Qt repaints by itself when a widget moves, changes size, shows, hides or is enabled or
// disabled, the parent repaints for a widget it paints. A hidden widget's move or new size
// changes nothing on the screen (its show repaints where it then is), as with Qt's own.
void CMessageWidget::moveEvent(QMoveEvent* event)
{
    if (isVisible()) {
        UpdateInParent(QRect(event->oldPos(), size()));
        UpdateInParent(geometry());
    }
    QWidget::moveEvent(event);
}

void CMessageWidget::resizeEvent(QResizeEvent* event)
{
    if (isVisible()) {
        UpdateInParent(QRect(pos(), event->oldSize()));
        UpdateInParent(geometry());
    }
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
