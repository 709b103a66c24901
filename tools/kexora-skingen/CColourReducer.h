// CColourReducer: true-colour pictures to 8 bits per pixel with a colour table of their own, for
// the skin's bitmaps (every skin bitmap is drawn through its colour table).
//
// The table comes from a median cut of the picture's colours (each box split along its widest
// channel at the median pixel), each entry the mean of its box; every pixel then takes its
// nearest entry. Key colours (the transparent colour) are kept exactly: they have an entry of
// their own and only their own pixels map to it.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

class CColourReducer
{
public:
    static QImage Reduce(const QImage& picture, const QList<QRgb>& keys = {});
};
