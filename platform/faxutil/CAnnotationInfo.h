// CAnnotationInfo: the base of the fax viewer's annotation records (line, rectangle, ellipse,
// freehand, filled block, text). The viewer creates the records, keeps them in a markup page's
// list that owns them, edits their members directly and draws them with Draw. Geometry is in
// page coordinates (pels of the page as loaded, before rotation); AnnotationView maps them to
// the view. A deleted record stays in its list with m_bDeleted set and is neither drawn nor hit.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTransform>

namespace kx {

// How the view shows the page: page coordinates to view coordinates (rotation, scale and
// scrolling), the page's rotation in degrees (0, 90, 180, 270) and its scale.
struct AnnotationView
{
    QTransform pageToView;
    int nRotation = 0;
    double dScale = 1.0;
};

class CAnnotationInfo
{
public:
    enum Kind
    {
        kLine = 1,
        kRect = 2,
        kEllipse = 3,
        kText = 4,
        kFreehand = 5,
        kBlock = 6,
        kTyping = 7, // a text while it is typed
    };

    explicit CAnnotationInfo(int kind) : m_nKind(kind) {}
    virtual ~CAnnotationInfo() = default;
    CAnnotationInfo(const CAnnotationInfo&) = delete;
    CAnnotationInfo& operator=(const CAnnotationInfo&) = delete;

    // Draws the record with the painter's pen (the view chooses width, colour and style).
    virtual void Draw(QPainter& painter, const AnnotationView& view) const = 0;

    // The rectangle with left <= right and top <= bottom spanned by two points.
    static QRect NormalizeRect(QPoint a, QPoint b);

    int m_nKind;

protected:
    // The rectangle of two page points, in view coordinates.
    static QRectF ViewRect(const AnnotationView& view, QPoint a, QPoint b);
};

} // namespace kx
