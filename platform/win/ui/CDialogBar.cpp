/*
 * Builds a dialog from its template, wraps its widget in a dock without a caption at the top of
 * the frame, and sends the commands of its controls on to that frame instead of handling OK and
 * Cancel itself.
 */
#include "platform/win/ui/CDialogBar.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CFrameWnd.h"

#include <QDockWidget>
#include <QMainWindow>

CDialogBar::CDialogBar(WORD templateId) : CDialog(templateId) {}

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::CreateBar(CFrameWnd& frame, UINT nIDBar)
{
    QMainWindow* window = frame.GetMainWindow();
    if (!window)
        return FALSE;
    // Set before Create, because controls filled during WM_INITDIALOG can already send commands
    // for the frame.
    m_pFrame = &frame;
    if (!Create(&frame))
        return FALSE;
    m_pDock = new QDockWidget(window);
    m_pDock->setObjectName(QString::number(nIDBar));
    // No caption and no floating: the bar is a strip of the frame, not a window of its own.
    m_pDock->setTitleBarWidget(new QWidget(m_pDock));
    m_pDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pDock->setAllowedAreas(Qt::TopDockWidgetArea);
    QWidget* bar = GetWidget();
    bar->setMinimumWidth(bar->width());
    bar->setFixedHeight(bar->height());
    m_pDock->setWidget(bar);
    window->addDockWidget(Qt::TopDockWidgetArea, m_pDock);
    bar->show();
    return TRUE;
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_pFrame)
        m_pFrame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}
