// CMDIFrameWnd: a frame whose client area (QMdiArea) holds child windows, each with one view of a
// document that a document template opened. Commands, their updates and menu help go to the
// active child first, then to the frame's own ranges. The menu bar follows the active child
// (CMDIChildWnd::OnUpdateFrameMenu), which shows its menu through MDISetMenu.
#pragma once

#include "platform/win/ui/CFrameWnd.h"

#include <vector>

class CMDIChildWnd;
class QMdiArea;
class QMdiSubWindow;

class CMDIFrameWnd : public CFrameWnd
{
public:
    QMdiArea* GetMDIClient() const { return m_pClient; }
    // The active child window, or null.
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd& child);
    std::vector<CMDIChildWnd*> GetChildren() const;
    // Shows a child's menu (owner keeps it, and it goes back to the frame's own menu when the
    // owner goes); null shows the frame's own menu.
    void MDISetMenu(const CMenu* pMenu, CMDIChildWnd* pOwner);

    BOOL OnCommand(UINT nID) override;
    void RouteUpdate(CCmdUI& update) override;
    BOOL OnMenuHelp(UINT nID) override;
    // Also the children's bars.
    void RunIdleUpdate() override;

protected:
    BOOL OnCreateClient(QMainWindow& window) override;

private:
    friend class CMDIChildWnd;
    void AddChild(CMDIChildWnd* child) { m_children.push_back(child); }
    void RemoveChild(CMDIChildWnd* child);
    CMDIChildWnd* FindChild(const QMdiSubWindow* window) const;
    void OnSubWindowActivated(QMdiSubWindow* window);

    QMdiArea* m_pClient = nullptr;
    std::vector<CMDIChildWnd*> m_children;
    CMDIChildWnd* m_pActiveChild = nullptr;
    CMDIChildWnd* m_pMenuOwner = nullptr;
};
