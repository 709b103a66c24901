/*
 * Lays content out in points and paints it onto a canvas of fax pels, which CFaxImage::ToPage then
 * turns into a finished page. Plain text is first built into a QTextDocument and follows the rich
 * text path, which paints one canvas per layout page; a picture takes one canvas of its own. Both
 * paths rely on ScalePainter being applied before anything is positioned in points.
 */
#include "platform/faxutil/CFaxPageRenderer.h"

#include "platform/rtf/CRtfFile.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

namespace kx {

namespace {

// The canvas reports 72 dpi, so that fonts measured on it have as many pels as points; the
// painter's scale then makes fax pels of them.
constexpr int kPointsPerMetre = 2835;

} // namespace

// The 72 dpi set here is not the canvas's real density, so ToPage is given the resolution
// separately.
QImage CFaxPageRenderer::Canvas(FaxResolution resolution, FaxPaper paper)
{
    QImage canvas(CFaxImage::kWidth, PaperLines(paper, resolution), QImage::Format_RGB32);
    canvas.setDotsPerMeterX(kPointsPerMetre);
    canvas.setDotsPerMeterY(kPointsPerMetre);
    canvas.fill(Qt::white);
    return canvas;
}

// The two factors differ when the resolutions do, so a square in points may cover unequal counts
// of pels across and down.
void CFaxPageRenderer::ScalePainter(QPainter& painter, FaxResolution resolution)
{
    painter.scale(CFaxImage::kDpiX / 72.0, CFaxImage::LinesPerInch(resolution) / 72.0);
}

std::vector<QImage> CFaxPageRenderer::RenderDocument(const QTextDocument& source,
                                                     FaxResolution resolution, FaxPaper paper)
{
    // The layout settings below change the document, so they go to a clone and the caller's stays
    // as it was.
    std::unique_ptr<QTextDocument> doc(source.clone());
    QImage canvas = Canvas(resolution, paper);
    doc->documentLayout()->setPaintDevice(&canvas);
    doc->setDocumentMargin(0);
    const QSizeF page = PaperSizePt(paper);
    const QSizeF body(page.width() - 2 * kMarginPt, page.height() - 2 * kMarginPt);
    // Pages break at the body height, without margins, which the painter adds: a 612 by 792 point
    // page leaves 468 by 648.
    doc->setPageSize(body);

    std::vector<QImage> pages;
    const int count = std::max(1, doc->pageCount());
    for (int i = 0; i < count; ++i) {
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            ScalePainter(painter, resolution);
            painter.translate(kMarginPt, kMarginPt);
            painter.setClipRect(QRectF(QPointF(0, 0), body));
            // The clip is set before this shift, so it stays on the sheet's body while the
            // document slides up: with a 648 point body, page index 2 moves up 1296 and shows 1296
            // to 1944.
            painter.translate(0, -i * body.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(QPointF(0, i * body.height()), body);
            context.palette.setColor(QPalette::Text, Qt::black);
            doc->documentLayout()->draw(&painter, context);
        }
        pages.push_back(CFaxImage::ToPage(canvas, resolution, false));
    }
    return pages;
}

std::vector<QImage> CFaxPageRenderer::RenderPlainText(const QString& text, FaxResolution resolution,
                                                      FaxPaper paper)
{
    QTextDocument doc;
    doc.setDefaultFont(CRtfFile::PlainTextFont());
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    QTextCursor cursor(&doc);
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // With line endings already reduced to \n, "a\r\n\f\r\nb" splits into "a\n" and "\nb", which
    // the loop trims to "a" and "b" on separate pages.
    const QStringList sheets = normalised.split(QChar('\f'));
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        QString sheet = sheets[i];
        if (i > 0) {
            // A form feed usually ends its line: the new sheet starts with the next one.
            if (sheet.startsWith('\n'))
                sheet.remove(0, 1);
            QTextBlockFormat breakBefore;
            breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(breakBefore);
        }
        // The line ending before a form feed, or at the end, opens no line of its own.
        if (sheet.endsWith('\n'))
            sheet.chop(1);
        cursor.insertText(sheet);
    }
    return RenderDocument(doc, resolution, paper);
}

QImage CFaxPageRenderer::RenderPicture(const QImage& picture, FaxResolution resolution,
                                       FaxPaper paper)
{
    QImage canvas = Canvas(resolution, paper);
    const QSizeF page = PaperSizePt(paper);
    const QRectF body(kMarginPt, kMarginPt, page.width() - 2 * kMarginPt,
                      page.height() - 2 * kMarginPt);
    // The picture's printed size from its own resolution, shrunk to the margins when larger.
    qreal dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96;
    qreal dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96;
    // For example, 960 by 480 pixels without a resolution count as 96 dpi, giving 720 by 360
    // points; a 468 point wide body shrinks that to 468 by 234. Smaller pictures are not enlarged.
    QSizeF size(picture.width() * 72.0 / dpiX, picture.height() * 72.0 / dpiY);
    if (size.width() > body.width() || size.height() > body.height())
        size.scale(body.size(), Qt::KeepAspectRatio);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        ScalePainter(painter, resolution);
        painter.drawImage(QRectF(body.topLeft(), size), picture);
    }
    return CFaxImage::ToPage(canvas, resolution, true);
}

} // namespace kx
