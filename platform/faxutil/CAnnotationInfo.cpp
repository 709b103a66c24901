/*
 * Turns two points, given in any order, into an ordered rectangle, either in page pels or mapped
 * through the view.
 */
#include "platform/faxutil/CAnnotationInfo.h"

#include <algorithm>

namespace kx {

QRect CAnnotationInfo::NormalizeRect(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRectF CAnnotationInfo::ViewRect(const AnnotationView& view, QPoint a, QPoint b)
{
    // Normalizing comes after mapping because a rotated page can swap the corners.
    return QRectF(view.pageToView.map(QPointF(a)), view.pageToView.map(QPointF(b))).normalized();
}

} // namespace kx
