/*
 * Keeps a list of child windows in step with a QMdiArea and lets the active one answer first.
 * AddChild and RemoveChild maintain the list, and the area's activation signal sets
 * m_pActiveChild, which command, update and help routing read. A change of activation tells the
 * old child, then the new one, so that the menu follows, and then rebuilds the title.
 */
#include "platform/win/ui/CMDIFrameWnd.h"

#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMDIChildWnd.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

BOOL CMDIFrameWnd::OnCreateClient(QMainWindow& window)
{
    m_pClient = new QMdiArea(&window);
    window.setCentralWidget(m_pClient);
    QObject::connect(m_pClient, &QMdiArea::subWindowActivated, m_pLinks.get(),
                     [this](QMdiSubWindow* active) { OnSubWindowActivated(active); });
    // The window is not yet the frame's widget here, so the title is read from the parameter.
    m_strTitle = window.windowTitle().toStdString();
    // Whoever else sets the title (QMdiSubWindow's maximized buttons do), the frame's stands.
    QObject::connect(&window, &QWidget::windowTitleChanged, m_pLinks.get(),
                     [this] { UpdateFrameTitle(); });
    return TRUE;
}

void CMDIFrameWnd::SetWindowText(const std::string& title)
{
    m_strTitle = title;
    UpdateFrameTitle();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    return FindChild(m_pClient ? m_pClient->activeSubWindow() : nullptr);
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd& child)
{
    child.MDIActivate();
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildren() const
{
    // A copy, so a caller can close children while it walks the list.
    return m_children;
}

void CMDIFrameWnd::MDISetMenu(const CMenu* pMenu, CMDIChildWnd* pOwner)
{
    m_pMenuOwner = pMenu ? pOwner : nullptr;
    ShowMenu(pMenu);
}

BOOL CMDIFrameWnd::OnCommand(UINT nID)
{
    if (m_pActiveChild && m_pActiveChild->OnCommand(nID))
        return TRUE;
    return CFrameWnd::OnCommand(nID);
}

void CMDIFrameWnd::RouteUpdate(CCmdUI& update)
{
    if (m_pActiveChild && m_pActiveChild->OnUpdateCommand(update))
        return;
    CFrameWnd::RouteUpdate(update);
}

BOOL CMDIFrameWnd::OnMenuHelp(UINT nID)
{
    return m_pActiveChild && m_pActiveChild->OnMenuHelp(nID) ? TRUE : FALSE;
}

void CMDIFrameWnd::RunIdleUpdate()
{
    // Walks the live list: OnIdleUpdate must not add or remove children.
    for (CMDIChildWnd* child : m_children)
        child->OnIdleUpdate();
}

CMDIChildWnd* CMDIFrameWnd::FindChild(const QMdiSubWindow* window) const
{
    if (!window)
        return nullptr;
    for (CMDIChildWnd* child : m_children)
        if (child->GetSubWindow() == window)
            return child;
    return nullptr;
}

void CMDIFrameWnd::OnSubWindowActivated(QMdiSubWindow* window)
{
    // The area reports no active child also while the whole frame is inactive; the child that
    // is current there keeps the menu, the commands and its place in the title.
    CMDIChildWnd* active = FindChild(window ? window : m_pClient->currentSubWindow());
    if (active == m_pActiveChild)
        return;
    CMDIChildWnd* previous = m_pActiveChild;
    // Set before the two calls, so that both children's handlers already find the new active child
    // in place.
    m_pActiveChild = active;
    if (previous)
        previous->OnUpdateFrameMenu(FALSE, active, nullptr);
    if (active)
        active->OnUpdateFrameMenu(TRUE, active, nullptr);
    UpdateFrameTitle();
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child)
{
    m_children.push_back(child);
    QMdiSubWindow* window = child->GetSubWindow();
    QObject::connect(window, &QWidget::windowTitleChanged, m_pLinks.get(),
                     [this] { UpdateFrameTitle(); });
    QObject::connect(window, &QMdiSubWindow::windowStateChanged, m_pLinks.get(),
                     [this] { UpdateFrameTitle(); });
}

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    if (child == m_pActiveChild)
        m_pActiveChild = nullptr;
    // The bar may show a menu that this child owns and that dies with it, so the frame's own
    // returns now.
    if (child == m_pMenuOwner)
        MDISetMenu(nullptr, nullptr);
    UpdateFrameTitle();
}

void CMDIFrameWnd::UpdateFrameTitle()
{
    QMainWindow* window = GetMainWindow();
    if (!window)
        return;
    QString title = QString::fromStdString(m_strTitle);
    // The child that is current keeps its name there also while the frame is inactive.
    CMDIChildWnd* child = m_pActiveChild ? m_pActiveChild : MDIGetActive();
    if (child && child->IsMaximized()) {
        const QString name = child->GetSubWindow()->windowTitle();
        // A frame titled Editor with a maximized child a.txt shows Editor - [a.txt]; without a
        // title of its own it shows a.txt alone. Filling both places in one arg call keeps a %2
        // inside the frame's title from being replaced.
        if (!name.isEmpty())
            title = title.isEmpty() ? name : QStringLiteral("%1 - [%2]").arg(title, name);
    }
    // Setting the title emits windowTitleChanged, which calls this method again; the comparison
    // ends that circle.
    if (window->windowTitle() != title)
        window->setWindowTitle(title);
}
