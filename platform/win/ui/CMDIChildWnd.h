// CMDIChildWnd: a child window in an MDI frame's client area (a QMdiSubWindow) that shows one
// view, which it owns. Closing it destroys the view, and with the last view its document.
//
// The child's content is a small main window, so that a subclass can give the child tool bars of
// its own (in its WM_CREATE); the view's widget is its central widget. Commands of the frame's
// menu, tool bar and keys reach the active child first (OnCommand, OnUpdateCommand), and the
// child hands them to its view. Activating a child switches the frame's menu bar
// (OnUpdateFrameMenu): to the child's private menu when it made one (SetPrivateMenu), else to
// its document template's shared menu, else the frame's own; when the last child goes the
// frame's own menu returns.
#pragma once

#include "platform/win/ui/CWidgetWnd.h"

#include <memory>

class CCmdUI;
class CMDIFrameWnd;
class CMenu;
class CView;
class QMainWindow;
class QMdiSubWindow;

class CMDIChildWnd : public CWidgetWnd
{
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Creates the window in the frame's client area around the view; FALSE when the window
    // refused its creation (WM_CREATE answered -1).
    BOOL Create(CMDIFrameWnd& frame, std::unique_ptr<CView> view, const std::string& title);
    QMdiSubWindow* GetSubWindow() const;
    // The child's content, which holds its tool bars and, as its central widget, the view.
    QMainWindow* GetChildWindow() const { return m_pChildWindow; }
    CView* GetActiveView() const { return m_pView.get(); }
    CMDIFrameWnd* GetMDIFrame() const { return m_pFrame; }
    void MDIActivate();
    BOOL IsMaximized() const;
    BOOL IsMinimized() const;

    // A command of the frame while this child is active; TRUE when it was handled here.
    virtual BOOL OnCommand(UINT nID);
    virtual BOOL OnUpdateCommand(CCmdUI& update);
    // F1 on a command of the frame's menu while this child is active; TRUE when answered.
    virtual BOOL OnMenuHelp(UINT /*nID*/) { return FALSE; }
    // The frame's idle update: the child's own bars.
    virtual void OnIdleUpdate() {}
    // The frame's menu bar follows the activation: bActivate for the child being activated
    // (pActivate is the child itself then), FALSE for the one that loses it (pActivate the
    // child that gains it, or null when none does).
    virtual void OnUpdateFrameMenu(BOOL bActivate, CMDIChildWnd* pActivate, const CMenu* pMenuAlt);
    void SetPrivateMenu(std::unique_ptr<CMenu> menu);
    // The shared menu of the view's document template, or null.
    const CMenu* GetSharedMenu() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    std::unique_ptr<CView> m_pView;
    CMDIFrameWnd* m_pFrame = nullptr;
    QMainWindow* m_pChildWindow = nullptr;
    std::unique_ptr<CMenu> m_pPrivateMenu;
};
