/*
 * Turns mouse and Shift input into a value kept in m_level, and draws the knob where that value
 * lies. WindowProc runs the tracking: a press saves the value and takes capture and focus, moves
 * go through OnMove, and EndTracking closes the session whether the button was released or the
 * capture was lost. SetValueFromPoint maps a point to a value and GetThumbPos maps the value back
 * to a position, so a change to the track in one needs the matching change in the other.
 */
#include "panel/CControlSlider.h"

#include "platform/win/ui/WindowInput.h"

#include <QPainter>
#include <algorithm>

CControlSlider::CControlSlider(UINT nBitmapId, BOOL bVertical)
    : CControlBitmapTable(nBitmapId, 1, 1), m_bVertical(bVertical)
{
}

void CControlSlider::GetRange(int& nMin, int& nMax) const
{
    nMin = m_level.Min();
    nMax = m_level.Max();
}

void CControlSlider::SetRange(int nMin, int nMax)
{
    m_level.SetRange(nMin, nMax);
    Invalidate(FALSE);
}

void CControlSlider::SetValue(int nValue)
{
    m_level.SetValue(nValue);
    Invalidate(FALSE);
}

QSize CControlSlider::Knob() const
{
    return HasCellBitmap() ? CellBitmap().size() : QSize(0, 0);
}

// Returns the knob's top-left corner. The track runs between the two extreme positions of the
// knob's centre, and half a knob is taken off at the end.
QPoint CControlSlider::GetThumbPos() const
{
    const QRect r = GetClientRect();
    const QSize knob = Knob();
    if (m_bVertical) {
        const int trackTop = r.top() + knob.height() / 2;
        const int trackBottom = r.top() + r.height() - knob.height() / 2;
        // The maximum is at the top. With height 100, a 20-pixel knob, offset 50 and span 100, the
        // track is 10 to 90 and y is 90 - 50 * 80 / 100 - 10 = 40. Multiplying before dividing
        // keeps the integer result from collapsing to 0.
        return {0, trackBottom - m_level.Offset() * (trackBottom - trackTop) / m_level.Span() -
                       knob.height() / 2};
    }
    const int trackLeft = r.left() + knob.width() / 2 - 1;
    const int trackRight = r.left() + r.width() - knob.width() / 2;
    // The 1 taken from trackLeft is added back here, so offset 0 puts a 20-pixel knob at 9 - 10 +
    // 1 = 0.
    return {trackLeft + m_level.Offset() * (trackRight - trackLeft) / m_level.Span() -
                knob.width() / 2 + 1,
            0};
}

// The point is read as the wanted centre of the knob. On a vertical slider 100 high with a
// 20-pixel knob and range 0 to 100, y = 30 gives offset 60 on a track of 80, hence 75. A point
// beyond the track gives an offset below 0 or above the track, which is passed on as computed.
void CControlSlider::SetValueFromPoint(QPoint point)
{
    const QRect r = GetClientRect();
    const QSize knob = Knob();
    int track = 0;
    int offset = 0;
    if (m_bVertical) {
        const int trackTop = r.top() + knob.height() / 2;
        const int trackBottom = r.top() + r.height() - knob.height() / 2;
        track = trackBottom - trackTop;
        offset = trackBottom - point.y();
    } else {
        const int trackLeft = r.left() + knob.width() / 2;
        const int trackRight = r.left() + r.width() - knob.width() / 2;
        track = trackRight - trackLeft;
        offset = point.x() - trackLeft;
    }
    // A knob as large as the slider leaves no track: the value stays at the minimum.
    SetValue(track > 0 ? m_level.Min() + m_level.Span() * offset / track : m_level.Min());
}

void CControlSlider::OnMove(QPoint point)
{
    const QSize knob = Knob();
    // Only the ends along the track are widened, by one knob. A vertical slider 100 high with a
    // 20-pixel knob accepts y from -20 to 119, but x must stay within its width.
    QRect widened = GetClientRect();
    if (m_bVertical)
        widened.adjust(0, -knob.height(), 0, knob.height());
    else
        widened.adjust(-knob.width(), 0, knob.width(), 0);
    if (widened.contains(point))
        SetValueFromPoint(point);
    else
        SetValue(m_nSavedValue);
    UpdateWindow();
    if (IsWindowEnabled())
        NotifyParent(kSliderChanged);
}

void CControlSlider::EndTracking()
{
    // The flags are cleared before the focus change and the notification, so code run by either
    // finds tracking already over.
    m_bShiftCentred = FALSE;
    m_bTracking = FALSE;
    if (m_hPreviousFocus)
        SetFocus(m_hPreviousFocus);
    m_hPreviousFocus = {};
    if (IsWindowEnabled())
        NotifyParent(kSliderTrackEnd);
}

void CControlSlider::OnPaint(QPainter& dc)
{
    DrawBackground(dc);
    if (HasCellBitmap())
        dc.drawImage(GetThumbPos(), CellBitmap());
}

BOOL CControlSlider::OnEraseBkgnd(QPainter& dc)
{
    // Without a background the answer is FALSE all the same: nothing was erased.
    return DrawBackground(dc);
}

LRESULT CControlSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled())
            return 0;
        m_lastPoint = ParamToPoint(lParam);
        SetValueFromPoint(m_lastPoint);
        UpdateWindow();
        // Taken after the value has moved to the point, so a drag too far out returns to the
        // pressed value and not to the one before the press.
        m_nSavedValue = m_level.Value();
        m_bTracking = TRUE;
        SetCapture(GetSafeHwnd());
        // Key messages go to the focus window, so Shift reaches the slider only with the focus.
        // The previous holder is kept for EndTracking.
        m_hPreviousFocus = SetFocus(GetSafeHwnd());
        NotifyParent(kSliderTrackBegin);
        break;
    case WM_MOUSEMOVE:
        if (m_bTracking) {
            // The point is recorded even while Shift holds the centre, because the Shift release
            // jumps to it.
            m_lastPoint = ParamToPoint(lParam);
            if (!m_bShiftCentred)
                OnMove(m_lastPoint);
        }
        break;
    case WM_KEYDOWN:
        // The m_bShiftCentred test makes auto-repeated key-downs of a held Shift count once.
        if (wParam == VK_SHIFT && m_bTracking && !m_bShiftCentred) {
            SetValue((m_level.Min() + m_level.Max()) / 2);
            UpdateWindow();
            m_bShiftCentred = TRUE;
            if (IsWindowEnabled())
                NotifyParent(kSliderChanged);
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SHIFT && m_bTracking && m_bShiftCentred) {
            m_bShiftCentred = FALSE;
            // The cursor's position as the slider last saw it.
            OnMove(m_lastPoint);
        }
        break;
    case WM_LBUTTONUP:
        if (m_bTracking) {
            // Cleared before the capture is released, so a WM_CAPTURECHANGED caused by the release
            // does not run EndTracking a second time.
            m_bTracking = FALSE;
            ReleaseCapture();
            EndTracking();
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: tracking ends where the value is.
        if (m_bTracking)
            EndTracking();
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}
