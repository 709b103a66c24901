/*
 * Paints a filled block by turning the hatch number into a Qt brush and drawing the corner
 * rectangle with it.
 */
#include "platform/faxutil/CBlockInfo.h"

namespace kx {

namespace {

Qt::BrushStyle HatchBrush(int style)
{
    switch (style) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    case 5:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

} // namespace

CBlockInfo::CBlockInfo(int kind, QPoint corner) : CCornerInfo(kind, corner) {}

void CBlockInfo::Draw(QPainter& painter, const AnnotationView& view) const
{
    // Save and restore keep the black brush from staying on the painter for whatever is drawn
    // next.
    painter.save();
    painter.setBrush(QBrush(Qt::black, HatchBrush(m_nHatchStyle)));
    painter.drawRect(ViewRect(view));
    painter.restore();
}

} // namespace kx
