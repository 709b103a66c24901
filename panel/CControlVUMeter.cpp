/*
 * Splits the client area into a lit and an unlit part and paints them side by side. LitRect
 * derives the lit part from m_level, OnPaint takes the remainder as unlit, and the setters only
 * store and request a repaint.
 */
#include "panel/CControlVUMeter.h"

#include <QPainter>
#include <algorithm>

CControlVUMeter::CControlVUMeter(UINT nBitmapId, BOOL bVertical)
    : CControlBitmapTable(nBitmapId, 1, 1), m_bVertical(bVertical)
{
}

void CControlVUMeter::GetRange(int& nMin, int& nMax) const
{
    nMin = m_level.Min();
    nMax = m_level.Max();
}

void CControlVUMeter::SetRange(int nMin, int nMax)
{
    m_level.SetRange(nMin, nMax);
    Invalidate(FALSE);
}

void CControlVUMeter::SetValue(int nValue)
{
    m_level.SetValue(nValue);
    Invalidate(FALSE);
}

QRect CControlVUMeter::LitRect() const
{
    const QRect r = GetClientRect();
    if (m_bVertical) {
        // The level grows upwards: with height 100, offset 30 and span 100, litTop is 70 and the
        // lit part is 30 high. Offset 0 puts litTop just below the last row, which makes the
        // rectangle empty.
        const int litTop = r.top() + r.height() - m_level.Offset() * r.height() / m_level.Span();
        return QRect(QPoint(r.left(), litTop), r.bottomRight());
    }
    const int litRight = m_level.Offset() * r.width() / m_level.Span();
    return QRect(r.left(), r.top(), litRight - r.left(), r.height());
}

void CControlVUMeter::OnPaint(QPainter& dc)
{
    const QRect r = GetClientRect();
    const QRect lit = LitRect();
    QRect unlit;
    if (m_bVertical)
        unlit = QRect(r.left(), r.top(), r.width(), std::max(lit.top(), r.top()) - r.top());
    else
        unlit = QRect(QPoint(std::min(lit.left() + lit.width(), r.left() + r.width()), r.top()),
                      r.bottomRight());
    // The same rectangle serves as source and target, so the picture stays still while more or
    // less of it is uncovered.
    if (HasCellBitmap() && !lit.isEmpty())
        dc.drawImage(lit.topLeft(), CellBitmap(), lit);
    if (unlit.isEmpty())
        return;
    if (!BackgroundBitmap().isNull())
        dc.drawImage(unlit.topLeft(), BackgroundBitmap(),
                     unlit.translated(BackgroundSource().topLeft()));
    else
        dc.fillRect(unlit, ColorRefToQColor(m_crBack));
}

BOOL CControlVUMeter::OnEraseBkgnd(QPainter& dc)
{
    return DrawBackground(dc);
}
