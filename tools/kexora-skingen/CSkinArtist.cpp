/*
 * Paints the bitmaps of a telephone panel with QPainter, taking geometry from each item's
 * rectangle and looks from its id, class and label. Background() has to come first: KeyCells() and
 * Rocker() copy the ground under each key out of its result, so that the rounded corners blend
 * into the shell. The other methods paint moving or lit parts that bring their own ground, as the
 * pictures are RGB32 and carry no transparency. Nothing is kept between calls. The drawing helpers
 * may leave the painter's pen and brush changed, so callers set their own before drawing. Text
 * needs a running QGuiApplication.
 */
#include "tools/kexora-skingen/CSkinArtist.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// The caption item: the panel's drag area, whose left square is the system box.
constexpr UINT kCaptionItem = 5073;

// The shell and LCD colours are shared: Digits() and Lamp() paint the same LCD shades as the
// recess in Background(), so changing them here keeps the parts matched.
const QColor kEdge(24, 26, 31);
const QColor kBodyTop(86, 92, 106);
const QColor kBodyBottom(46, 50, 58);
const QColor kLcdTop(199, 214, 176);
const QColor kLcdBottom(172, 190, 148);
const QColor kLcdInk(38, 48, 30);

// Selects colours, corner radius and label style in DrawKey(). HangUp belongs to no item: KindOf()
// never returns it, and KeyCells() puts it in for the call key's second row.
enum class KeyKind
{
    Dial,
    Call,
    HangUp,
    Function,
    Window,
    Tab,
};

// Goes by id alone; the ranges do not overlap, so their order is free. An id outside them becomes
// a Function key, so a new dial or tab key must fall within its range to look like one.
KeyKind KindOf(const SkinItem& item)
{
    if (item.id == 5011)
        return KeyKind::Call;
    if (item.id >= 5023 && item.id <= 5034)
        return KeyKind::Dial;
    if (item.id >= 5070 && item.id <= 5072)
        return KeyKind::Window;
    if (item.id >= 5096 && item.id <= 5122)
        return KeyKind::Tab;
    return KeyKind::Function;
}

// Sized in pixels, not points, so that labels come out the same at any screen resolution. The
// style hint steers the fallback when the named family is not installed.
QFont Font(int pixels, bool bBold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bBold);
    return font;
}

// The listed items decide how large the LCD is: Background() unites their rectangles. An id added
// here stretches the recess to reach that item, wherever it lies.
bool IsDisplayItem(UINT id)
{
    static const UINT ids[] = {5003, 5002, 5050, 5001, 5000, 5079, 5036, 5043, 5044, 5092, 5046,
                               5093, 5126, 5095, 5035, 5037, 5048, 5047, 5049, 5094, 5123, 5124};
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// A recess in the body: a dark bevel around a sunken face.
void DrawRecess(QPainter& p, const QRectF& rect, qreal radius, const QColor& top,
                const QColor& bottom)
{
    // Works from the outside in. The light shape reaches 3 px below the face and the opaque dark
    // one only 1 px, which leaves a 2 px light lip along the bottom. The bevel lies outside rect,
    // so callers need that margin around it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 34));
    p.drawRoundedRect(rect.adjusted(-2, -2, 2, 3), radius + 2, radius + 2);
    p.setBrush(QColor(12, 13, 16));
    p.drawRoundedRect(rect.adjusted(-2, -2, 2, 1), radius + 2, radius + 2);
    QLinearGradient face(rect.topLeft(), rect.bottomLeft());
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setBrush(face);
    p.drawRoundedRect(rect, radius, radius);
    // The shadow the bezel casts on the face.
    QLinearGradient shade(rect.topLeft(), rect.topLeft() + QPointF(0, 8));
    shade.setColorAt(0, QColor(0, 0, 0, 90));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shade);
    p.drawRoundedRect(rect, radius, radius);
}

// Fits the handset to the shorter side of r and turns it about r's centre. Positive angles turn
// clockwise: 180 puts the arch underneath, as for hanging up, and -20 tilts it to the left.
void DrawHandset(QPainter& p, const QRectF& r, const QColor& colour, qreal angle)
{
    // The move, turn and scaling below would otherwise stay on the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.center());
    p.rotate(angle);
    // The shape is laid out on a grid of 24 units around the origin: a 48 px square gives a scale
    // of 2.
    const qreal s = std::min(r.width(), r.height()) / 24.0;
    p.scale(s, s);
    // A handset lying on its back: the grip arches over, earpiece and mouthpiece at the ends.
    QPainterPath grip;
    grip.moveTo(-10, 2);
    grip.cubicTo(-10, -7, 10, -7, 10, 2);
    QPainterPathStroker stroker;
    stroker.setWidth(4.2);
    stroker.setCapStyle(Qt::RoundCap);
    // Turns the arch from a line into an outline, so that it can be joined with the two end pieces
    // and filled as one shape.
    QPainterPath shape = stroker.createStroke(grip);
    shape.addRoundedRect(QRectF(-12.5, 0, 8, 5.5), 2.5, 2.5);
    shape.addRoundedRect(QRectF(4.5, 0, 8, 5.5), 2.5, 2.5);
    // With the odd-even rule the places where the grip overlaps the end pieces would come out as
    // holes.
    shape.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape.simplified());
    p.restore();
}

