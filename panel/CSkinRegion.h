// CSkinRegion: the window shape of a panel layout, as pure functions of the layout's data.
//
// A REGION resource (the system's region-data layout: a 32-byte header of size, type 1, count,
// rectangle-bytes and bounds, then count rectangles of four 32-bit values, right and bottom
// exclusive) is the shape as it stands. Without one, the shape is the client rectangle with
// rounded corners (each corner string's horizontal and vertical radius: the corner square is cut
// away and the quarter of an ellipse of twice the radii added back; the bottom-left ellipse sits
// one pixel to the right) and with the transparent colour's runs cut from the columns at the
// left and the right edges of the background, scanning inwards until a column has no run.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <array>
#include <optional>

class CSkinRegion
{
public:
    // The region of REGION data; nullopt for data that does not hold a whole, sound region.
    static std::optional<QRegion> FromRegionData(const QByteArray& data);

    // corners: top-left, top-right, bottom-left, bottom-right as (horizontal, vertical) radius;
    // (0, 0) leaves the corner square. background and transparent: the scan, when both are given.
    static QRegion Build(QSize client, const std::array<QSize, 4>& corners,
                         const QImage* background, std::optional<QRgb> transparent);
};
