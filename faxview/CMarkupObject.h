// CMarkupObject: one annotation of a fax page, in page coordinates (CPageMapping). The kind says
// what it is: line, rectangle, ellipse, text (while typed: typed text), freehand or filled
// block. Every kind has two points (a line's start and end, the corners of the others, the
// bounding corners of a freehand stroke) and their normalized rectangle; a freehand stroke its
// points; a block its hatch; a text its font, its height and margin at scale 1, its text, its
// angle and its background mode. Deleting an annotation only sets its deleted flag: it stays in
// its page's list until the page is saved, and drawing and hit tests skip it.
#pragma once

#include "platform/win/ui/LogFont.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

enum class MarkupKind
{
    None = 0,
    Line = 1,
    Rectangle = 2,
    Ellipse = 3,
    Text = 4,
    Freehand = 5,
    Block = 6,
    TypedText = 7,
};

class CMarkupObject
{
public:
    CMarkupObject(MarkupKind kind, QPoint start);

    // Appends a point to a freehand stroke and widens its bounding corners.
    void AddToArray(QPoint point);
    // Recomputes the normalized rectangle from the two points.
    void Normalize();
    // Moves every point by the offset.
    void Offset(QPoint offset);
    bool IsText() const { return kind == MarkupKind::Text || kind == MarkupKind::TypedText; }
    // Kinds whose two points are the corners of a rectangle.
    bool HasCorners() const;

    MarkupKind kind;
    QPoint first;  // start point of a line, first corner otherwise
    QPoint second; // end point of a line, second corner otherwise
    QRect rcNormal;
    bool bDeleted = false;
    // Freehand.
    std::vector<QPoint> points;
    bool bFinished = false;
    // Filled block: a Qt brush style of the hatch patterns.
    int nHatch = 0;
    // Text.
    LOGFONT lfFont;
    double dFontHeight = 0.0; // character height at scale 1
    double dMargin = 0.0;     // frame margin at scale 1
    QString strText;
    int nTextAngle = 0;
    int nBackgroundMode = 1; // 1 transparent, otherwise on white
};
