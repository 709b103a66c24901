// CFaxPageRenderer: paints text, rich text and pictures onto fax pages.
//
// Pages are of the paper asked for (FaxPaper: Letter or A4 length, 1728 pels across) with one-inch
// margins, as a printed letter has them; a text document breaks into pages where its layout says,
// and at form feeds and page-break-before paragraphs. Text is painted with Qt at the fax resolution
// and thresholded to one bit; pictures are fitted into the margins and dithered. All lengths inside
// are points (1/72 inch); the painter maps them to pels.
#pragma once

#include "platform/faxutil/FaxPaper.h"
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

    static std::vector<QImage> RenderDocument(const QTextDocument& doc, FaxResolution resolution,
                                              FaxPaper paper);
    static std::vector<QImage> RenderPlainText(const QString& text, FaxResolution resolution,
                                               FaxPaper paper);
    static QImage RenderPicture(const QImage& picture, FaxResolution resolution, FaxPaper paper);

    // A white canvas of a page whose painter, once ScalePainter has run, paints in points.
    static QImage Canvas(FaxResolution resolution, FaxPaper paper);
    static void ScalePainter(QPainter& painter, FaxResolution resolution);
};

} // namespace kx
