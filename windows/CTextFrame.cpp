/*
 * Ties the text document, its frame and its editor pane together in one template and supplies the
 * frame's tool bar. A request to close is handed to the active pane, whose answer decides.
 */
#include "windows/CTextFrame.h"

#include "platform/win/ui/CDocTemplate.h"
#include "resources/module/WindowsIds.h"
#include "windows/CTextDocument.h"
#include "windows/CWordPadPane.h"

CTextFrame::CTextFrame() : CViewerChildFrame(true) {}
CTextFrame::~CTextFrame() = default;

std::unique_ptr<CDocTemplate> CTextFrame::CreateTemplate(WORD nIDResource,
                                                         const CResourceModuleStack& resources)
{
    // The factories keep a reference to the resource modules and use it whenever a text is opened
    // later, so the modules must outlive the template.
    return std::make_unique<CDocTemplate>(
        nIDResource, [&resources] { return std::make_unique<CTextDocument>(resources); },
        [&resources](CDocument&) { return std::make_unique<CWordPadPane>(resources); },
        [] { return std::make_unique<CTextFrame>(); });
}

const std::vector<UINT>& CTextFrame::ToolBarEntries()
{
    static const std::vector<UINT> entries = {
        ID_EDIT_UNDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_TEXT_EXPORT, ID_EDIT_PASTE, ID_TEXT_IMPORT,
        ID_EDIT_CLEAR};
    return entries;
}

CWordPadPane* CTextFrame::GetPane() const
{
    // Gives null when there is no active view or it is of another type, so callers have to test
    // the result.
    return dynamic_cast<CWordPadPane*>(GetActiveView());
}

CViewerChildFrame::ToolBarSpec CTextFrame::GetToolBarSpec() const
{
    return {IDB_TEXT_TOOLBAR, ToolBarEntries(), IDC_TEXT_TOOLBAR};
}

BOOL CTextFrame::QueryClose()
{
    CWordPadPane* pane = GetPane();
    // A frame without a pane may close at once; otherwise the pane can refuse.
    return !pane || pane->QueryClose() ? TRUE : FALSE;
}
