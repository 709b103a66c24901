// CControlVUMeter: a level shown by revealing the lit bitmap (its one cell) up to the value; the
// rest shows the panel's background, or the background colour without one. An empty range is
// refused in favour of 0 to 100.
#pragma once

#include "panel/CControlBitmapTable.h"
#include "panel/CLevelRange.h"
#include "platform/win/ui/ColorRef.h"

class CControlVUMeter : public CControlBitmapTable
{
public:
    CControlVUMeter(UINT nBitmapId, BOOL bVertical);

    int GetValue() const { return m_level.Value(); }
    void GetRange(int& nMin, int& nMax) const;
    void SetRange(int nMin, int nMax);
    void SetValue(int nValue);
    // The lit part in client coordinates.
    QRect LitRect() const;

protected:
    void OnPaint(QPainter& dc) override;
    bool PaintsInside() const override { return false; }
    BOOL OnEraseBkgnd(QPainter& dc) override;

private:
    BOOL m_bVertical;
    COLORREF m_crBack = RGB(0, 0, 0);
    CLevelRange m_level{0};
};
