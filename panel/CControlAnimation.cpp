/*
 * Timer ticks move the frame index and invalidate the control; the paint that follows draws the
 * frame at that index from a cache keyed by bitmap id. The timer id doubles as the running flag,
 * with 0 meaning stopped. While the frame list is empty, ticks and paints do nothing.
 */
#include "panel/CControlAnimation.h"

#include <QPainter>

CControlAnimation::CControlAnimation() : CControlBitmapTable(0, 1, 1) {}

BOOL CControlAnimation::AddFrame(UINT nBitmapId)
{
    m_frames.push_back(nBitmapId);
    Invalidate(FALSE);
    return TRUE;
}

void CControlAnimation::RemoveAllFrames()
{
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_pictures.clear();
    Invalidate(FALSE);
}

BOOL CControlAnimation::SetFrame(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetFrameCount())
        return FALSE;
    if (nIndex != m_nFrame) {
        m_nFrame = nIndex;
        Invalidate(FALSE);
    }
    // Paints right away instead of waiting for the next paint message, even when the index is
    // unchanged.
    UpdateWindow();
    return TRUE;
}

void CControlAnimation::Start(BOOL bLoop, int nDirection)
{
    m_bLoop = bLoop;
    m_nDirection = nDirection;
    // On a running animation only the loop flag and direction change; the existing timer keeps its
    // rhythm.
    if (m_nTimer == 0)
        m_nTimer = SetTimer(kAnimationTimer, m_nPeriod);
}

void CControlAnimation::Stop()
{
    if (m_nTimer != 0)
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CControlAnimation::SetPeriod(UINT nPeriod)
{
    m_nPeriod = nPeriod;
    if (m_nTimer != 0) {
        // Start sets no timer while one is held, so the old one must go first for the new period
        // to count.
        Stop();
        Start(m_bLoop, kAnimationForward);
    }
}

void CControlAnimation::Step()
{
    const int count = GetFrameCount();
    if (count == 0)
        return;
    // Without looping, both directions end on frame 0. From frame 0 of three, forwards shows 1, 2,
    // 0 and backwards 2, 1, 0.
    if (m_nDirection == kAnimationForward) {
        if (++m_nFrame >= count) {
            m_nFrame = 0;
            if (!m_bLoop)
                Stop();
        }
    } else {
        if (--m_nFrame < 0)
            m_nFrame = count - 1;
        if (m_nFrame == 0 && !m_bLoop)
            Stop();
    }
    Invalidate(FALSE);
}

void CControlAnimation::OnPaint(QPainter& dc)
{
    if (m_frames.empty())
        return;
    const UINT nBitmapId = m_frames[static_cast<std::size_t>(m_nFrame)];
    auto cached = m_pictures.find(nBitmapId);
    // A failed load is cached as a null image too, so it is not retried at every paint.
    if (cached == m_pictures.end() || cached->second.module != Module())
        cached =
            m_pictures.insert_or_assign(nBitmapId, Picture{Module(), LoadBitmap(nBitmapId)}).first;
    if (!cached->second.image.isNull())
        dc.drawImage(QPoint(0, 0), cached->second.image);
}

LRESULT CControlAnimation::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam >= 0x8100 && wParam <= 0x81FF) {
            // A tick arriving after Stop is swallowed without moving the frame.
            if (m_nTimer != 0)
                Step();
            return 0;
        }
        break;
    case WM_DESTROY:
        Stop();
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}