// Draws the symbol called name, centred in r. DrawKey() passes the part of a label behind the @,
// and Rocker() passes fixed names. A name that matches no branch draws nothing and reports
// nothing, so a misspelt label shows as a bare key.
void DrawIcon(QPainter& p, const QString& name, const QRectF& r, const QColor& ink)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    // One unit is a tenth of the shorter side, so the offsets below stay within about 5 units of
    // the centre and the symbols grow with the key.
    const qreal u = std::min(r.width(), r.height()) / 10.0;
    // The width has a floor of 1.2 px so that strokes stay visible on small keys. The round cap
    // also turns drawPoint() in the log symbol into a dot.
    QPen pen(ink, std::max<qreal>(1.2, u * 0.9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == "phone") {
        DrawHandset(p, r.adjusted(2, 2, -2, -2), ink, 0);
    } else if (name == "tape") {
        p.drawRoundedRect(QRectF(c.x() - 4.5 * u, c.y() - 3 * u, 9 * u, 6 * u), u, u);
        p.drawEllipse(QPointF(c.x() - 2 * u, c.y()), 1.2 * u, 1.2 * u);
        p.drawEllipse(QPointF(c.x() + 2 * u, c.y()), 1.2 * u, 1.2 * u);
    } else if (name == "book") {
        p.drawRoundedRect(QRectF(c.x() - 3.5 * u, c.y() - 4 * u, 7 * u, 8 * u), 0.8 * u, 0.8 * u);
        p.drawLine(QPointF(c.x() - 1.8 * u, c.y() - 4 * u),
                   QPointF(c.x() - 1.8 * u, c.y() + 4 * u));
        p.drawLine(QPointF(c.x(), c.y() - 1.5 * u), QPointF(c.x() + 2 * u, c.y() - 1.5 * u));
    } else if (name == "log") {
        for (int i = -1; i <= 1; ++i) {
            p.drawPoint(QPointF(c.x() - 3 * u, c.y() + i * 2.5 * u));
            p.drawLine(QPointF(c.x() - 1.2 * u, c.y() + i * 2.5 * u),
                       QPointF(c.x() + 3.5 * u, c.y() + i * 2.5 * u));
        }
    } else if (name == "volume" || name == "spkdown" || name == "spkup") {
        // The three speaker symbols share this cone and differ only in the mark to its right: a
        // minus, a plus or a sound wave.
        QPainterPath cone;
        cone.moveTo(c.x() - 4 * u, c.y() - 1.5 * u);
        cone.lineTo(c.x() - 2 * u, c.y() - 1.5 * u);
        cone.lineTo(c.x() + 0.5 * u, c.y() - 4 * u);
        cone.lineTo(c.x() + 0.5 * u, c.y() + 4 * u);
        cone.lineTo(c.x() - 2 * u, c.y() + 1.5 * u);
        cone.lineTo(c.x() - 4 * u, c.y() + 1.5 * u);
        cone.closeSubpath();
        p.setBrush(ink);
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        if (name == "spkdown") {
            p.drawLine(QPointF(c.x() + 2 * u, c.y()), QPointF(c.x() + 4.5 * u, c.y()));
        } else if (name == "spkup") {
            p.drawLine(QPointF(c.x() + 2 * u, c.y()), QPointF(c.x() + 4.5 * u, c.y()));
            p.drawLine(QPointF(c.x() + 3.25 * u, c.y() - 1.25 * u),
                       QPointF(c.x() + 3.25 * u, c.y() + 1.25 * u));
        } else {
            // Arc angles are sixteenths of a degree, anticlockwise from three o'clock: from -50
            // over 100 degrees gives a wave opening to the left, towards the cone.
            p.drawArc(QRectF(c.x() - 1 * u, c.y() - 3 * u, 5 * u, 6 * u), -50 * 16, 100 * 16);
        }
    } else if (name == "micdown" || name == "micup") {
        p.drawRoundedRect(QRectF(c.x() - 3.6 * u, c.y() - 4 * u, 2.6 * u, 5 * u), 1.3 * u, 1.3 * u);
        // From 200 over 140 degrees runs along the bottom of the oval and makes the cradle under
        // the microphone.
        p.drawArc(QRectF(c.x() - 4.6 * u, c.y() - 2 * u, 4.6 * u, 4.5 * u), 200 * 16, 140 * 16);
        p.drawLine(QPointF(c.x() - 2.3 * u, c.y() + 2.5 * u),
                   QPointF(c.x() - 2.3 * u, c.y() + 4 * u));
        // The minus is drawn for both names; the upright stroke below makes it a plus for micup.
        p.drawLine(QPointF(c.x() + 1 * u, c.y()), QPointF(c.x() + 4 * u, c.y()));
        if (name == "micup")
            p.drawLine(QPointF(c.x() + 2.5 * u, c.y() - 1.5 * u),
                       QPointF(c.x() + 2.5 * u, c.y() + 1.5 * u));
    } else if (name == "options") {
        p.drawEllipse(c, 2.6 * u, 2.6 * u);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            // Eight spokes 45 degrees apart, each from 3.2 to 4.3 units out, so they stay clear of
            // the ring at 2.6.
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 3.2 * u,
                       c + QPointF(std::cos(a), std::sin(a)) * 4.3 * u);
        }
    } else if (name == "terminal") {
        p.drawRoundedRect(QRectF(c.x() - 4.5 * u, c.y() - 3.5 * u, 9 * u, 7 * u), 0.8 * u, 0.8 * u);
        p.drawLine(QPointF(c.x() - 2.5 * u, c.y() - 1.2 * u), QPointF(c.x() - 1 * u, c.y()));
        p.drawLine(QPointF(c.x() - 1 * u, c.y()), QPointF(c.x() - 2.5 * u, c.y() + 1.2 * u));
        p.drawLine(QPointF(c.x(), c.y() + 1.5 * u), QPointF(c.x() + 2.2 * u, c.y() + 1.5 * u));
    } else if (name == "video") {
        // A camera: its body and the lens's cone.
        p.drawRoundedRect(QRectF(c.x() - 4.5 * u, c.y() - 2.5 * u, 6 * u, 5 * u), 0.8 * u, 0.8 * u);
        QPainterPath lens;
        lens.moveTo(c + QPointF(1.5 * u, -0.8 * u));
        lens.lineTo(c + QPointF(4.5 * u, -2.5 * u));
        lens.lineTo(c + QPointF(4.5 * u, 2.5 * u));
        lens.lineTo(c + QPointF(1.5 * u, 0.8 * u));
        lens.closeSubpath();
        p.setBrush(ink);
        p.drawPath(lens);
    } else if (name == "net") {
        // A globe: its rim, equator and one meridian.
        p.drawEllipse(c, 4 * u, 4 * u);
        p.drawEllipse(c, 1.8 * u, 4 * u);
        p.drawLine(QPointF(c.x() - 4 * u, c.y()), QPointF(c.x() + 4 * u, c.y()));
    } else if (name == "help") {
        p.setFont(Font(static_cast<int>(9 * u), true));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == "min") {
        p.drawLine(QPointF(c.x() - 3 * u, c.y() + 2 * u), QPointF(c.x() + 3 * u, c.y() + 2 * u));
    } else if (name == "close") {
        p.drawLine(c + QPointF(-2.5 * u, -2.5 * u), c + QPointF(2.5 * u, 2.5 * u));
        p.drawLine(c + QPointF(-2.5 * u, 2.5 * u), c + QPointF(2.5 * u, -2.5 * u));
    } else if (name == "prev" || name == "back" || name == "next" || name == "fwd" ||
               name == "up" || name == "down") {
        // The direction along the arrow's axis. Since y grows downwards, up is -1 just like left.
        const qreal dir = (name == "prev" || name == "back" || name == "up") ? -1 : 1;
        const bool vertical = name == "up" || name == "down";
        QPainterPath arrow;
        const qreal a = 3 * u;
        if (vertical) {
            arrow.moveTo(c + QPointF(-a, -dir * a * 0.6));
            arrow.lineTo(c + QPointF(a, -dir * a * 0.6));
            arrow.lineTo(c + QPointF(0, dir * a * 0.8));
        } else {
            // The base lies behind the centre and the tip ahead of it: for next with a = 10 the
            // base is at x = -6 and the tip at x = 8.
            arrow.moveTo(c + QPointF(-dir * a * 0.6, -a));
            arrow.lineTo(c + QPointF(-dir * a * 0.6, a));
            arrow.lineTo(c + QPointF(dir * a * 0.8, 0));
        }
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow);
        if (name == "back" || name == "fwd") {
            // The bar stands just beyond the tip. With a = 10 it covers 9 to 13 for fwd and -13 to
            // -9 for back, next to a tip at 8 or -8.
            p.drawRect(QRectF(c.x() + (dir > 0 ? a * 0.9 : -a * 1.3), c.y() - a, a * 0.4, 2 * a));
        }
    } else if (name == "stop") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(c.x() - 2.6 * u, c.y() - 2.6 * u, 5.2 * u, 5.2 * u));
    } else if (name == "play") {
        QPainterPath tri;
        tri.moveTo(c + QPointF(-2.5 * u, -3.2 * u));
        tri.lineTo(c + QPointF(3.5 * u, 0));
        tri.lineTo(c + QPointF(-2.5 * u, 3.2 * u));
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(tri);
    } else if (name == "greet") {
        p.setPen(Qt::NoPen);
        // The record dot is red whatever ink the key has.
        p.setBrush(QColor(220, 50, 40));
        p.drawEllipse(c, 2.8 * u, 2.8 * u);
    } else if (name == "menu") {
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(c.x() - 3 * u, c.y() + i * 2.2 * u),
                       QPointF(c.x() + 3 * u, c.y() + i * 2.2 * u));
    }
    p.restore();
}

