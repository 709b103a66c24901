// CControlPushButton: a skinned key. Column 0 of its bitmap is the released look, column 1 the
// pressed look; the row is the panel's (two-state keys use two rows, a blinking key animates
// them). A click sends NM_CLICK to the panel at the release; with auto-repeat, a held key sends
// one NM_CLICK per step (timer 0x8101) while the cursor is over it and none at the release.
// A linked alias area (CControlWindowArea) counts as part of the key while it is held. Losing the
// mouse capture to another window ends a press without a click.
#pragma once

#include "panel/CControlBitmapTable.h"

class CControlWindowArea;

inline constexpr UINT_PTR kAutoRepeatTimer = 0x8101;

class CControlPushButton : public CControlBitmapTable
{
public:
    CControlPushButton(UINT nBitmapId, UINT nColumns, UINT nRows);

    BOOL SetBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows, BOOL bRedraw) override;
    // -1 as delay: no auto-repeat. The period is the larger of the two (unsigned).
    void SetAutoRepeat(UINT nDelay, UINT nPeriod);
    void SetLinkedArea(CControlWindowArea* pArea);
    bool IsPressed() const { return m_bPressed != FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPress();
    void OnMove(QPoint point);
    void OnRelease();
    void EndPress();
    bool IsInside(QPoint point) const;

    BOOL m_bPressed = FALSE;
    BOOL m_bRepeatFired = FALSE;
    HWND m_hLinkedArea; // found again by handle: the area may go first
    UINT m_nDelay = static_cast<UINT>(-1);
    UINT m_nRepeatCount = 0;
    UINT m_nPeriod = static_cast<UINT>(-1);
    UINT_PTR m_nTimer = 0;
    bool m_bCaptured = false;
};
