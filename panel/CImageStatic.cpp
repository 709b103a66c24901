/*
 * Cuts an image strip into equal-width pixmaps with one colour cleared, and replaces a widget's
 * painting with the selected pixmap by intercepting its paint events.
 */
#include "panel/CImageStatic.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

std::vector<QPixmap> CImageStatic::SplitImageList(const QImage& strip, int nWidth, QRgb mask)
{
    std::vector<QPixmap> images;
    if (nWidth <= 0 || strip.isNull())
        return images;
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF))
                line[x] = 0;
        }
    }
    // A remainder narrower than nWidth is dropped: a 50-pixel strip at width 16 gives three
    // images, at x 0, 16 and 32.
    for (int x = 0; x + nWidth <= argb.width(); x += nWidth)
        images.push_back(QPixmap::fromImage(argb.copy(x, 0, nWidth, argb.height())));
    return images;
}

CImageStatic::CImageStatic(QWidget* control) : QObject(control), m_pControl(control)
{
    control->installEventFilter(this);
}

bool CImageStatic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pControl || event->type() != QEvent::Paint)
        return false;
    if (m_pImages && m_nIndex >= 0 && static_cast<std::size_t>(m_nIndex) < m_pImages->size()) {
        QPainter dc(m_pControl);
        dc.drawPixmap(0, 0, (*m_pImages)[static_cast<std::size_t>(m_nIndex)]);
    }
    // Swallowing the event keeps the control's own painting from running, even when no image was
    // drawn.
    return true;
}