// The colours of a key: face top and bottom, label ink.
struct KeyColours
{
    // The letters colour is used only for the small second line of a dial key.
    QColor top, bottom, ink, letters;
};

// The colours are those of a raised key; DrawKey() derives the pressed look by swapping and
// darkening top and bottom.
KeyColours ColoursOf(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Dial:
        return {QColor(244, 242, 236), QColor(205, 200, 190), QColor(34, 36, 40),
                QColor(96, 100, 110)};
    case KeyKind::Call:
        return {QColor(92, 206, 110), QColor(28, 134, 58), QColor(255, 255, 255),
                QColor(230, 255, 230)};
    case KeyKind::HangUp:
        return {QColor(238, 96, 82), QColor(168, 30, 26), QColor(255, 255, 255),
                QColor(255, 230, 230)};
    case KeyKind::Window:
        return {QColor(74, 79, 92), QColor(46, 49, 57), QColor(214, 218, 226),
                QColor(180, 184, 190)};
    case KeyKind::Tab:
    case KeyKind::Function:
        return {QColor(108, 115, 130), QColor(62, 67, 78), QColor(238, 240, 244),
                QColor(200, 204, 212)};
    }
    return {};
}

// The colour of a lit lamp; DrawKey() darkens it for the unlit one. An id without a case of its
// own gets amber.
QColor LampColour(UINT id)
{
    switch (id) {
    case 5064: // recording
    case 5060: // do not disturb
        return QColor(255, 70, 50);
    case 5014: // new messages
    case 5012: // handset
        return QColor(90, 255, 110);
    default:
        return QColor(255, 186, 40);
    }
}

