// CControlWindowArea: an invisible area of the panel. With a target control it hands its presses
// and releases to the target (posted, with the target's top-left as the point), so that a skin
// can make a key larger than its picture; a push-button target counts the area as part of
// itself while held. Without a target it is a plain click area that sends NM_CLICK.
#pragma once

#include "panel/CControlBitmapTable.h"

class CControlWindowArea : public CControlBitmapTable
{
public:
    explicit CControlWindowArea(CChildWnd* pTarget);

    // Creates the area and links it to a push-button target.
    BOOL Create(const QRect& rect, HWND parent, UINT nID);

    HWND GetTarget() const { return m_hTarget; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The area is invisible: nothing is painted, and the erase draws nothing.
    void OnPaint(QPainter& dc) override;
    bool PaintsInside() const override { return true; }
    BOOL OnEraseBkgnd(QPainter& dc) override;

private:
    BOOL m_bPressed = FALSE;
    HWND m_hTarget;
    bool m_bCaptured = false;
};
