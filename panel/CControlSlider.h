// CControlSlider: a skinned slider whose cell bitmap is the knob, drawn over the background at the
// position of the value. Pressing moves the value to the point and tracks the mouse (codes 1 on
// the press, 3 on every move, 2 at the release); a point far outside puts back the value of the
// press; Shift while tracking centres the value and holds it until Shift is released. The
// slider takes the keyboard focus while tracking and gives it back afterwards. An empty range
// is refused in favour of 0 to 100, so the geometry never divides by zero.
#pragma once

#include "panel/CControlBitmapTable.h"
#include "panel/CLevelRange.h"

inline constexpr UINT kSliderTrackBegin = 1;
inline constexpr UINT kSliderTrackEnd = 2;
inline constexpr UINT kSliderChanged = 3;

class CControlSlider : public CControlBitmapTable
{
public:
    CControlSlider(UINT nBitmapId, BOOL bVertical);

    void GetRange(int& nMin, int& nMax) const;
    int GetValue() const { return m_level.Value(); }
    void SetRange(int nMin, int nMax);
    void SetValue(int nValue);
    QPoint GetThumbPos() const;
    void SetValueFromPoint(QPoint point);
    BOOL IsVertical() const { return m_bVertical; }
    bool IsTracking() const { return m_bTracking != FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(QPainter& dc) override;
    bool PaintsInside() const override { return false; }
    BOOL OnEraseBkgnd(QPainter& dc) override;

private:
    void OnMove(QPoint point);
    void EndTracking();
    QSize Knob() const;

    BOOL m_bShiftCentred = FALSE;
    BOOL m_bTracking = FALSE;
    BOOL m_bVertical;
    HWND m_hPreviousFocus;
    int m_nSavedValue = 50;
    CLevelRange m_level{50};
    QPoint m_lastPoint;
};
