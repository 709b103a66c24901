// CPolyInfo: a freehand annotation of the fax viewer: its points, their bounding corners, and
// whether the user has finished drawing it (until then only the newest segment is drawn).
#pragma once

#include "platform/faxutil/CAnnotationInfo.h"

#include <vector>

namespace kx {

class CPolyInfo : public CAnnotationInfo
{
public:
    CPolyInfo(int kind, double dScale, int nWidth, QPoint first);

    void Draw(QPainter& painter, const AnnotationView& view) const override;
    // Appends a point and widens the bounding corners.
    void AddToArray(QPoint point);
    int PointCount() const { return static_cast<int>(m_points.size()); }

    std::vector<QPoint> m_points;
    QPoint m_ptFirst;
    QPoint m_ptSecond;
    QRect m_rcNormal;
    bool m_bFinished = false;
    bool m_bDeleted = false;
};

} // namespace kx
