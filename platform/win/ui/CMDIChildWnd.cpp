#include "platform/win/ui/CMDIChildWnd.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDocument.h"
#include "platform/win/ui/CMDIFrameWnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(CMDIFrameWnd& frame, std::unique_ptr<CView> view,
                          const std::string& title)
{
    m_pFrame = &frame;
    m_pView = std::move(view);
    auto window = std::make_unique<QMdiSubWindow>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromStdString(title));
    QMdiSubWindow* pWindow = window.get();
    if (!CreateVisible(std::move(window), title)) {
        m_pView.reset();
        return FALSE;
    }
    QWidget* content = m_pView->CreateWidget(pWindow);
    m_pView->m_pWidget = content;
    pWindow->setWidget(content);
    frame.GetMDIClient()->addSubWindow(pWindow);
    frame.AddChild(this);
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

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        if (m_pFrame)
            m_pFrame->RemoveChild(this);
        QWidget* content = nullptr;
        if (QMdiSubWindow* window = GetSubWindow()) {
            content = window->widget();
            window->setWidget(nullptr);
            if (QMdiArea* area = window->mdiArea())
                area->removeSubWindow(window);
        }
        // The view goes now, its widget with the rest of the window's widgets.
        m_pView.reset();
        if (content)
            content->deleteLater();
    }
    return CWidgetWnd::WindowProc(message, wParam, lParam);
}

void CMDIChildWnd::PostNcDestroy()
{
    delete this;
}
