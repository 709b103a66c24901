// CImageList: a list of equally wide images cut from one bitmap, with a mask colour that is
// transparent in every image.
//
// The application owns its shared lists and lends them to the tree and list controls, which draw
// image n of a list beside an item. The images are QImages (ARGB) so that a list can be made
// and read without a display; a control turns one into a pixmap or an icon when it paints, and
// GetIcon makes each image's icon once, for every item that shows it.
#pragma once

#include "platform/base/WinTypes.h"

#include <QIcon>
#include <QImage>
#include <QRgb>
#include <vector>

class CImageList
{
public:
    // Cuts the strip into images of cx pixels (a remainder narrower than cx is dropped) and makes
    // the mask colour transparent. An empty list when the strip is null or narrower than cx.
    static CImageList FromStrip(const QImage& strip, int cx, QRgb crMask);

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // Image n, or a null image for an index outside the list.
    QImage GetImage(int nImage) const;
    // Image n as an icon, made at the first call (with a GUI application) and shared after it; a
    // null icon for an index outside the list.
    QIcon GetIcon(int nImage) const;
    int GetImageWidth() const { return m_cx; }
    int GetImageHeight() const { return m_cy; }

private:
    int m_cx = 0;
    int m_cy = 0;
    std::vector<QImage> m_images;
    mutable std::vector<QIcon> m_icons; // by index, null until asked for
};