// One key in a cell: raised or pressed, with its lamp when it has one.
void DrawKey(QPainter& p, const QRectF& cell, const SkinItem& item, KeyKind kind, bool bPressed,
             int nLamp)
{
    // Draws from the bottom layer up: shadow, face, edge, lamp, label. An nLamp below 0 means no
    // lamp, 0 an unlit one and 1 a lit one. The ground around the face is not painted here and
    // must already be in place.
    const KeyColours colours = ColoursOf(kind);
    // For call keys the radius just exceeds half the face's height, which gives fully round ends:
    // a 40 px cell has a 35 px face and a radius of 18.
    const qreal radius = kind == KeyKind::Call || kind == KeyKind::HangUp ? cell.height() / 2 - 2
                         : kind == KeyKind::Window                        ? 4
                                                                          : 6;
    // The wider margin at the bottom leaves room for the shadow of a raised key and for the travel
    // of a pressed one.
    QRectF face = cell.adjusted(1.5, 1.5, -1.5, -3.5);
    p.setPen(Qt::NoPen);
    if (!bPressed) {
        // The shadow on the body under a raised key.
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRoundedRect(face.translated(0, 2.2), radius, radius);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(face.translated(0, 3.2).adjusted(-0.5, 0, 0.5, 0.5), radius, radius);
    } else {
        // The face moves down by 1.5 px, and the lamp and label follow because they are placed
        // from it. The dark rim drawn next reads as the gap around a sunken key.
        face.translate(0, 1.5);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawRoundedRect(face.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    // Pressing turns the gradient over: the dark end comes to the top, so the face seems to lean
    // away from the light.
    fill.setColorAt(0, bPressed ? colours.bottom.darker(112) : colours.top);
    fill.setColorAt(1, bPressed ? colours.top.darker(118) : colours.bottom);
    p.setBrush(fill);
    p.drawRoundedRect(face, radius, radius);
    if (!bPressed) {
        // The moulded edge catches the light at the top.
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        p.setPen(QPen(QColor(0, 0, 0, 80), 1));
        p.drawLine(QPointF(face.left() + radius, face.bottom() - 0.5),
                   QPointF(face.right() - radius, face.bottom() - 0.5));
    } else {
        // A shadow falling from the rim onto the upper 6 px of the sunken face.
        QLinearGradient inner(face.topLeft(), face.topLeft() + QPointF(0, 6));
        inner.setColorAt(0, QColor(0, 0, 0, 90));
        inner.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(inner);
        p.drawRoundedRect(face, radius, radius);
    }

    QRectF labelRect = face;
    if (nLamp >= 0) {
        // The lamp sits 6 px in from the face's top right corner.
        const QPointF centre(face.right() - 6, face.top() + 6);
        const QColor lamp = LampColour(item.id);
        if (nLamp == 1) {
            QRadialGradient glow(centre, 6);
            glow.setColorAt(0, QColor(lamp.red(), lamp.green(), lamp.blue(), 160));
            glow.setColorAt(1, QColor(lamp.red(), lamp.green(), lamp.blue(), 0));
            p.setBrush(glow);
            p.drawEllipse(centre, 6, 6);
        }
        p.setPen(QPen(QColor(0, 0, 0, 140), 0.8));
        // The unlit lamp keeps a very dark shade of its own colour, so the two states differ in
        // brightness and not in hue.
        p.setBrush(nLamp == 1 ? lamp.lighter(115) : lamp.darker(330));
        p.drawEllipse(centre, 2.6, 2.6);
        if (nLamp == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(centre + QPointF(-0.8, -0.8), 0.9, 0.9);
        }
        // Takes 6 px from the right for the lamp, which moves a centred label 3 px to the left.
        // Dial digits are laid out in face instead and stay centred.
        labelRect.adjust(0, 0, -6, 0);
    }

    const QString label = item.label;
    // The order matters: a call key shows the handset whatever its label says, and an @ label is
    // an icon on any other kind of key, dial keys included.
    if (kind == KeyKind::Call || kind == KeyKind::HangUp) {
        const QRectF icon(face.center().x() - 18, face.center().y() - 15, 36, 30);
        // A dark copy 1 px lower, drawn first, makes the handset look raised.
        DrawHandset(p, icon, QColor(0, 0, 0, 60), kind == KeyKind::HangUp ? 180 : -20);
        DrawHandset(p, icon.translated(0, -1), colours.ink, kind == KeyKind::HangUp ? 180 : -20);
    } else if (label.startsWith('@')) {
        // The icon gets a square with 2 px to spare on each side of the shorter dimension.
        const qreal side = std::min(labelRect.width(), labelRect.height()) - 4;
        DrawIcon(p, label.mid(1),
                 QRectF(labelRect.center().x() - side / 2, labelRect.center().y() - side / 2, side,
                        side),
                 colours.ink);
    } else if (kind == KeyKind::Dial) {
        // The part before the first space is the large digit and the rest the small letters: "7
        // PQRS" gives 7 and PQRS, while "1" gives no letters and a centred digit.
        const QString digit = label.section(' ', 0, 0);
        const QString letters = label.section(' ', 1);
        p.setPen(colours.ink);
        p.setFont(Font(static_cast<int>(face.height() * 0.52), true));
        if (letters.isEmpty()) {
            p.drawText(face, Qt::AlignCenter, digit);
        } else {
            // The digit stands on a line at 66 % of the face's height and the letters hang from 62
            // %. The slight overlap of the two boxes closes the gap that the font's own line
            // spacing leaves.
            QRectF top = face.adjusted(0, 0, 0, -face.height() * 0.34);
            p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, digit);
            p.setPen(colours.letters);
            QFont small = Font(static_cast<int>(face.height() * 0.26), true);
            small.setLetterSpacing(QFont::AbsoluteSpacing, 1);
            p.setFont(small);
            p.drawText(face.adjusted(0, face.height() * 0.62, 0, 0),
                       Qt::AlignHCenter | Qt::AlignTop, letters);
        }
    } else {
        p.setPen(colours.ink);
        // Keys other than tabs use half the face's height, at most 11 px: a face 18 px high starts
        // with 9.
        int pixels =
            kind == KeyKind::Tab ? 11 : std::min(11, static_cast<int>(face.height() * 0.5));
        QFont font = Font(pixels, true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, kind == KeyKind::Tab ? 0 : 0.6);
        // The label fits its key: smaller and tighter until it does.
        while (pixels > 7 && QFontMetricsF(font).horizontalAdvance(label) > labelRect.width() - 6) {
            // The first step also drops the extra letter spacing. At 7 px the loop gives up, so a
            // very long label may still be wider than its key.
            font.setPixelSize(--pixels);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        }
        p.setFont(font);
        // Tabs have no lamp, so the chosen one is told by its amber label.
        if (kind == KeyKind::Tab && bPressed)
            p.setPen(QColor(255, 196, 70));
        p.drawText(labelRect, Qt::AlignCenter, label);
    }
}

} // namespace

