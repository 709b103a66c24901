/*
 * Handles the mouse for a two-state key. A press takes the capture, moves preview the outcome
 * through the column, and a release inside flips m_bChecked before the parent hears of it. Check
 * and Uncheck set state and picture together without notifying.
 */
#include "panel/CControlToggleButton.h"

#include "platform/win/ui/WindowInput.h"

CControlToggleButton::CControlToggleButton(UINT nBitmapId) : CControlBitmapTable(nBitmapId, 2, 1) {}

void CControlToggleButton::Check()
{
    m_bChecked = TRUE;
    SetColumn(1, TRUE);
}

void CControlToggleButton::Uncheck()
{
    m_bChecked = FALSE;
    SetColumn(0, TRUE);
}

LRESULT CControlToggleButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled())
            return 0;
        SetCapture(GetSafeHwnd());
        m_bCaptured = true;
        SetColumn(1, TRUE);
        break;
    case WM_MOUSEMOVE:
        if (m_bCaptured && GetCapture() == GetSafeHwnd()) {
            const bool bInside = GetClientRect().contains(ParamToPoint(lParam));
            // Inside, the opposite of the current state is shown; outside, the state itself. A
            // checked key gives column 0 inside and 1 outside.
            if (!bInside || IsWindowEnabled())
                SetColumn((bInside != (m_bChecked != FALSE)) ? 1 : 0, TRUE);
        }
        break;
    case WM_LBUTTONUP:
        if (!m_bCaptured || GetCapture() != GetSafeHwnd())
            return 0;
        // Cleared first, so a WM_CAPTURECHANGED caused by the release does not put the old column
        // back.
        m_bCaptured = false;
        ReleaseCapture();
        if (GetClientRect().contains(ParamToPoint(lParam))) {
            // Flipped before the notification, so a handler reading IsChecked gets the new state.
            m_bChecked = m_bChecked ? FALSE : TRUE;
            if (IsWindowEnabled())
                NotifyParent(NM_CLICK);
        }
        break;
    case WM_CAPTURECHANGED:
        // The press ends without a change: the key shows its state again.
        if (m_bCaptured) {
            m_bCaptured = false;
            SetColumn(m_bChecked ? 1 : 0, TRUE);
        }
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}
