/*
 * Cuts a bitmap strip into separate images with a transparent mask colour, then hands them out by
 * index. Icons are made from those images on demand and kept.
 */
#include "uisupport/CImageList.h"

#include <QPixmap>

CImageList CImageList::FromStrip(const QImage& strip, int cx, QRgb crMask)
{
    CImageList list;
    if (strip.isNull() || cx <= 0 || strip.width() < cx)
        return list;
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides, so only the colour decides: 0x00FF00FF as crMask
    // matches the pixel 0xFFFF00FF.
    const QRgb mask = crMask | 0xFF000000;
    for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if ((row[x] | 0xFF000000) == mask)
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    list.m_cx = cx;
    list.m_cy = argb.height();
    // A strip 50 pixels wide with cx 16 gives images at 0, 16 and 32.
    for (int x = 0; x + cx <= argb.width(); x += cx)
        list.m_images.push_back(argb.copy(x, 0, cx, argb.height()));
    return list;
}

QImage CImageList::GetImage(int nImage) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return {};
    return m_images[static_cast<std::size_t>(nImage)];
}

QIcon CImageList::GetIcon(int nImage) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return {};
    // Sized here and not in FromStrip; a null entry means the icon is still to be made.
    m_icons.resize(m_images.size());
    QIcon& icon = m_icons[static_cast<std::size_t>(nImage)];
    if (icon.isNull())
        icon = QIcon(QPixmap::fromImage(m_images[static_cast<std::size_t>(nImage)]));
    return icon;
}
