/*
 * Paints the wedge from outside the control: as an event filter it answers the control's paint
 * events itself and lets other events through.
 */
#include "panel/CVolumeWedgeStatic.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

CVolumeWedgeStatic::CVolumeWedgeStatic(QWidget* control) : QObject(control), m_pControl(control)
{
    // As QObject parent the control deletes this filter along with itself; it must not be null.
    control->installEventFilter(this);
}

bool CVolumeWedgeStatic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pControl || event->type() != QEvent::Paint)
        return false;
    const int w = m_pControl->width();
    const int h = m_pControl->height();
    QPainter dc(m_pControl);
    const QPalette& palette = m_pControl->palette();
    // A raised wedge: the face, the lit edge up the slope, the shadow on the right and below.
    dc.setPen(Qt::NoPen);
    dc.setBrush(palette.color(QPalette::Mid));
    dc.drawPolygon(QPolygon({QPoint(0, h - 1), QPoint(w - 1, 0), QPoint(w - 1, h - 1)}));
    dc.setPen(palette.color(QPalette::Light));
    dc.drawLine(0, h - 1, w, 0);
    dc.setPen(palette.color(QPalette::Dark));
    dc.drawLine(w - 1, 0, w - 1, h - 1);
    dc.drawLine(w - 1, h - 1, 0, h - 1);
    // True ends the event here, so the control's own painting cannot cover the wedge.
    return true;
}
