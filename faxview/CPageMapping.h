// CPageMapping: between page coordinates (pels of the page as loaded, a normal-resolution page
// already doubled, before any rotation) and the view's coordinates: turned by the page's
// rotation, scaled by its display scale and, for window positions, moved by the scroll
// position. The screen, the burn-in and the printer draw annotations through it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class CPageMapping
{
public:
    CPageMapping() = default;
    // pageSize: the unrotated page; rotation: 0, 90, 180 or 270 degrees clockwise.
    CPageMapping(QSize pageSize, int rotation, double scale, QPoint scroll = {});

    // Page to view (bWindow: minus the scroll position), and back from a window position.
    QPoint PageToScreen(QPoint point, bool bWindow) const;
    QPoint ScreenToPage(QPoint point) const;
    // The normalized rectangle of two page points as the view shows it.
    QRect RectToScreen(QPoint first, QPoint second, bool bWindow) const;

    // (x, y) turned by angle within a w x h area: 90 gives (h - y, x), 180 (w - x, h - y), 270
    // (y, w - x); other angles leave it.
    static QPoint Rotate(QPoint point, int angle, int w, int h);
    static QRect NormalizeRect(QPoint first, QPoint second);

    int Rotation() const { return m_nRotation; }
    double Scale() const { return m_dScale; }
    QSize PageSize() const { return m_pageSize; }
    // The page as shown: width and height exchanged for a quarter turn.
    QSize RotatedSize() const;

private:
    QSize m_pageSize;
    int m_nRotation = 0;
    double m_dScale = 1.0;
    QPoint m_scroll;
};