// Paints only what stays still: shell, caption, LCD and the beds of lists, meters and sliders. Of
// the keys just the system box is drawn here; the others come from KeyCells() and are laid over
// this picture. Later steps paint over earlier ones, so the LCD has to come before the fields
// inside it.
QImage CSkinArtist::Background(QSize size, const std::vector<SkinItem>& items)
{
    QImage image(size, QImage::Format_RGB32);
    // This colour remains in the four corners outside the rounded shell.
    image.fill(kEdge);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1 px outline on pixel centres, where antialiasing leaves it sharp.
    const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, kBodyTop);
    shell.setColorAt(0.5, kBodyTop.darker(118));
    shell.setColorAt(1, kBodyBottom);
    p.setPen(QPen(QColor(14, 15, 18), 1));
    p.setBrush(shell);
    p.drawRoundedRect(body, 18, 18);
    // The moulding: a light rim at the top, a darker one at the bottom.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1.2));
    p.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 17, 17);
    // The sheen fades out over the top 35 % of the panel; below that the gradient stays fully
    // transparent.
    QLinearGradient sheen(body.topLeft(), body.topLeft() + QPointF(0, size.height() * 0.35));
    sheen.setColorAt(0, QColor(255, 255, 255, 28));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(body.adjusted(3, 3, -3, -3), 15, 15);

    // The caption: the system box that opens the panel's menu, drawn as a key like the window
    // keys at its square's left end, a grille and the name, moulded into the shell.
    for (const SkinItem& item : items) {
        // Without a caption item the system box is left out, while the grille and the name are
        // drawn all the same.
        if (item.id != kCaptionItem)
            continue;
        const SkinItem box{kCaptionItem, QStringLiteral("HaldenPushButton"), item.rect,
                           QStringLiteral("@menu")};
        DrawKey(p, QRectF(item.rect.left() + 5, item.rect.top() + 6, item.rect.height() - 6, 16),
                box, KeyKind::Window, false, -1);
    }
    // Eight columns (38 to 73) by three rows (8, 13, 18) of holes, each with a light spot slightly
    // below it. The positions are fixed and do not follow the caption item's rectangle.
    for (int x = 38; x < 78; x += 5)
        for (int y = 8; y < 20; y += 5) {
            p.setBrush(QColor(0, 0, 0, 120));
            p.drawEllipse(QPointF(x, y), 1.3, 1.3);
            p.setBrush(QColor(255, 255, 255, 30));
            p.drawEllipse(QPointF(x + 0.4, y + 0.8), 1.0, 1.0);
        }
    QFont title = Font(12, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(title);
    // The name is drawn twice, dark first and then light 1 px higher, which gives the letters a
    // shadow.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(QRectF(86, 5, 130, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KEXORA"));
    p.setPen(QColor(214, 218, 226));
    p.drawText(QRectF(86, 4, 130, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KEXORA"));
    // A dark line with a light one right below it reads as a groove. Both lie on half pixels to
    // stay 1 px sharp.
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.drawLine(QPointF(12, 27.5), QPointF(size.width() - 12, 27.5));
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawLine(QPointF(12, 28.5), QPointF(size.width() - 12, 28.5));

    // The display: one recessed LCD around the texts, lamps, lists and their keys.
    QRect lcd;
    // Uniting with the initial null rectangle gives the item's own rectangle, so the first match
    // needs no special case. With no display item lcd stays null and no recess is drawn.
    for (const SkinItem& item : items)
        if (IsDisplayItem(item.id))
            lcd = lcd.united(item.rect);
    if (!lcd.isNull())
        DrawRecess(p, QRectF(lcd).adjusted(-8, -5, 8, 5), 6, kLcdTop, kLcdBottom);

    for (const SkinItem& item : items) {
        const QRectF r(item.rect);
        if (item.cls == QLatin1String("KexoraMessageWindow") ||
            item.cls == QLatin1String("KexoraAddressWindow")) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 60));
            p.drawRoundedRect(r, 3, 3);
            p.setPen(QPen(QColor(kLcdInk.red(), kLcdInk.green(), kLcdInk.blue(), 40), 1));
            for (qreal y = r.top() + 16.5; y < r.bottom(); y += 16)
                p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
        } else if (item.cls == QLatin1String("HaldenVUMeter") ||
                   item.cls == QLatin1String("HaldenLEDBar")) {
            // The bezel reaches over the item's edge, so the control covers only the face when it
            // draws itself there.
            DrawRecess(p, r.adjusted(-2, -2, 2, 2), 2, QColor(20, 22, 26), QColor(30, 32, 38));
            if (item.cls == QLatin1String("HaldenVUMeter")) {
                // The unlit bars, 3 px wide every 5 px. MeterLit() uses the same positions, so a
                // lit picture of the item's size lands exactly on them. Only whole bars are drawn:
                // 18 px hold four, the last from 15 to 18.
                for (int x = 0; x + 3 <= item.rect.width(); x += 5) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(52, 58, 54));
                    p.drawRect(QRectF(r.left() + x, r.top() + 1, 3, r.height() - 2));
                }
            }
        } else if (item.cls == QLatin1String("HaldenSlider")) {
            // The longer side is the direction of travel, and a square counts as horizontal.
            // Knob() makes the same test and the two must agree.
            const bool vertical = item.rect.height() > item.rect.width();
            QRectF groove = vertical ? QRectF(r.center().x() - 2, r.top() + 4, 4, r.height() - 8)
                                     : QRectF(r.left() + 4, r.center().y() - 2, r.width() - 8, 4);
            DrawRecess(p, groove, 2, QColor(16, 17, 20), QColor(34, 36, 42));
        } else if (item.cls == QLatin1String("HaldenAnimation") && item.rect.width() > 40) {
            // Only an animation wider than 40 px gets a frame; smaller ones sit directly on what
            // is already painted.
            DrawRecess(p, r.adjusted(-3, -3, 3, 3), 6, QColor(30, 32, 38), QColor(40, 43, 50));
        }
    }
    return image;
}

