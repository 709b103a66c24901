/*
 * Keeps the level in a range object and turns it into pixels at paint time: the setters change it
 * and invalidate, and OnPaint lays the segments from left to right.
 */
#include "panel/CControlLEDBar.h"

#include <QPainter>
#include <algorithm>

CControlLEDBar::CControlLEDBar() : CControlBitmapTable(0, 1, 1) {}

void CControlLEDBar::SetRange(int nMin, int nMax)
{
    m_level.SetRange(nMin, nMax);
    Invalidate(FALSE);
}

void CControlLEDBar::SetValue(int nValue)
{
    m_level.SetValue(nValue);
    Invalidate(FALSE);
}

void CControlLEDBar::OnPaint(QPainter& dc)
{
    const QRect r = GetClientRect();
    const int left = r.left();
    const int right = r.left() + r.width();
    const int width = r.width();
    const int e = left + m_level.Offset() * width / m_level.Span();
    const int d = left + m_nThreshold * width / 100;
    // With left 0, width 100, e = 80 and d = 70, normal segments start at 0 to 68, high ones at 72
    // to 80 and unlit ones at 84 to 100.
    const int normalEnd = std::min(e, d);
    const int highEnd = std::max(e, d - 1);
    int x = left;
    const auto segment = [&](COLORREF colour) {
        dc.fillRect(QRect(x, r.top(), 2, r.height()), ColorRefToQColor(colour));
        x += 4;
    };
    if (m_level.Min() < m_level.Value() && normalEnd >= left) {
        do
            segment(m_crNormal);
        while (x <= normalEnd);
    }
    if (highEnd >= d && x <= highEnd) {
        do
            segment(m_crHigh);
        while (x <= highEnd);
    }
    // right is one past the last pixel, so a segment may start outside the client area; hence
    // PaintsInside is false.
    while (x <= right)
        segment(m_crUnlit);
}

BOOL CControlLEDBar::OnEraseBkgnd(QPainter& dc)
{
    return DrawBackground(dc);
}
