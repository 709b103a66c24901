/*
 * Turns mouse, capture and timer messages into the key's picture and its notices to the parent.
 * WindowProc starts a press through OnPress, follows the cursor through OnMove and finishes
 * through OnRelease or a lost capture, both of which use EndPress. m_bCaptured marks a press under
 * way, while m_bPressed tells whether the key is down at this moment; it can change several times
 * in one press.
 */
#include "panel/CControlPushButton.h"

#include "panel/CControlWindowArea.h"
#include "platform/win/ui/WindowInput.h"

#include <algorithm>

CControlPushButton::CControlPushButton(UINT nBitmapId, UINT nColumns, UINT nRows)
    : CControlBitmapTable(nBitmapId, nColumns, nRows)
{
}

BOOL CControlPushButton::SetBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows, BOOL bRedraw)
{
    return CControlBitmapTable::SetBitmapTable(nBitmapId, nColumns, nRows, bRedraw);
}

void CControlPushButton::SetAutoRepeat(UINT nDelay, UINT nPeriod)
{
    m_nDelay = nDelay;
    // A delay of 400 with a period of 100 gives a period of 400.
    m_nPeriod = std::max(nDelay, nPeriod);
}

void CControlPushButton::SetLinkedArea(CControlWindowArea* pArea)
{
    m_hLinkedArea = pArea ? pArea->GetSafeHwnd() : HWND{};
}

bool CControlPushButton::IsInside(QPoint point) const
{
    if (GetClientRect().contains(point))
        return true;
    auto* pArea = dynamic_cast<CChildWnd*>(FromHandle(m_hLinkedArea));
    if (pArea && pArea->IsWindowVisible()) {
        // The area's screen rectangle is shifted into the key's coordinates: an area at (120, 50)
        // and a key at (100, 40) give (20, 10).
        const QRect area = pArea->GetWindowRect().translated(-GetWindowRect().topLeft());
        return area.contains(point);
    }
    return false;
}

void CControlPushButton::OnPress()
{
    // The capture brings moves and the release here even when the cursor is off the key.
    SetCapture(GetSafeHwnd());
    m_bCaptured = true;
    m_bPressed = TRUE;
    SetColumn(1, TRUE);
    if (m_nDelay != static_cast<UINT>(-1)) {
        m_nTimer = SetTimer(kAutoRepeatTimer, m_nDelay);
        m_nRepeatCount = 0;
        m_bRepeatFired = FALSE;
    }
}

void CControlPushButton::OnMove(QPoint point)
{
    const bool bInside = IsInside(point);
    if (m_bPressed && !bInside) {
        m_bPressed = FALSE;
        SetColumn(0, TRUE);
    } else if (!m_bPressed && bInside && IsWindowEnabled()) {
        m_bPressed = TRUE;
        SetColumn(1, TRUE);
    }
}

void CControlPushButton::EndPress()
{
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    m_bCaptured = false;
}

void CControlPushButton::OnRelease()
{
    // EndPress must come before ReleaseCapture. It clears m_bCaptured, so the WM_CAPTURECHANGED
    // that follows is not taken for a lost press and m_bPressed survives for the click test below.
    EndPress();
    ReleaseCapture();
    if (m_bPressed) {
        m_bPressed = FALSE;
        SetColumn(0, TRUE);
        if (!m_bRepeatFired && IsWindowEnabled())
            NotifyParent(NM_CLICK);
    }
    m_nRepeatCount = 0;
    m_bRepeatFired = FALSE;
}

LRESULT CControlPushButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!IsWindowEnabled())
            return 0;
        OnPress();
        break;
    case WM_MOUSEMOVE:
        if (m_bCaptured && GetCapture() == GetSafeHwnd())
            OnMove(ParamToPoint(lParam));
        break;
    case WM_LBUTTONUP:
        if (!m_bCaptured || GetCapture() != GetSafeHwnd())
            return 0;
        OnRelease();
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the press ends here, without a click.
        if (m_bCaptured) {
            EndPress();
            m_nRepeatCount = 0;
            m_bRepeatFired = FALSE;
            if (m_bPressed) {
                m_bPressed = FALSE;
                SetColumn(0, TRUE);
            }
        }
        break;
    case WM_TIMER:
        if (wParam >= 0x8100 && wParam <= 0x81FF && m_nTimer != 0) {
            // Set even while the cursor is off the key, so sliding back and letting go sends no
            // extra click.
            m_bRepeatFired = TRUE;
            if (m_bPressed && IsWindowEnabled())
                NotifyParent(NM_CLICK);
            // The first tick came after the delay; the same timer is set again here with the
            // period.
            if (m_nRepeatCount == 0)
                m_nTimer = SetTimer(kAutoRepeatTimer, m_nPeriod);
            ++m_nRepeatCount;
        }
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}