// Lays out a sheet of key states, each cell the size of the item: column 0 raised, column 1
// pressed, row 1 the lit lamp or the call key's second look. The background must be the one
// painted for the same layout, since item.rect is used as a position in it.
QImage CSkinArtist::KeyCells(const QImage& background, const SkinItem& item, int cols, int rows,
                             CallCells call)
{
    const QSize cell = item.rect.size();
    // A new QImage holds undefined pixels; they are covered because each cell starts with a copy
    // of the background.
    QImage image(cell.width() * cols, cell.height() * rows, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const KeyKind keyKind = KindOf(item);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // The call key's second row: red to hang up, or brighter for the ring's blinking.
            const bool bLitCall = keyKind == KeyKind::Call && r == 1;
            const KeyKind kind =
                bLitCall && call == CallCells::CallAndHangUp ? KeyKind::HangUp : keyKind;
            const QRectF target(c * cell.width(), r * cell.height(), cell.width(), cell.height());
            p.drawImage(target.topLeft(), background, item.rect);
            p.save();
            // Keeps shadows and glows inside their cell; one spilling to the left or upwards would
            // spoil a cell that is already finished.
            p.setClipRect(target);
            // Two rows: a lamp off and on; the call key has no lamp.
            int nLamp = rows == 2 && kind != KeyKind::Call && kind != KeyKind::HangUp ? r : -1;
            // A toggle's lamp follows the column, so it is lit when the key is down. Tabs get
            // none, even on a sheet with two rows.
            if (kind == KeyKind::Tab || item.cls == QLatin1String("HaldenToggleButton"))
                nLamp = item.id >= 5096 && item.id <= 5122 ? -1 : c;
            DrawKey(p, target, item, kind, c == 1, nLamp);
            // A white veil brightens the finished key, handset included, so that switching between
            // the two rows makes it blink.
            if (bLitCall && call == CallCells::Ringing) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 60));
                // Stays half a pixel inside the face's lower edge, which is 1.5 px lower on a
                // pressed key.
                p.drawRoundedRect(target.adjusted(2, 2, -2, -4 + (c == 1 ? 1.5 : 0)),
                                  cell.height() / 2 - 2, cell.height() / 2 - 2);
            }
            p.restore();
        }
    return image;
}

