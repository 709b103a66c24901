/*
 * Binds a fax view widget to a child window and its document. CreateWidget must run before
 * OnInitialUpdate, which uses the widget unchecked. Commands and their updates pass through the
 * same test: a widget, a document and an id from kFaxCommands, otherwise FALSE. The viewer's frame
 * is looked up afresh through the parent window on each use, and may be absent.
 */
#include "faxview/CFaxViewPane.h"

#include "faxview/CFaxDocument.h"
#include "faxview/CFaxDocumentHost.h"
#include "faxview/CFaxView.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "resources/module/FaxViewIds.h"

#include <QMdiSubWindow>
#include <algorithm>
#include <array>

namespace {

// The commands of the fax document and view; every other id is the viewer's.
constexpr std::array<UINT, 26> kFaxCommands = {
    ID_FAX_ROTATE_90, ID_FAX_ROTATE_180,     ID_FAX_ROTATE_270,     ID_FAX_PREV_PAGE,
    ID_FAX_NEXT_PAGE, ID_FAX_GOTO_PAGE,      ID_FAX_ZOOM_IN,        ID_FAX_ZOOM_OUT,
    ID_FAX_FIT,       ID_FAX_TOOL_LINE,      ID_FAX_TOOL_RECTANGLE, ID_FAX_TOOL_ELLIPSE,
    ID_FAX_TOOL_TEXT, ID_FAX_TOOL_FREEHAND,  ID_FAX_TOOL_BLOCK,     ID_FAX_FONT,
    ID_FAX_TO_FRONT,  ID_FAX_TO_BACK,        ID_FAX_TOOL_SELECT,    ID_FAX_DELETE_OBJECT,
    ID_FAX_APPLY,     ID_FAX_SAVE_AS,        ID_FAX_DELETE_PAGE,    ID_FAX_EXPORT_PAGE,
    ID_FILE_PRINT,    ID_FILE_PRINT_PREVIEW,
};

// A tool must stand in kFaxCommands too, because OnUpdateCommand tests that list first. The
// element count is part of the type, so it changes with the list.
constexpr std::array<UINT, 7> kToolCommands = {
    ID_FAX_TOOL_SELECT, ID_FAX_TOOL_LINE,     ID_FAX_TOOL_RECTANGLE, ID_FAX_TOOL_ELLIPSE,
    ID_FAX_TOOL_TEXT,   ID_FAX_TOOL_FREEHAND, ID_FAX_TOOL_BLOCK,
};

template <std::size_t N> bool contains(const std::array<UINT, N>& ids, UINT nID)
{
    return std::find(ids.begin(), ids.end(), nID) != ids.end();
}

} // namespace

CFaxViewPane::~CFaxViewPane()
{
    if (CFaxDocumentHost* host = Host())
        host->OnFaxClosed(GetDocument());
}

CFaxDocument* CFaxViewPane::GetFaxDocument() const
{
    return static_cast<CFaxDocument*>(GetDocument());
}

CFaxDocumentHost* CFaxViewPane::Host() const
{
    // Null without a child window, or when its MDI frame does not implement CFaxDocumentHost.
    CMDIChildWnd* child = GetParentFrame();
    return child ? dynamic_cast<CFaxDocumentHost*>(child->GetMDIFrame()) : nullptr;
}

QWidget* CFaxViewPane::CreateWidget(QWidget* parent)
{
    m_pView = new CFaxView(GetFaxDocument(), parent);
    // A fax whose first page cannot be shown closes its window again, once it stands.
    m_pView->SetCloseRequest([child = GetParentFrame()] {
        if (child)
            child->PostMessage(WM_CLOSE);
    });
    return m_pView;
}

void CFaxViewPane::OnInitialUpdate()
{
    // The document knows its host and the window is already maximized before the view's own first
    // update runs.
    GetFaxDocument()->SetHost(Host());
    if (CMDIChildWnd* child = GetParentFrame(); child && child->GetSubWindow())
        child->GetSubWindow()->showMaximized();
    m_pView->OnInitialUpdate();
    m_pView->setFocus();
}

BOOL CFaxViewPane::OnCommand(UINT nID)
{
    if (!m_pView || !m_pView->GetDocument() || !contains(kFaxCommands, nID))
        return FALSE;
    m_pView->OnCommand(nID);
    return TRUE;
}

BOOL CFaxViewPane::OnUpdateCommand(CCmdUI& update)
{
    if (!m_pView || !m_pView->GetDocument() || !contains(kFaxCommands, update.m_nID))
        return FALSE;
    const CFaxDocument::CommandState state = m_pView->OnUpdateCommand(update.m_nID);
    update.Enable(state.bEnabled ? TRUE : FALSE);
    // Only the tools carry a check mark; for the other commands bChecked is ignored.
    if (contains(kToolCommands, update.m_nID))
        update.SetCheck(state.bChecked ? 1 : 0);
    return TRUE;
}
