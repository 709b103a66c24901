/*
 * Draws the ellipse inside the two corners' view rectangle as an outline only; the constructor
 * ignores its unnamed arguments.
 */
#include "platform/faxutil/CEllipseInfo.h"

namespace kx {

CEllipseInfo::CEllipseInfo(int kind, double, int, int, int, QPoint corner)
    : CCornerInfo(kind, corner)
{
}

void CEllipseInfo::Draw(QPainter& painter, const AnnotationView& view) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ViewRect(view));
    painter.restore();
}

} // namespace kx
