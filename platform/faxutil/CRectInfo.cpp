/*
 * Outlines the rectangle from ViewRect with the painter's current pen, switching the brush off so
 * the page shows through.
 */
#include "platform/faxutil/CRectInfo.h"

namespace kx {

CRectInfo::CRectInfo(int kind, double, int, int, int, QPoint corner) : CCornerInfo(kind, corner) {}

void CRectInfo::Draw(QPainter& painter, const AnnotationView& view) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ViewRect(view));
    painter.restore();
}

} // namespace kx
