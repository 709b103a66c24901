/*
 * Draws a frame and, unless the text is still being typed, wraps the text to the frame's inner
 * width and paints it turned about the frame's centre. Layout is done unrotated; only the painter
 * is rotated.
 */
#include "platform/faxutil/CTextInfo.h"

#include <QTextLayout>

namespace kx {

namespace {

// A frame turned inside out by this much or more shows no text.
constexpr qreal kInvertedLimit = 10;

} // namespace

CTextInfo::CTextInfo(int kind, double, int, int, int, unsigned long crColor, int nBkMode,
                     QPoint corner)
    : CCornerInfo(kind, corner), m_nBkMode(nBkMode), m_crColor(crColor)
{
}

void CTextInfo::Draw(QPainter& painter, const AnnotationView& view) const
{
    const QRectF frame = ViewRect(view);
    painter.save();
    painter.setBrush(m_nBkMode == 1 ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    painter.drawRect(frame);
    if (m_nKind == kTyping) {
        painter.restore();
        return;
    }
    // The remainder of a negative number is negative in C++, hence the second step: -90 becomes
    // 270, and 270 + 180 becomes 90.
    const int angle = ((view.nRotation + m_nTextAngle) % 360 + 360) % 360;
    const bool sideways = angle == 90 || angle == 270;
    const qreal margin = m_dMargin * view.dScale;
    const qreal width = (sideways ? frame.height() : frame.width()) - 2 * margin;
    const qreal height = (sideways ? frame.width() : frame.height()) - 2 * margin;
    // A height between -10 and 0 passes this test, but then the first line already exceeds it and
    // the drawing loop stops at once.
    if (width <= -kInvertedLimit || height <= -kInvertedLimit || width <= 0) {
        painter.restore();
        return;
    }
    QFont font = m_font;
    font.setPixelSize(std::max(1, qRound(m_dFontHeight * view.dScale)));
    QTextLayout layout(m_strText, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.translate(frame.center());
    painter.rotate(angle);
    // Keeps only the colour of the frame's pen, so its width and dash style do not carry over to
    // the text.
    painter.setPen(QPen(painter.pen().color()));
    // After the translation the frame's centre is (0, 0), so half the size back from it centres
    // the text area at any angle.
    const QPointF origin(-width / 2, -height / 2);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        if (line.y() + line.height() > height)
            break; // the first line that would leave the frame ends the text
        line.draw(&painter, origin);
    }
    painter.restore();
}

} // namespace kx
