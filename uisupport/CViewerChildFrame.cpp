/*
 * Gives a viewer part window its tool bar and private menu while WM_CREATE is handled, then routes
 * its commands and help requests. A button's command goes to this window first and reaches the MDI
 * frame only when OnCommand declines it. Help on a menu command is repackaged as WM_HELP, so it
 * meets F1 in the window in WindowProc, and ShowViewerHelp picks the topic for both.
 */
#include "uisupport/CViewerChildFrame.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "platform/win/ui/CMenu.h"
#include "uisupport/CContextHelp.h"

#include <QMainWindow>
#include <QToolBar>

namespace {

// The help of the viewer's commands (command id, help context id), ended by a zero pair.
constexpr DWORD kViewerHelpIds[] = {45205, 284,   45008, 285,   45202, 286,   45203, 287,   45204,
                                    288,   45207, 289,   45208, 291,   45206, 290,   59392, 293,
                                    59393, 294,   57666, 295,   57667, 296,   0,     0};
// The topic of the viewer window itself.
constexpr DWORD kViewerHelpContext = 98;

} // namespace

void ShowViewerHelp(const HELPINFO& info, bool bWindowTopic)
{
    // Command 57666, for example, is paired with topic 295 in the table. A window request without
    // bWindowTopic shows nothing.
    if (info.iContextType == HELPINFO_MENUITEM)
        CContextHelp::ShowContext(
            CContextHelp::LookUp(static_cast<WORD>(info.iCtrlId), kViewerHelpIds));
    else if (info.iContextType == HELPINFO_WINDOW && bWindowTopic)
        CContextHelp::ShowContext(kViewerHelpContext);
}

void CViewerChildFrame::UpdateToolTips()
{
    m_wndToolBar.SetToolTips(kxhelpAreToolTipsEnabled());
}

int CViewerChildFrame::CreateBars(const ToolBarSpec& spec)
{
    QMainWindow* window = GetChildWindow();
    // The buttons act on this window's part, whichever window the viewer has active.
    if (!window || !m_wndToolBar.Create(*window, spec.nIDBitmap, spec.entries, [this](UINT nID) {
            if (!OnCommand(nID) && GetMDIFrame())
                GetMDIFrame()->OnCommand(nID);
        }))
        return -1;
    m_wndToolBar.GetWidget()->setObjectName(QString::number(spec.nBarId));
    // Applies the user's setting to the new bar at once; a later change of the setting needs
    // another call.
    UpdateToolTips();
    // Without a viewer menu to copy the window shows its template's menu.
    if (const CMenu* shared = GetSharedMenu(); shared && GetMDIFrame())
        SetPrivateMenu(ComposeChildFrameMenu(GetMDIFrame()->GetMenu(), *shared));
    return 0;
}

LRESULT CViewerChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (CMDIChildWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return CreateBars(GetToolBarSpec());
    case WM_CLOSE:
        // Returning here keeps WM_CLOSE from the base class, so the window stays open.
        if (!QueryClose())
            return 0;
        break;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            ShowViewerHelp(*info, m_bWindowHelp);
        return 0;
    default:
        break;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

BOOL CViewerChildFrame::OnMenuHelp(UINT nID)
{
    HELPINFO info;
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = static_cast<int>(nID);
    // The request may live on the stack because SendMessage returns only after WindowProc has
    // handled it.
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

void CViewerChildFrame::OnIdleUpdate()
{
    m_wndToolBar.Update([this](CCmdUI& update) {
        // A button whose command OnUpdateCommand does not answer is greyed.
        if (!OnUpdateCommand(update))
            update.Enable(FALSE);
    });
}
