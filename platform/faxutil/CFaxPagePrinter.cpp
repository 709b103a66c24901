/*
 * Opens a fax TIFF, narrows the requested range to the pages it has, and paints one image a sheet
 * through a single QPainter that stays open across sheets.
 */
#include "platform/faxutil/CFaxPagePrinter.h"

#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"

#include <QPainter>

namespace kx {

bool CFaxPagePrinter::Print(QPagedPaintDevice& device, const QString& tiffPath, int firstPage,
                            int lastPage)
{
    auto reader = CFaxTiffReader::Open(tiffPath);
    if (!reader)
        return false;
    const int count = reader.value()->PageCount();
    const int first = firstPage < 1 ? 1 : firstPage;
    const int last = lastPage < 1 || lastPage > count ? count : lastPage;
    if (first > last)
        return false;

    QPainter painter;
    for (int number = first; number <= last; ++number) {
        auto page = reader.value()->ReadPage(number - 1);
        if (!page)
            return false;
        // The painter begins only once the first page has been read, so an unreadable first page
        // leaves the device unstarted; later sheets need newPage before drawing.
        if (number == first) {
            if (!painter.begin(&device))
                return false;
        } else if (!device.newPage()) {
            return false;
        }
        const QImage& image = page.value();
        const QRectF area(QPointF(0, 0), QSizeF(device.width(), device.height()));
        // Each axis uses its own resolution because fax pels need not be square: 1600 pels at 200
        // dpi on a 600 dpi device become 4800 units.
        QSizeF size(image.width() * device.logicalDpiX() / double(CFaxImage::DpiX(image)),
                    image.height() * device.logicalDpiY() / double(CFaxImage::DpiY(image)));
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRectF target(
            QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
    return painter.end();
}

} // namespace kx
