/*
 * Collects the points of a stroke in page coordinates and grows its bounding corners with each
 * one, then draws either the newest segment or, once m_bFinished is set, the whole polyline.
 */
#include "platform/faxutil/CPolyInfo.h"

#include <QPolygonF>
#include <algorithm>

namespace kx {

CPolyInfo::CPolyInfo(int kind, double, int, QPoint first)
    : CAnnotationInfo(kind), m_points{first}, m_ptFirst(first), m_ptSecond(first)
{
    m_rcNormal = NormalizeRect(m_ptFirst, m_ptSecond);
}

void CPolyInfo::AddToArray(QPoint point)
{
    m_points.push_back(point);
    // The corners become the least and greatest coordinates, not points of the stroke: (10,20)
    // followed by (5,30) gives (5,20) and (10,30).
    m_ptFirst = QPoint(std::min(m_ptFirst.x(), point.x()), std::min(m_ptFirst.y(), point.y()));
    m_ptSecond = QPoint(std::max(m_ptSecond.x(), point.x()), std::max(m_ptSecond.y(), point.y()));
    m_rcNormal = NormalizeRect(m_ptFirst, m_ptSecond);
}

void CPolyInfo::Draw(QPainter& painter, const AnnotationView& view) const
{
    if (m_points.size() < 2)
        return;
    if (!m_bFinished) {
        painter.drawLine(view.pageToView.map(QPointF(m_points[m_points.size() - 2])),
                         view.pageToView.map(QPointF(m_points.back())));
        return;
    }
    QPolygonF polyline;
    for (QPoint p : m_points)
        polyline << view.pageToView.map(QPointF(p));
    painter.drawPolyline(polyline);
}

} // namespace kx
