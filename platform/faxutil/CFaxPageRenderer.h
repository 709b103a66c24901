// CFaxPageRenderer: paints text, rich text and pictures onto fax pages.
//
// Pages are US Letter (11 inches of lines, 1728 pels across) with one-inch margins, as a printed
// letter has them; a text document breaks into pages where its layout says, and at form feeds
// and page-break-before paragraphs. Text is painted with Qt at the fax resolution and
// thresholded to one bit; pictures are fitted into the margins and dithered. All lengths inside
// are points (1/72 inch); the painter maps them to pels.
#pragma once

#include "platform/imaging/CFaxImage.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <vector>

namespace kx {

class CFaxPageRenderer
{
public:
    static constexpr qreal kMarginPt = 72;

    static std::vector<QImage> RenderDocument(const QTextDocument& doc, FaxResolution resolution);
    static std::vector<QImage> RenderPlainText(const QString& text, FaxResolution resolution);
    static QImage RenderPicture(const QImage& picture, FaxResolution resolution);

    // The page in points, and its lines at a resolution.
    static QSizeF PageSizePt();
    static int PageLines(FaxResolution resolution);
    // A white canvas of a page whose painter, once ScalePainter has run, paints in points.
    static QImage Canvas(FaxResolution resolution);
    static void ScalePainter(QPainter& painter, FaxResolution resolution);
};

} // namespace kx
