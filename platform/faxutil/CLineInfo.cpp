/*
 * Keeps a line's two end points in page coordinates and maps them to the view only when drawing;
 * moving an end point leaves m_rcNormal stale until UpdateNormal runs.
 */
#include "platform/faxutil/CLineInfo.h"

namespace kx {

CLineInfo::CLineInfo(int kind, double, int, QPoint start)
    : CAnnotationInfo(kind), m_ptStart(start), m_ptEnd(start)
{
    UpdateNormal();
}

void CLineInfo::Draw(QPainter& painter, const AnnotationView& view) const
{
    painter.drawLine(view.pageToView.map(QPointF(m_ptStart)),
                     view.pageToView.map(QPointF(m_ptEnd)));
}

} // namespace kx
