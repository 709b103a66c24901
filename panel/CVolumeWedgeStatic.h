// CVolumeWedgeStatic: the wedge over the volume pop-up's speaker slider, low at the left and
// high at the right, drawn as a raised outline in the button colours of the palette.
#pragma once

#include <QObject>

class QWidget;

class CVolumeWedgeStatic : public QObject
{
public:
    explicit CVolumeWedgeStatic(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pControl;
};
