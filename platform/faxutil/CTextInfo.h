// CTextInfo: a text annotation of the fax viewer: a frame, the text with its font, the font
// height and frame margin at scale 1, the text's angle (0, 90, 180, 270, added to the page's
// rotation) and its background (1 transparent, else white). While it is typed (kind 7) only the
// frame is drawn; the viewer's edit control shows the text.
#pragma once

#include "platform/faxutil/CCornerInfo.h"

#include <QFont>
#include <QString>

namespace kx {

class CTextInfo : public CCornerInfo
{
public:
    CTextInfo(int kind, double dScale, int nReserved1, int nReserved2, int nReserved3,
              unsigned long crColor, int nBkMode, QPoint corner);

    void Draw(QPainter& painter, const AnnotationView& view) const override;

    QFont m_font;
    double m_dFontHeight = 16.0;
    double m_dMargin = 4.0;
    QString m_strText;
    int m_nTextAngle = 0;
    int m_nBkMode = 1;
    unsigned long m_crColor;
};

} // namespace kx
