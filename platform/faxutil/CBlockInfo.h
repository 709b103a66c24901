// CBlockInfo: a filled-block annotation of the fax viewer: two corners, filled in black with a
// hatch (0 horizontal, 1 vertical, 2 and 3 diagonal, 4 cross, 5 diagonal cross; any other value
// fills solid) and outlined with the view's pen.
#pragma once

#include "platform/faxutil/CCornerInfo.h"

namespace kx {

class CBlockInfo : public CCornerInfo
{
public:
    CBlockInfo(int kind, QPoint corner);

    void Draw(QPainter& painter, const AnnotationView& view) const override;

    int m_nHatchStyle = 5;
};

} // namespace kx
