// CControlRockerSwitch: a skinned two-way switch of three cells (0 at rest, 1 the second half
// pressed, 2 the first half pressed). The first half is the top (the left when not vertical). A
// click sends code 1 or 2 by the half held; with auto-repeat (timer 0x8101) a held half sends
// its code per step and nothing at the release. Losing the capture ends a press silently.
#pragma once

#include "panel/CControlBitmapTable.h"

inline constexpr UINT kRockerFirstHalf = 1;
inline constexpr UINT kRockerSecondHalf = 2;

class CControlRockerSwitch : public CControlBitmapTable
{
public:
    CControlRockerSwitch(UINT nBitmapId, BOOL bVertical);

    BOOL SetBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows, BOOL bRedraw) override;
    void SetAutoRepeat(UINT nDelay, UINT nPeriod);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QRect HeldHalf() const;
    UINT HeldCode() const { return m_bFirstHeld ? kRockerFirstHalf : kRockerSecondHalf; }
    UINT HeldColumn() const { return m_bFirstHeld ? 2 : 1; }
    void EndPress();

    BOOL m_bPressed = FALSE;
    BOOL m_bFirstHeld = FALSE;
    BOOL m_bFirstPeriodPending = FALSE;
    BOOL m_bRepeatFired = FALSE;
    BOOL m_bVertical;
    UINT m_nDelay = static_cast<UINT>(-1);
    UINT m_nPeriod = static_cast<UINT>(-1);
    UINT_PTR m_nTimer = 0;
    bool m_bCaptured = false;
};
