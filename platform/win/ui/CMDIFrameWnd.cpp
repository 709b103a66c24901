#include "platform/win/ui/CMDIFrameWnd.h"

#include "platform/win/ui/CMDIChildWnd.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

BOOL CMDIFrameWnd::OnCreateClient(QMainWindow& window)
{
    m_pClient = new QMdiArea(&window);
    window.setCentralWidget(m_pClient);
    return TRUE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    QMdiSubWindow* active = m_pClient ? m_pClient->activeSubWindow() : nullptr;
    for (CMDIChildWnd* child : m_children)
        if (child->GetSubWindow() == active)
            return child;
    return nullptr;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd& child)
{
    child.MDIActivate();
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildren() const
{
    return m_children;
}

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}