// One row of three cells for a key with an upper and a lower half: at rest, lower half pressed,
// upper half pressed. As in KeyCells(), each cell starts from the background under the item.
QImage CSkinArtist::Rocker(const QImage& background, const SkinItem& item)
{
    const QSize cell = item.rect.size();
    QImage image(cell.width() * 3, cell.height(), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < 3; ++c) {
        const QRectF target(c * cell.width(), 0, cell.width(), cell.height());
        p.drawImage(target.topLeft(), background, item.rect);
        // The extra pixel at the bottom leaves room for the shadow.
        const QRectF face = target.adjusted(2, 2, -2, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRoundedRect(face.translated(0, 2), 6, 6);
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        // Column 2: the top half pressed in; column 1: the bottom half.
        fill.setColorAt(0, c == 2 ? QColor(60, 64, 74) : QColor(120, 127, 142));
        fill.setColorAt(0.5, QColor(84, 90, 104));
        // The gradient shows the tilt: pressing the lower half turns it to the light, and pressing
        // the upper half darkens the top. The middle keeps its shade, so the key seems to pivot
        // there.
        fill.setColorAt(1, c == 1 ? QColor(120, 127, 142) : QColor(56, 60, 70));
        p.setBrush(fill);
        p.drawRoundedRect(face, 6, 6);
        p.setPen(QPen(QColor(0, 0, 0, 110), 1));
        p.drawLine(QPointF(face.left() + 3, face.center().y()),
                   QPointF(face.right() - 3, face.center().y()));
        const QColor ink(236, 238, 242);
        // Each arrow has its own half of the face and moves down by 1 px when that half is
        // pressed.
        DrawIcon(
            p, QStringLiteral("up"),
            QRectF(face.left(), face.top() + (c == 2 ? 1 : 0), face.width(), face.height() / 2),
            ink);
        DrawIcon(p, QStringLiteral("down"),
                 QRectF(face.left(), face.center().y() + (c == 1 ? 1 : 0), face.width(),
                        face.height() / 2),
                 ink);
    }
    return image;
}

// The slider's handle. It moves along the groove, so no fixed piece of background fits behind it
// and the corners get a plain body colour instead.
QImage CSkinArtist::Knob(const SkinItem& item)
{
    const bool vertical = item.rect.height() > item.rect.width();
    // The handle is 12 px long in the direction of travel and as wide as the item across it: a
    // slider of 20 x 100 gets a handle of 20 x 12.
    const QSize size = vertical ? QSize(item.rect.width(), 12) : QSize(12, item.rect.height());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(46, 50, 58));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
    // The shading runs along the direction of travel, so the handle looks rounded that way in both
    // orientations.
    QLinearGradient metal(face.topLeft(), vertical ? face.bottomLeft() : face.topRight());
    metal.setColorAt(0, QColor(236, 238, 242));
    metal.setColorAt(0.5, QColor(168, 172, 180));
    metal.setColorAt(1, QColor(118, 122, 130));
    p.setPen(QPen(QColor(20, 22, 26), 1));
    p.setBrush(metal);
    p.drawRoundedRect(face, 3, 3);
    p.setPen(QPen(QColor(60, 64, 72), 1));
    // The grip line lies across the direction of travel and marks the handle's middle.
    if (vertical)
        p.drawLine(QPointF(face.left() + 3, face.center().y()),
                   QPointF(face.right() - 3, face.center().y()));
    else
        p.drawLine(QPointF(face.center().x(), face.top() + 3),
                   QPointF(face.center().x(), face.bottom() - 3));
    return image;
}

// The meter with all bars lit. The ground and bar positions match the unlit meter in Background(),
// so showing only the left part of this picture gives a reading.
QImage CSkinArtist::MeterLit(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(20, 22, 26));
    QPainter p(&image);
    for (int x = 0; x + 3 <= size.width(); x += 5) {
        // The colour goes by where a bar starts. At a width of 100, bars from 0 to 55 are green,
        // 60 to 80 amber and 85 to 95 red.
        const qreal share = static_cast<qreal>(x) / size.width();
        const QColor lit = share < 0.6    ? QColor(80, 230, 90)
                           : share < 0.85 ? QColor(250, 210, 50)
                                          : QColor(255, 70, 50);
        p.fillRect(QRect(x, 1, 3, size.height() - 2), lit);
        // A lighter top pixel gives each bar a slight edge.
        p.fillRect(QRect(x, 1, 3, 1), lit.lighter(140));
    }
    return image;
}

// A strip of the digits 0 to 9 followed by a blank, in the style of a seven-segment display. The
// size given is that of a whole three-digit field, not of one digit.
QImage CSkinArtist::Digits(QSize size)
{
    // The remainder is dropped: a field 50 px wide gives digits of 16 px and a strip of 176 px.
    const int w = size.width() / 3;
    const int h = size.height();
    QImage image(w * 11, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Segments a to g of each digit, as bit masks.
    static const int kSegments[11] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D,
                                      0x7D, 0x07, 0x7F, 0x6F, 0x00};
    for (int cell = 0; cell < 11; ++cell) {
        const QRectF r(cell * w, 0, w, h);
        QLinearGradient glass(r.topLeft(), r.bottomLeft());
        glass.setColorAt(0, kLcdTop);
        glass.setColorAt(1, kLcdBottom);
        p.fillRect(r, glass);
        // The segments keep 3 px from the cell's edges, and sh is the height of one half, so the
        // middle bar lies at t + sh.
        const qreal l = r.left() + 3, t = 3, sw = w - 6, sh = (h - 6) / 2.0, th = 2.2;
        const QLineF lines[7] = {{l, t, l + sw, t},
                                 {l + sw, t, l + sw, t + sh},
                                 {l + sw, t + sh, l + sw, t + 2 * sh},
                                 {l, t + 2 * sh, l + sw, t + 2 * sh},
                                 {l, t + sh, l, t + 2 * sh},
                                 {l, t, l, t + sh},
                                 {l, t + sh, l + sw, t + sh}};
        for (int s = 0; s < 7; ++s) {
            // Bit s of the mask switches lines[s], so the order of the lines and the bits must
            // stay the same. Segments that are off are still drawn in a faint shade, as on a real
            // LCD.
            const bool on = kSegments[cell] & (1 << s);
            p.setPen(QPen(on ? kLcdInk : QColor(160, 178, 138), th, Qt::SolidLine, Qt::RoundCap));
            const QLineF& line = lines[s];
            // A vector of 1.6 px along the segment, taken off both ends to keep neighbours apart:
            // for a length of 20 the factor is 0.08. The floor of 1 avoids dividing by zero.
            const QPointF shrink =
                (line.p2() - line.p1()) * (1.6 / std::max<qreal>(1, line.length()));
            p.drawLine(QLineF(line.p1() + shrink, line.p2() - shrink));
        }
    }
    return image;
}

