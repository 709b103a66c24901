#include "windows/CTextFrame.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDocTemplate.h"
#include "resources/module/WindowsIds.h"
#include "windows/CTextDocument.h"
#include "windows/CWordPadPane.h"

CTextFrame::CTextFrame() : CViewerChildFrame(true) {}
CTextFrame::~CTextFrame() = default;

std::unique_ptr<CDocTemplate> CTextFrame::CreateTemplate(WORD nIDResource)
{
    return std::make_unique<CDocTemplate>(
        nIDResource, [] { return std::make_unique<CTextDocument>(); },
        [](CDocument&) { return std::make_unique<CWordPadPane>(); },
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
    return dynamic_cast<CWordPadPane*>(GetActiveView());
}

LRESULT CTextFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (CViewerChildFrame::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return CreateBars(IDB_TEXT_TOOLBAR, ToolBarEntries(), IDC_TEXT_TOOLBAR);
    case WM_CLOSE:
        // A text that cannot be saved keeps its window, and the user the typed text.
        if (CWordPadPane* pane = GetPane(); pane && !pane->QueryClose())
            return 0;
        break;
    default:
        break;
    }
    return CViewerChildFrame::WindowProc(message, wParam, lParam);
}
