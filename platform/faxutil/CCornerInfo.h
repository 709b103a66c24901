// CCornerInfo: the part that the rectangle, ellipse, filled-block and text annotations share:
// two corners (in the order the user drew them), their normalized rectangle and the deleted flag.
#pragma once

#include "platform/faxutil/CAnnotationInfo.h"

namespace kx {

class CCornerInfo : public CAnnotationInfo
{
public:
    CCornerInfo(int kind, QPoint corner)
        : CAnnotationInfo(kind), m_ptFirst(corner), m_ptSecond(corner),
          m_rcNormal(NormalizeRect(corner, corner))
    {
    }

    void UpdateNormal() { m_rcNormal = NormalizeRect(m_ptFirst, m_ptSecond); }

    QPoint m_ptFirst;
    QPoint m_ptSecond;
    QRect m_rcNormal;
    bool m_bDeleted = false;

protected:
    QRectF ViewRect(const AnnotationView& view) const
    {
        return CAnnotationInfo::ViewRect(view, m_ptFirst, m_ptSecond);
    }
};

} // namespace kx
