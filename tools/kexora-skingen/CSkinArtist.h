// CSkinArtist: draws the pictures of the default skin in true colour: the moulded body of each
// layout with its recessed display and wells, and the cells of every key, switch, slider, meter,
// digit strip, lamp and animation frame at the size its layout item gives.
//
// Key cells carry the body behind the key (cut from the layout's background), so that a cell is
// opaque and its key looks raised on the body (column 0) or pushed in (column 1); the second row
// of a two-state key lights its lamp. Labels come from the items' texts: "2 ABC" is a digit with
// its letters, "@name" an icon.
#pragma once

#include "platform/base/WinTypes.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

struct SkinItem
{
    UINT id;
    QString cls;
    QRect rect;
    QString label;
};

class CSkinArtist
{
public:
    // The transparent colour of the skin (nothing of the body uses it).
    static constexpr QRgb kTransparent = 0xFFFF00FF;

    static QImage Background(QSize size, const std::vector<SkinItem>& items);
    // The call key's two tables: its own, green to call and red to hang up during the call, and
    // the ringing one, whose rows blink green.
    enum class CallCells
    {
        CallAndHangUp,
        Ringing,
    };
    // A key of cols x rows cells over the body behind it; a two-state key's second row is lit
    // (the call key's as the call cells say).
    static QImage KeyCells(const QImage& background, const SkinItem& item, int cols, int rows,
                           CallCells call = CallCells::CallAndHangUp);
    static QImage Rocker(const QImage& background, const SkinItem& item);
    static QImage Knob(const SkinItem& item);
    static QImage MeterLit(QSize size);
    static QImage Digits(QSize size);
    static QImage Lamp(QSize size, QColor colour, bool bOn);
    static QImage TapeFrame(QSize size, int nPhase);
    static QImage Splash();
};
