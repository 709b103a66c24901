// CMDIFrameWnd: a frame whose client area (QMdiArea) holds child windows, each with one view of a
// document that a document template opened. Commands, their updates and menu help go to the
// active child first, then to the frame's own ranges. The menu bar follows the active child
// (CMDIChildWnd::OnUpdateFrameMenu), which shows its menu through MDISetMenu.
//
// The title follows the active child too: while that child is maximized the frame shows
// "frame - [child]", else its own title alone. The frame composes it itself whenever its own
// title, the active child, the child's title or its state changes; the menu-bar buttons that
// QMdiSubWindow puts up for a maximized child compose a title only on some orders of showing,
// maximizing and activation, and the frame puts its own back over any title they set.
#pragma once

#include "platform/win/ui/CFrameWnd.h"

#include <QObject>
#include <memory>
#include <string>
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

    void SetWindowText(const std::string& title) override;

    BOOL OnCommand(UINT nID) override;
    void RouteUpdate(CCmdUI& update) override;
    BOOL OnMenuHelp(UINT nID) override;
    // Also the children's bars.
    void RunIdleUpdate() override;

protected:
    BOOL OnCreateClient(QMainWindow& window) override;

private:
    friend class CMDIChildWnd;
    void AddChild(CMDIChildWnd* child);
    void RemoveChild(CMDIChildWnd* child);
    CMDIChildWnd* FindChild(const QMdiSubWindow* window) const;
    void OnSubWindowActivated(QMdiSubWindow* window);
    void UpdateFrameTitle();

    QMdiArea* m_pClient = nullptr;
    std::vector<CMDIChildWnd*> m_children;
    CMDIChildWnd* m_pActiveChild = nullptr;
    CMDIChildWnd* m_pMenuOwner = nullptr;
    std::string m_strTitle;
    // The context of the connections to the area, the window and the children, which may
    // outlive this object: they go with it.
    std::unique_ptr<QObject> m_pLinks = std::make_unique<QObject>();
};
