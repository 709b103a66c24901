#include "faxview/CFaxFrame.h"

#include "faxview/CFaxDocument.h"
#include "faxview/CFaxViewPane.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/CWaitCursor.h"
#include "uisupport/ViewerHelpIds.h"

#include <QToolBar>

namespace {

constexpr UINT kToolBarId = 59423;

} // namespace

CFaxFrame::CFaxFrame() = default;
CFaxFrame::~CFaxFrame() = default;

std::unique_ptr<CDocTemplate> CFaxFrame::CreateTemplate(WORD nIDResource)
{
    return std::make_unique<CDocTemplate>(
        nIDResource, [] { return std::make_unique<CFaxDocument>(); },
        [](CDocument&) { return std::make_unique<CFaxViewPane>(); },
        [] { return std::make_unique<CFaxFrame>(); });
}

bool CFaxFrame::IsAnnotationOn()
{
    const auto value = kxhelpGetRegistryLocalBinary("\\FaxAnnotation", "Annotation");
    return value && !value->empty() && (*value)[0] != 0;
}

std::vector<UINT> CFaxFrame::ToolBarEntries(bool bAnnotation)
{
    std::vector<UINT> entries = {ID_FAX_PREV_PAGE,  ID_FAX_NEXT_PAGE,  ID_FAX_GOTO_PAGE, 0,
                                 ID_FAX_ZOOM_IN,    ID_FAX_ZOOM_OUT,   ID_FAX_FIT,       0,
                                 ID_FAX_ROTATE_270, ID_FAX_ROTATE_180, ID_FAX_ROTATE_90};
    if (bAnnotation)
        entries.insert(entries.end(), {0, ID_FAX_TOOL_SELECT, ID_FAX_TOOL_LINE,
                                       ID_FAX_TOOL_RECTANGLE, ID_FAX_TOOL_ELLIPSE, ID_FAX_TOOL_TEXT,
                                       ID_FAX_TOOL_FREEHAND, ID_FAX_TOOL_BLOCK});
    return entries;
}

CFaxDocument* CFaxFrame::GetFaxDocument() const
{
    auto* pane = dynamic_cast<CFaxViewPane*>(GetActiveView());
    return pane ? pane->GetFaxDocument() : nullptr;
}

void CFaxFrame::UpdateToolTips()
{
    m_wndToolBar.SetToolTips(kxhelpAreToolTipsEnabled());
}

// --- Messages ------------------------------------------------------------------------------

LRESULT CFaxFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (CMDIChildWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreate();
    case WM_CLOSE:
        if (!OnClose())
            return 0;
        break;
    case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        // Only a menu command's help is answered here; the view has none of its own.
        if (info && info->iContextType == HELPINFO_MENUITEM)
            CContextHelp::ShowContext(
                CContextHelp::LookUp(static_cast<WORD>(info->iCtrlId), kViewerHelpIds));
        return 0;
    }
    default:
        break;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

int CFaxFrame::OnCreate()
{
    QMainWindow* window = GetChildWindow();
    if (!window || !m_wndToolBar.Create(*window, IDB_FAX_TOOLBAR, ToolBarEntries(IsAnnotationOn()),
                                        [this](UINT nID) { OnToolBarCommand(nID); }))
        return -1;
    m_wndToolBar.GetWidget()->setObjectName(QString::number(kToolBarId));
    UpdateToolTips();
    // The private menu: the viewer's menu with the fax pop-ups after its first item. Without a
    // viewer menu to copy the child shows its template's menu.
    if (const CMenu* shared = GetSharedMenu(); shared && GetMDIFrame())
        SetPrivateMenu(ComposeChildFrameMenu(GetMDIFrame()->GetMenu(), *shared));
    return 0;
}

BOOL CFaxFrame::OnClose()
{
    CFaxDocument* document = GetFaxDocument();
    if (!document)
        return TRUE;
    CWaitCursor wait;
    return document->QuerySave();
}

BOOL CFaxFrame::OnMenuHelp(UINT nID)
{
    HELPINFO info;
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = static_cast<int>(nID);
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

void CFaxFrame::OnToolBarCommand(UINT nID)
{
    // The buttons act on this child's fax, whichever child the frame has active.
    if (!OnCommand(nID) && GetMDIFrame())
        GetMDIFrame()->OnCommand(nID);
}

void CFaxFrame::OnIdleUpdate()
{
    m_wndToolBar.Update([this](CCmdUI& update) {
        if (!OnUpdateCommand(update))
            update.Enable(FALSE);
    });
}
