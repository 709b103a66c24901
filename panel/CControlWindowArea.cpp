/*
 * Passes mouse presses on to a target window, or acts as a click area of its own when there is
 * none. WindowProc chooses by m_hTarget; the capture and the two flags are used only without a
 * target.
 */
#include "panel/CControlWindowArea.h"

#include "panel/CControlPushButton.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/WindowInput.h"

CControlWindowArea::CControlWindowArea(CChildWnd* pTarget)
    : CControlBitmapTable(0, 1, 1), m_hTarget(pTarget ? pTarget->GetSafeHwnd() : HWND{})
{
}

BOOL CControlWindowArea::Create(const QRect& rect, HWND parent, UINT nID)
{
    if (!CControlBitmapTable::Create(rect, parent, nID))
        return FALSE;
    // Done only once the window exists. A missing target or one of another class makes the cast
    // null, and no link is made.
    if (auto* button = dynamic_cast<CControlPushButton*>(FromHandle(m_hTarget)))
        button->SetLinkedArea(this);
    return TRUE;
}

void CControlWindowArea::OnPaint(QPainter& /*dc*/) {}

BOOL CControlWindowArea::OnEraseBkgnd(QPainter& /*dc*/)
{
    return TRUE;
}

LRESULT CControlWindowArea::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled())
            return 0;
        if (m_hTarget) {
            ::PostMessage(m_hTarget, WM_LBUTTONDOWN, wParam, PointToParam(QPoint(0, 0)));
            return 0;
        }
        SetCapture(GetSafeHwnd());
        m_bCaptured = true;
        m_bPressed = TRUE;
        break;
    case WM_MOUSEMOVE:
        if (!m_hTarget && m_bCaptured && GetCapture() == GetSafeHwnd())
            m_bPressed = GetClientRect().contains(ParamToPoint(lParam)) ? TRUE : FALSE;
        break;
    case WM_LBUTTONUP:
        // Unlike the press, the release is forwarded even when the area is disabled, so a target
        // already pressed still gets its release.
        if (m_hTarget) {
            ::PostMessage(m_hTarget, WM_LBUTTONUP, wParam, PointToParam(QPoint(0, 0)));
            return 0;
        }
        if (!m_bCaptured || GetCapture() != GetSafeHwnd())
            return 0;
        // Must precede ReleaseCapture: a WM_CAPTURECHANGED arriving with m_bCaptured still set
        // would clear m_bPressed, and the click below would be lost.
        m_bCaptured = false;
        ReleaseCapture();
        if (m_bPressed && IsWindowEnabled()) {
            m_bPressed = FALSE;
            NotifyParent(NM_CLICK);
        }
        break;
    case WM_CAPTURECHANGED:
        if (m_bCaptured) {
            m_bCaptured = false;
            m_bPressed = FALSE;
        }
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}
