// CControlAnimation: a sequence of bitmaps shown one after the other on a timer (0x8100, every
// 500 ms unless set otherwise), forwards or backwards, looping or stopping. Frames are bitmap ids
// of the control's resource module; each picture is loaded at its first paint and kept while
// the module stays the same (a repaint then costs one transfer).
#pragma once

#include "panel/CControlBitmapTable.h"

#include <map>
#include <vector>

inline constexpr UINT_PTR kAnimationTimer = 0x8100;
inline constexpr int kAnimationForward = 1;
inline constexpr int kAnimationBackward = -1;

class CControlAnimation : public CControlBitmapTable
{
public:
    CControlAnimation();

    BOOL AddFrame(UINT nBitmapId);
    void RemoveAllFrames();
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    int GetFrame() const { return m_nFrame; }
    BOOL SetFrame(int nIndex);
    void Start(BOOL bLoop, int nDirection);
    void Stop();
    void SetPeriod(UINT nPeriod);
    bool IsRunning() const { return m_nTimer != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(QPainter& dc) override;
    bool PaintsInside() const override { return false; }

private:
    void Step();

    BOOL m_bLoop = FALSE;
    std::vector<UINT> m_frames;
    struct Picture
    {
        const CResourceModule* module;
        QImage image;
    };
    std::map<UINT, Picture> m_pictures;
    int m_nFrame = 0;
    int m_nDirection = kAnimationForward;
    UINT m_nPeriod = 500;
    UINT_PTR m_nTimer = 0;
};
