/*
 * Turns annotations held in page coordinates into painter calls, with the mapping supplying
 * position, scale and rotation. DrawAnnotations passes each object that is not deleted to
 * DrawObject, which hands texts on to DrawText; that breaks them into lines and draws them turned.
 * The painter's state is saved and restored around each object, so pens, brushes and rotation do
 * not leak into the next one.
 */
#include "faxview/CMarkupPainter.h"

#include "faxview/MarkupFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>

namespace {

// Added to the left margin of each text line in painter units; unlike the margin it does not
// scale.
constexpr int kWritingInset = 4;
constexpr int kInvertedLimit = 10;

QPolygon Polyline(const CMarkupObject& object, const CPageMapping& mapping)
{
    QPolygon polygon;
    for (const QPoint& point : object.points)
        polygon << mapping.PageToScreen(point, true);
    return polygon;
}

} // namespace

void CMarkupPainter::DrawAnnotations(QPainter& painter, const CMarkupPage& page,
                                     const CPageMapping& mapping, int nPenWidth, QColor colour,
                                     int nEditMode)
{
    // List order is drawing order, so later objects cover earlier ones.
    for (const auto& object : page.m_Objects) {
        if (!object->bDeleted)
            DrawObject(painter, *object, mapping, nPenWidth, colour, nEditMode);
    }
}

void CMarkupPainter::DrawObject(QPainter& painter, const CMarkupObject& object,
                                const CPageMapping& mapping, int nPenWidth, QColor colour,
                                int nEditMode)
{
    painter.save();
    painter.setPen(QPen(colour, nPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const QRect rect = mapping.RectToScreen(object.first, object.second, true);
    switch (object.kind) {
    case MarkupKind::Line:
        painter.drawLine(mapping.PageToScreen(object.first, true),
                         mapping.PageToScreen(object.second, true));
        break;
    case MarkupKind::Freehand:
        painter.drawPolyline(Polyline(object, mapping));
        break;
    case MarkupKind::Rectangle:
        painter.drawRect(rect);
        break;
    case MarkupKind::Block:
        // Only the hatch is black; the border keeps the pen in the caller's colour.
        painter.setBrush(QBrush(Qt::black, static_cast<Qt::BrushStyle>(object.nHatch)));
        painter.drawRect(rect);
        break;
    case MarkupKind::Ellipse:
        painter.drawEllipse(rect);
        break;
    case MarkupKind::Text:
    case MarkupKind::TypedText:
        // In edit mode 7 the words stand in the typing control, so only the frame is drawn here.
        if (object.kind == MarkupKind::TypedText && nEditMode == 7) {
            painter.drawRect(rect);
            break;
        }
        // The white brush makes the frame hide what lies beneath it. The frame has to be drawn
        // before the text for the same reason.
        if (object.nBackgroundMode != 1)
            painter.setBrush(Qt::white);
        painter.drawRect(rect);
        // Replaces the wide frame pen; the text takes its colour from the pen.
        painter.setPen(colour);
        DrawText(painter, object, mapping);
        break;
    case MarkupKind::None:
        break;
    }
    painter.restore();
}

void CMarkupPainter::DrawOutline(QPainter& painter, const CMarkupObject& object,
                                 const CPageMapping& mapping)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const QRect rect = mapping.RectToScreen(object.first, object.second, true);
    switch (object.kind) {
    case MarkupKind::Line:
        painter.drawLine(mapping.PageToScreen(object.first, true),
                         mapping.PageToScreen(object.second, true));
        break;
    case MarkupKind::Freehand:
        painter.drawPolyline(Polyline(object, mapping));
        break;
    case MarkupKind::Ellipse:
        painter.drawEllipse(rect);
        break;
    case MarkupKind::Rectangle:
    case MarkupKind::Block:
    case MarkupKind::Text:
    case MarkupKind::TypedText:
        painter.drawRect(rect);
        break;
    case MarkupKind::None:
        break;
    }
    painter.restore();
}

QStringList CMarkupPainter::BreakLines(const QString& text, const QFont& font, int nWidth)
{
    QStringList lines;
    QString plain = text;
    // With carriage returns gone, "\r\n" and "\n" both split into the same paragraphs.
    plain.remove(QLatin1Char('\r'));
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        // Keeps blank lines: "a\n\nb" gives three lines, the middle one empty.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // DrawText lets slightly negative widths through, so the width is held at 1 or more.
            line.setLineWidth(std::max(1, nWidth));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

int CMarkupPainter::ScreenAngle(const CMarkupObject& text, const CPageMapping& mapping)
{
    // A page turned by 270 with a text at 90 gives 360, which becomes 0: upright on the screen.
    return (mapping.Rotation() + text.nTextAngle) % 360;
}

void CMarkupPainter::DrawText(QPainter& painter, const CMarkupObject& text,
                              const CPageMapping& mapping)
{
    const QRect frame = mapping.RectToScreen(text.first, text.second, true);
    const int angle = ScreenAngle(text, mapping);
    // Text running up or down has the frame's height as its line length. A frame 200 wide and 80
    // high at 90 degrees gives w 80 and h 200.
    const bool across = angle == 90 || angle == 270;
    const int w = across ? frame.height() : frame.width();
    const int h = across ? frame.width() : frame.height();
    const int m = static_cast<int>(text.dMargin * mapping.Scale());
    // Gives up only when the margins exceed the frame by 10 or more: with m 10, a w of 10 gives
    // -10 and draws nothing, while 11 gives -9 and goes on.
    if (w - 2 * m <= -kInvertedLimit || h - 2 * m <= -kInvertedLimit)
        return;
    const QFont font = markupfont::ToQFont(text.lfFont, text.dFontHeight * mapping.Scale());
    const QFontMetrics metrics(font);
    const QStringList lines = BreakLines(text.strText, font, w - 2 * m);
    // The corner where the turned text begins: top-left, top-right, bottom-right, bottom-left.
    QPoint corner = frame.topLeft();
    // After the turn, x runs along the text and y across its lines, so the origin must be the
    // corner where reading starts. At 90 degrees x points down and the lines advance to the left,
    // hence the top-right corner.
    if (angle == 90)
        corner = QPoint(frame.left() + frame.width(), frame.top());
    else if (angle == 180)
        corner = QPoint(frame.left() + frame.width(), frame.top() + frame.height());
    else if (angle == 270)
        corner = QPoint(frame.left(), frame.top() + frame.height());
    painter.save();
    painter.setFont(font);
    painter.translate(corner);
    painter.rotate(angle);
    int y = m;
    for (const QString& line : lines) {
        // A line that would not fit whole is dropped with all after it. With h 50, m 4 and a line
        // height of 20, lines start at 4 and 24; one at 44 would end at 64.
        if (y + metrics.height() > h)
            break;
        // drawText expects the baseline, so the ascent is added to the line's top.
        painter.drawText(QPoint(m + kWritingInset, y + metrics.ascent()), line);
        y += metrics.height();
    }
    painter.restore();
}
