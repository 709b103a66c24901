/*
 * Maps points by turning, then scaling, then scrolling, and undoes those steps in reverse order on
 * the way back. Coordinates are whole numbers, so fractions are dropped in both directions: at
 * scale 0.5, page x 101 shows at 50 and comes back as 100.
 */
#include "faxview/CPageMapping.h"

#include <algorithm>

CPageMapping::CPageMapping(QSize pageSize, int rotation, double scale, QPoint scroll)
    : m_pageSize(pageSize), m_nRotation(rotation), m_dScale(scale), m_scroll(scroll)
{
}

QPoint CPageMapping::Rotate(QPoint point, int angle, int w, int h)
{
    switch (angle) {
    case 90:
        return {h - point.y(), point.x()};
    case 180:
        return {w - point.x(), h - point.y()};
    case 270:
        return {point.y(), w - point.x()};
    default:
        return point;
    }
}

QRect CPageMapping::NormalizeRect(QPoint first, QPoint second)
{
    return QRect(QPoint(std::min(first.x(), second.x()), std::min(first.y(), second.y())),
                 QPoint(std::max(first.x(), second.x()), std::max(first.y(), second.y())));
}

QSize CPageMapping::RotatedSize() const
{
    return m_nRotation == 90 || m_nRotation == 270 ? m_pageSize.transposed() : m_pageSize;
}

QPoint CPageMapping::PageToScreen(QPoint point, bool bWindow) const
{
    QPoint turned = Rotate(point, m_nRotation, m_pageSize.width(), m_pageSize.height());
    QPoint screen(static_cast<int>(turned.x() * m_dScale), static_cast<int>(turned.y() * m_dScale));
    return bWindow ? screen - m_scroll : screen;
}

QPoint CPageMapping::ScreenToPage(QPoint point) const
{
    const QPoint view = point + m_scroll;
    const QPoint scaled(static_cast<int>(view.x() / m_dScale),
                        static_cast<int>(view.y() / m_dScale));
    const QSize shown = RotatedSize();
    // A quarter turn is undone by the opposite one within the turned size. On a 1728 x 2200 page
    // at 90, (100, 200) turns to (2000, 100); 270 within 2200 x 1728 gives (100, 2200 - 2000), the
    // start again.
    const int back = m_nRotation == 90 ? 270 : m_nRotation == 270 ? 90 : m_nRotation;
    return Rotate(scaled, back, shown.width(), shown.height());
}

QRect CPageMapping::RectToScreen(QPoint first, QPoint second, bool bWindow) const
{
    // Turning can swap which point is left or upper, so the corners are ordered after mapping.
    return NormalizeRect(PageToScreen(first, bWindow), PageToScreen(second, bWindow));
}
