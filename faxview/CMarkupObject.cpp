/*
 * Keeps an annotation's points and its normalized rectangle in step: construction, adding a point
 * and moving each end in Normalize. Code that sets first or second directly must call it too.
 */
#include "faxview/CMarkupObject.h"

#include "faxview/CPageMapping.h"

#include <QBrush>
#include <algorithm>

CMarkupObject::CMarkupObject(MarkupKind kind_, QPoint start)
    : kind(kind_), first(start), second(start)
{
    if (kind == MarkupKind::Freehand)
        points.push_back(start);
    if (kind == MarkupKind::Block)
        nHatch = Qt::DiagCrossPattern;
    Normalize();
}

void CMarkupObject::AddToArray(QPoint point)
{
    points.push_back(point);
    // Corners (10,10) and (10,10) with a new point (5,20) become (5,10) and (10,20).
    first = QPoint(std::min(first.x(), point.x()), std::min(first.y(), point.y()));
    second = QPoint(std::max(second.x(), point.x()), std::max(second.y(), point.y()));
    Normalize();
}

void CMarkupObject::Normalize()
{
    rcNormal = CPageMapping::NormalizeRect(first, second);
}

void CMarkupObject::Offset(QPoint offset)
{
    first += offset;
    second += offset;
    for (QPoint& point : points)
        point += offset;
    Normalize();
}

bool CMarkupObject::HasCorners() const
{
    return kind == MarkupKind::Rectangle || kind == MarkupKind::Ellipse ||
           kind == MarkupKind::Block || IsText();
}
