// CMDIChildWnd: a child window in an MDI frame's client area (a QMdiSubWindow) that shows one
// view, which it owns. Closing it destroys the view, and with the last view its document.
#pragma once

#include "platform/win/ui/CWidgetWnd.h"

#include <memory>

class CMDIFrameWnd;
class CView;
class QMdiSubWindow;

class CMDIChildWnd : public CWidgetWnd
{
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Creates the window in the frame's client area around the view.
    BOOL Create(CMDIFrameWnd& frame, std::unique_ptr<CView> view, const std::string& title);
    QMdiSubWindow* GetSubWindow() const;
    CView* GetActiveView() const { return m_pView.get(); }
    CMDIFrameWnd* GetMDIFrame() const { return m_pFrame; }
    void MDIActivate();
    BOOL IsMaximized() const;
    BOOL IsMinimized() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    std::unique_ptr<CView> m_pView;
    CMDIFrameWnd* m_pFrame = nullptr;
};
