// CControlLEDBar: a level drawn as segments 2 pixels wide every 4 pixels: normal colour up to the
// value or the threshold (70 % of the width), the high colour beyond the threshold, grey for the
// rest. An empty range is refused in favour of 0 to 100.
#pragma once

#include "panel/CControlBitmapTable.h"
#include "panel/CLevelRange.h"
#include "platform/win/ui/ColorRef.h"

class CControlLEDBar : public CControlBitmapTable
{
public:
    CControlLEDBar();

    int GetValue() const { return m_level.Value(); }
    void SetRange(int nMin, int nMax);
    void SetValue(int nValue);

protected:
    void OnPaint(QPainter& dc) override;
    bool PaintsInside() const override { return false; }
    BOOL OnEraseBkgnd(QPainter& dc) override;

private:
    COLORREF m_crNormal = RGB(0, 255, 255);
    COLORREF m_crUnlit = RGB(128, 128, 128);
    COLORREF m_crHigh = RGB(255, 255, 0);
    int m_nThreshold = 70;
    CLevelRange m_level{25};
};
