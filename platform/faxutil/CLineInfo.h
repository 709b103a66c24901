// CLineInfo: a straight-line annotation of the fax viewer: start and end point.
#pragma once

#include "platform/faxutil/CAnnotationInfo.h"

namespace kx {

class CLineInfo : public CAnnotationInfo
{
public:
    // The scale and width arguments are kept for the callers' sake; the view's pen draws.
    CLineInfo(int kind, double dScale, int nWidth, QPoint start);

    void Draw(QPainter& painter, const AnnotationView& view) const override;
    void UpdateNormal() { m_rcNormal = NormalizeRect(m_ptStart, m_ptEnd); }

    QPoint m_ptStart;
    QPoint m_ptEnd;
    QRect m_rcNormal;
    bool m_bDeleted = false;
};

} // namespace kx
