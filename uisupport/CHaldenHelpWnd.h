// CHaldenHelpWnd: a child window that can show a one-line help text, the balloon, next to the
// mouse pointer while the pointer rests over it. The phone panel's skinned controls and list
// windows derive from it.
//
// The balloon is painted over the window's top-level window, near the pointer and kept 5 pixels
// inside it, in the colours and font of the profile's "BalloonHelp" section. While active, the
// balloon timer (ids 0x8200 to 0x82FF) follows the pointer: the balloon goes when the pointer
// leaves the window, comes back when it returns, passes to another help window the pointer
// enters, and stops when the pointer stays away for more than twice "WaitTime". Any mouse button
// pressed on the window, and the window's destruction, stop it. A window whose help string id is
// 0 (every window of this program) can be made active but never shows a balloon.
#pragma once

#include "platform/win/ui/CChildWnd.h"

#include <QRect>
#include <memory>

class CResourceModuleStack;
class QLabel;

class CHaldenHelpWnd : public CChildWnd
{
public:
    static constexpr UINT_PTR kBalloonTimer = 0x8200;

    CHaldenHelpWnd();
    ~CHaldenHelpWnd() override;

    // The balloon shows the string of the stack's current module; 0 shows none.
    void SetHelpStringId(UINT nId, const CResourceModuleStack& resources)
    {
        m_nHelpStringId = nId;
        m_pResources = &resources;
    }

    // Starts the balloon (draws it and sets the balloon timer); nothing while it is active.
    void ShowBalloon();
    // Stops it: erased, the timer killed. TRUE when a timer was killed.
    BOOL HideBalloon();
    BOOL IsBalloonActive() const { return m_bActive; }
    BOOL IsBalloonDrawn() const { return m_bDrawn; }

    // The balloon's place for a text of the size, the pointer at (x, y) of an area of the given
    // size: 5 left of and 2 below the pointer's hot spot, kept 5 pixels inside the area.
    static QRect PlaceBalloon(QPoint pointer, QSize text, QSize area);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawBalloon();
    void EraseBalloon();
    void OnTimer();

    BOOL m_bDrawn = FALSE;
    BOOL m_bActive = FALSE;
    QRect m_balloonRect;
    UINT m_nHelpStringId = 0;
    const CResourceModuleStack* m_pResources = nullptr;
    UINT_PTR m_nTimerId = 0;
    std::unique_ptr<QLabel> m_pBalloon;
};
