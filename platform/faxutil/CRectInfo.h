// CRectInfo: a rect annotation of the fax viewer: two corners and its outline.
#pragma once

#include "platform/faxutil/CCornerInfo.h"

namespace kx {

class CRectInfo : public CCornerInfo
{
public:
    // The pen and fill arguments are kept for the callers' sake; the view's pen draws the shape.
    CRectInfo(int kind, double dScale, int nPenStyle, int nFill, int nReserved, QPoint corner);

    void Draw(QPainter& painter, const AnnotationView& view) const override;
};

} // namespace kx