// A round lamp for the display. The LCD glass is painted behind it because the picture cannot be
// transparent.
QImage CSkinArtist::Lamp(QSize size, QColor colour, bool bOn)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kLcdBottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient glass(0, 0, 0, size.height());
    glass.setColorAt(0, kLcdTop);
    glass.setColorAt(1, kLcdBottom);
    p.fillRect(image.rect(), glass);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // Fits the shorter side and leaves 1 px for the outline: a 12 px lamp has a radius of 5.
    const qreal radius = std::min(size.width(), size.height()) / 2.0 - 1;
    p.setPen(QPen(QColor(40, 44, 36), 1));
    // The bright spot lies a third of the radius towards the top left, which makes the flat disc
    // look like a dome.
    QRadialGradient face(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    face.setColorAt(0, bOn ? colour.lighter(160) : colour.darker(260));
    face.setColorAt(1, bOn ? colour : colour.darker(420));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    return image;
}

// One frame of a turning cassette. Only the spokes depend on nPhase; the rest is the same in all
// frames, so nothing else moves when they are shown in turn.
QImage CSkinArtist::TapeFrame(QSize size, int nPhase)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(34, 36, 42));
    const QRectF shell = QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2);
    QLinearGradient body(shell.topLeft(), shell.bottomLeft());
    body.setColorAt(0, QColor(70, 74, 84));
    body.setColorAt(1, QColor(48, 51, 58));
    p.setPen(QPen(QColor(18, 19, 22), 1));
    p.setBrush(body);
    p.drawRoundedRect(shell, 5, 5);
    // The window scales with the shell: 18 % off each side and 20 % off top and bottom.
    const QRectF window = shell.adjusted(shell.width() * 0.18, shell.height() * 0.2,
                                         -shell.width() * 0.18, -shell.height() * 0.2);
    p.setBrush(QColor(24, 25, 30));
    p.drawRoundedRect(window, window.height() / 2, window.height() / 2);
    const qreal radius = window.height() * 0.42;
    // The reels sit at the centres of the window's round ends, moved 2 px inwards.
    const QPointF wheels[2] = {{window.left() + window.height() / 2 + 2, window.center().y()},
                               {window.right() - window.height() / 2 - 2, window.center().y()}};
    for (const QPointF& centre : wheels) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 84, 52));
        p.drawEllipse(centre, radius, radius);
        p.setBrush(QColor(230, 232, 236));
        p.drawEllipse(centre, radius * 0.55, radius * 0.55);
        p.setPen(QPen(QColor(40, 42, 48), 1.6));
        for (int k = 0; k < 3; ++k) {
            // Each phase turns the spokes clockwise by 30 degrees. They stand 120 degrees apart,
            // so phase 4 looks like phase 0 and four frames make a seamless loop.
            const qreal a = (nPhase * 30 + k * 120) * M_PI / 180.0;
            p.drawLine(centre, centre + QPointF(std::cos(a), std::sin(a)) * radius * 0.5);
        }
        p.setBrush(QColor(40, 42, 48));
        p.drawEllipse(centre, 1.6, 1.6);
    }
    return image;
}

// The start picture, with a fixed size of 480 x 300; all positions below are absolute and have to
// be moved by hand if it changes.
QImage CSkinArtist::Splash()
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(54, 60, 74));
    sky.setColorAt(1, QColor(24, 26, 32));
    p.fillRect(image.rect(), sky);
    // A handset, large, over the name.
    DrawHandset(p, QRectF(300, 60, 150, 130), QColor(0, 0, 0, 90), -20);
    // Drawn over a dark copy that lies 4 px to the right and 6 px lower, which serves as its
    // shadow.
    DrawHandset(p, QRectF(296, 54, 150, 130), QColor(92, 206, 110), -20);
    QFont title = Font(40, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    p.setPen(QColor(236, 238, 242));
    p.drawText(QRectF(32, 60, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KEXORA"));
    p.setFont(Font(14));
    p.setPen(QColor(180, 186, 196));
    p.drawText(QRectF(34, 118, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Your telephone, fax and voice mail"));
    // A faint rule from 32 to 448 px, so both margins are 32 px. The area below it is left plain.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(QPointF(32, 160), QPointF(448, 160));
    return image;
}
