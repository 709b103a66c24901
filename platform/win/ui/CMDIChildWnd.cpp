/*
 * Wraps a view in a QMdiSubWindow and keeps both in step with the frame's child list. Create
 * builds the window, then the view's widget, then registers with the frame; WM_DESTROY undoes
 * this, starting with the frame, and PostNcDestroy frees the object. In between, commands go on to
 * the view, and activation picks the menu that the frame shows.
 */
#include "platform/win/ui/CMDIChildWnd.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CDocument.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "platform/win/ui/CMenu.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(CMDIFrameWnd& frame, std::unique_ptr<CView> view,
                          const std::string& title)
{
    m_pFrame = &frame;
    m_pView = std::move(view);
    auto window = std::make_unique<QMdiSubWindow>();
    // Closing must not make Qt delete the window on its own; the WM_DESTROY handling takes it
    // apart.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromStdString(title));
    QMdiSubWindow* pWindow = window.get();
    // The content exists before WM_CREATE, so that the subclass can put its bars into it.
    m_pChildWindow = new QMainWindow(pWindow);
    // A main window is a top-level window unless told otherwise.
    m_pChildWindow->setWindowFlags(Qt::Widget);
    m_pChildWindow->setObjectName("ChildFrame");
    pWindow->setWidget(m_pChildWindow);
    if (!CreateVisible(std::move(window), title)) {
        m_pChildWindow = nullptr;
        // Runs ~CView, which can take the document with it if this was its last view.
        m_pView.reset();
        return FALSE;
    }
    QWidget* content = m_pView->CreateWidget(m_pChildWindow);
    m_pView->m_pWidget = content;
    m_pChildWindow->setCentralWidget(content);
    // Known to the frame before the area can report it active.
    frame.AddChild(this);
    frame.GetMDIClient()->addSubWindow(pWindow);
    pWindow->show();
    return TRUE;
}

QMdiSubWindow* CMDIChildWnd::GetSubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(GetWidget());
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pFrame && GetSubWindow())
        m_pFrame->GetMDIClient()->setActiveSubWindow(GetSubWindow());
}

BOOL CMDIChildWnd::IsMaximized() const
{
    return GetSubWindow() && GetSubWindow()->isMaximized() ? TRUE : FALSE;
}

BOOL CMDIChildWnd::IsMinimized() const
{
    return GetSubWindow() && GetSubWindow()->isMinimized() ? TRUE : FALSE;
}

BOOL CMDIChildWnd::OnCommand(UINT nID)
{
    return m_pView ? m_pView->OnCommand(nID) : FALSE;
}

BOOL CMDIChildWnd::OnUpdateCommand(CCmdUI& update)
{
    return m_pView ? m_pView->OnUpdateCommand(update) : FALSE;
}

void CMDIChildWnd::SetPrivateMenu(std::unique_ptr<CMenu> menu)
{
    m_pPrivateMenu = std::move(menu);
}

const CMenu* CMDIChildWnd::GetSharedMenu() const
{
    const CDocument* document = m_pView ? m_pView->GetDocument() : nullptr;
    return document && document->GetDocTemplate() ? document->GetDocTemplate()->GetSharedMenu()
                                                  : nullptr;
}

// A child that loses activation to another sets no menu, since the other child's own call does so
// next. Going from A to B redraws the bar for A, then shows B's menu; going from A to none brings
// back the frame's.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CMDIChildWnd* pActivate, const CMenu* pMenuAlt)
{
    if (!m_pFrame)
        return;
    const CMenu* menu = pMenuAlt;
    if (!menu && bActivate)
        menu = m_pPrivateMenu ? m_pPrivateMenu.get() : GetSharedMenu();
    // A child without a menu of its own shows the frame's.
    if (bActivate)
        m_pFrame->MDISetMenu(menu, this);
    else if (!pActivate)
        m_pFrame->MDISetMenu(nullptr, nullptr);
    else
        m_pFrame->DrawMenuBar();
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // The frame forgets the child first, while the child's menu still exists and before the
        // area can report a change of activation for a window being removed.
        if (m_pFrame)
            m_pFrame->RemoveChild(this);
        QWidget* content = nullptr;
        if (QMdiSubWindow* window = GetSubWindow()) {
            content = window->widget();
            // Detaches the content so that it outlives the subwindow and can be deleted later from
            // the event loop.
            window->setWidget(nullptr);
            if (QMdiArea* area = window->mdiArea())
                area->removeSubWindow(window);
        }
        // The view goes now, its widget with the rest of the window's widgets.
        m_pView.reset();
        m_pChildWindow = nullptr;
        if (content)
            content->deleteLater();
    }
    return CWidgetWnd::WindowProc(message, wParam, lParam);
}

void CMDIChildWnd::PostNcDestroy()
{
    // The object must therefore come from new, and nothing may touch it once its window is
    // destroyed.
    delete this;
}
