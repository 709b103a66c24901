// A skin's REGION data written for a region, as a skin module carries a window's shape: a 32-byte
// header (its size, the type 1 for rectangles, the count of rectangles, their bytes, the bounding
// rectangle), then each rectangle as left, top, right, bottom; every field a little-endian 32-bit
// integer.
#pragma once

#include <QByteArray>
#include <QRegion>
#include <QtEndian>

namespace kx::test {

inline QByteArray SkinRegionData(const QRegion& region)
{
    QByteArray data;
    const auto append = [&data](int value) {
        char bytes[4];
        qToLittleEndian(static_cast<qint32>(value), bytes);
        data.append(bytes, 4);
    };
    const auto appendRect = [&append](const QRect& rect) {
        for (int value :
             {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()})
            append(value);
    };
    append(32);
    append(1);
    append(static_cast<int>(region.rectCount()));
    append(static_cast<int>(region.rectCount() * 16));
    appendRect(region.boundingRect());
    for (const QRect& rect : region)
        appendRect(rect);
    return data;
}

} // namespace kx::test
