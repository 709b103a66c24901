/*
 * Follows one press on either half of the switch and reports that half's code to the parent.
 * WindowProc fixes the half at the button press, and HeldHalf, HeldCode and HeldColumn derive the
 * active area, the code and the picture from it until the press ends. EndPress stops the timer and
 * the tracking for both a release and a lost capture.
 */
#include "panel/CControlRockerSwitch.h"

#include "panel/CControlPushButton.h"
#include "platform/win/ui/WindowInput.h"

#include <algorithm>

CControlRockerSwitch::CControlRockerSwitch(UINT nBitmapId, BOOL bVertical)
    : CControlBitmapTable(nBitmapId, 3, 1), m_bVertical(bVertical)
{
}

BOOL CControlRockerSwitch::SetBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows, BOOL bRedraw)
{
    return CControlBitmapTable::SetBitmapTable(nBitmapId, nColumns, nRows, bRedraw);
}

void CControlRockerSwitch::SetAutoRepeat(UINT nDelay, UINT nPeriod)
{
    m_nDelay = nDelay;
    m_nPeriod = std::max(nDelay, nPeriod);
}

QRect CControlRockerSwitch::HeldHalf() const
{
    const QRect client = GetClientRect();
    if (m_bVertical) {
        // With an odd size the second half gets the extra pixel: a height of 25 gives rows 0 to 11
        // and 12 to 24. WM_LBUTTONDOWN divides the same way, so the two agree on the border.
        const int half = client.height() / 2;
        return m_bFirstHeld ? QRect(0, 0, client.width(), half)
                            : QRect(0, half, client.width(), client.height() - half);
    }
    const int half = client.width() / 2;
    return m_bFirstHeld ? QRect(0, 0, half, client.height())
                        : QRect(half, 0, client.width() - half, client.height());
}

void CControlRockerSwitch::EndPress()
{
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    m_bCaptured = false;
}

LRESULT CControlRockerSwitch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled())
            return 0;
        SetCapture(GetSafeHwnd());
        m_bCaptured = true;
        m_bPressed = TRUE;
        const QPoint point = ParamToPoint(lParam);
        const QRect client = GetClientRect();
        // The half is chosen once. Sliding onto the other half counts as leaving the switch and
        // does not change the code.
        m_bFirstHeld =
            (m_bVertical ? point.y() < client.height() / 2 : point.x() < client.width() / 2)
                ? TRUE
                : FALSE;
        // HeldColumn reads m_bFirstHeld, so the half must be known before the cell is drawn.
        SetCell(HeldColumn(), 0, TRUE);
        if (m_nDelay != static_cast<UINT>(-1)) {
            m_nTimer = SetTimer(kAutoRepeatTimer, m_nDelay);
            m_bFirstPeriodPending = TRUE;
            m_bRepeatFired = FALSE;
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (m_bCaptured && GetCapture() == GetSafeHwnd()) {
            const bool bInside = HeldHalf().contains(ParamToPoint(lParam));
            if (m_bPressed && !bInside) {
                m_bPressed = FALSE;
                SetCell(0, 0, TRUE);
            } else if (!m_bPressed && bInside && IsWindowEnabled()) {
                m_bPressed = TRUE;
                SetCell(HeldColumn(), 0, TRUE);
            }
        }
        break;
    case WM_LBUTTONUP:
        if (!m_bCaptured || GetCapture() != GetSafeHwnd())
            return 0;
        // Clears m_bCaptured first, so that releasing the capture is not handled as losing it.
        EndPress();
        ReleaseCapture();
        if (m_bPressed) {
            m_bPressed = FALSE;
            SetCell(0, 0, TRUE);
            if (!m_bRepeatFired && IsWindowEnabled())
                NotifyParent(HeldCode());
        }
        // Reset after the notice, because HeldCode still needs it there.
        m_bFirstHeld = FALSE;
        m_bRepeatFired = FALSE;
        break;
    case WM_CAPTURECHANGED:
        if (m_bCaptured) {
            EndPress();
            m_bPressed = m_bFirstHeld = m_bRepeatFired = FALSE;
            SetCell(0, 0, TRUE);
        }
        break;
    case WM_TIMER:
        if (wParam >= 0x8100 && wParam <= 0x81FF && m_nTimer != 0) {
            m_bRepeatFired = TRUE;
            if (m_bPressed && IsWindowEnabled())
                NotifyParent(HeldCode());
            // The first tick replaces the delay by the period; later ticks leave the timer alone.
            if (m_bFirstPeriodPending) {
                m_nTimer = SetTimer(kAutoRepeatTimer, m_nPeriod);
                m_bFirstPeriodPending = FALSE;
            }
        }
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}
