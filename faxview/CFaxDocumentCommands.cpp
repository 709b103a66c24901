// The fax document's commands: paging, go to page, rotating, zooming, deleting a page and the
// annotation tools, with their enabling.
#include "faxview/CFaxDocument.h"
#include "faxview/CFaxView.h"
#include "faxview/CGotoPageDlg.h"
#include "platform/imaging/CFaxImage.h"
#include "resources/module/FaxViewIds.h"

#include <algorithm>

namespace {

constexpr double kZoomStep = 10.0;
constexpr double kMaxZoom = 200.0;
constexpr double kMinZoom = 10.0;

} // namespace

// Each id the switch knows returns TRUE, even when its handler finds no page and does nothing;
// FALSE means only that the id is not one of the document's. The enabling in OnUpdateCommand is
// not consulted here, so the handlers that need a page or markup page test for it themselves.
BOOL CFaxDocument::OnCommand(UINT nId)
{
    switch (nId) {
    case ID_FAX_PREV_PAGE:
        OnPrevNextPage(-1);
        return TRUE;
    case ID_FAX_NEXT_PAGE:
        OnPrevNextPage(1);
        return TRUE;
    case ID_FAX_GOTO_PAGE:
        OnGoToPage();
        return TRUE;
    case ID_FAX_DELETE_PAGE:
        OnDeletePage();
        return TRUE;
    case ID_FAX_ROTATE_90:
        // The angle is a turn added to the page's present rotation, not a rotation to set.
        OnRotate(90);
        return TRUE;
    case ID_FAX_ROTATE_180:
        OnRotate(180);
        return TRUE;
    case ID_FAX_ROTATE_270:
        OnRotate(270);
        return TRUE;
    case ID_FAX_ZOOM_IN:
        OnZoom(kZoomStep);
        return TRUE;
    case ID_FAX_ZOOM_OUT:
        OnZoom(-kZoomStep);
        return TRUE;
    case ID_FAX_FIT:
        OnFitToWindow();
        return TRUE;
    case ID_FAX_TOOL_SELECT:
        OnTool(ToolSelect);
        return TRUE;
    case ID_FAX_TOOL_LINE:
        OnTool(ToolLine);
        return TRUE;
    case ID_FAX_TOOL_RECTANGLE:
        OnTool(ToolRectangle);
        return TRUE;
    case ID_FAX_TOOL_ELLIPSE:
        OnTool(ToolEllipse);
        return TRUE;
    case ID_FAX_TOOL_FREEHAND:
        OnTool(ToolFreehand);
        return TRUE;
    case ID_FAX_TOOL_BLOCK:
        OnTool(ToolBlock);
        return TRUE;
    case ID_FAX_TOOL_TEXT:
        // The text tool leaves a text being typed as it is.
        m_nTool = ToolText;
        return TRUE;
    case ID_FAX_APPLY:
        OnApply();
        return TRUE;
    case ID_FAX_SAVE_AS:
        OnSaveAs();
        return TRUE;
    default:
        return FALSE;
    }
}

// Ids without a case, and the tool ids, keep the default of enabled. While a text is being typed,
// the commands that would change the page or its scale are disabled.
CFaxDocument::CommandState CFaxDocument::OnUpdateCommand(UINT nId) const
{
    const bool page = m_pCurrentPage != nullptr;
    const bool typing = m_nEditMode == kTypingMode;
    // Display positions count from 1. With three pages shown, position 1 enables only the
    // next-page command, position 3 only the previous one and position 2 both.
    const int position = m_pCurrentMarkup ? m_pCurrentMarkup->m_nPosition : 0;
    CommandState state;
    switch (nId) {
    case ID_FAX_EXPORT_PAGE:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
        state.bEnabled = page;
        break;
    case ID_FAX_PREV_PAGE:
        state.bEnabled = page && position >= 2 && !typing;
        break;
    case ID_FAX_NEXT_PAGE:
        state.bEnabled = page && position < m_nVisiblePages && !typing;
        break;
    case ID_FAX_GOTO_PAGE:
    case ID_FAX_DELETE_PAGE:
        // Two pages must be showing, so that deleting one still leaves a page to show and to save;
        // WritePages fails on an empty list.
        state.bEnabled = page && m_nVisiblePages >= 2 && !typing;
        break;
    case ID_FAX_ZOOM_IN:
        state.bEnabled = page && m_pCurrentPage->m_dZoom < kMaxZoom && !typing;
        break;
    case ID_FAX_ZOOM_OUT:
        state.bEnabled = page && m_pCurrentPage->m_dZoom > kMinZoom && !typing;
        break;
    case ID_FAX_FIT:
    case ID_FAX_ROTATE_90:
    case ID_FAX_ROTATE_180:
    case ID_FAX_ROTATE_270:
        state.bEnabled = page && !typing;
        break;
    case ID_FAX_TOOL_SELECT:
        // A text can be in typing mode while m_nTool is ToolSelect. The text tool is then the one
        // shown as checked, so this one must give way.
        state.bChecked = m_nTool == ToolSelect && !typing;
        break;
    case ID_FAX_TOOL_LINE:
        state.bChecked = m_nTool == ToolLine;
        break;
    case ID_FAX_TOOL_RECTANGLE:
        state.bChecked = m_nTool == ToolRectangle;
        break;
    case ID_FAX_TOOL_ELLIPSE:
        state.bChecked = m_nTool == ToolEllipse;
        break;
    case ID_FAX_TOOL_FREEHAND:
        state.bChecked = m_nTool == ToolFreehand;
        break;
    case ID_FAX_TOOL_BLOCK:
        state.bChecked = m_nTool == ToolBlock;
        break;
    case ID_FAX_TOOL_TEXT:
        state.bChecked = m_nTool == ToolText || typing;
        break;
    case ID_FAX_APPLY:
        state.bEnabled = HasChanges();
        break;
    default:
        break;
    }
    return state;
}

// The annotations of deleted pages count as well, since the search covers the whole list. A
// rotation alone is no change: OnRotate leaves m_bChanged as it is, because saving turns the pages
// back.
bool CFaxDocument::HasChanges() const
{
    if (m_bChanged)
        return true;
    return std::any_of(m_MarkupPages.begin(), m_MarkupPages.end(),
                       [](const auto& markup) { return markup->HasObjects(); });
}

void CFaxDocument::OnPrevNextPage(int nDelta)
{
    if (m_pCurrentMarkup == nullptr)
        return;
    // The step is taken in display positions, which passes over deleted pages. With file page 2 of
    // three deleted, the positions are 1, 0, 2, so next from page 1 looks for position 2 and goes
    // to file page 3.
    if (CMarkupPage* target = FindPosition(m_pCurrentMarkup->m_nPosition + nDelta))
        GoToPage(target->m_nPage);
}

void CFaxDocument::OnGoToPage()
{
    if (m_pCurrentMarkup == nullptr)
        return;
    // The dialog works in display positions, so its answer must go through FindPosition to get the
    // file page that GoToPage expects.
    CGotoPageDlg dialog(m_app.resources, m_pCurrentMarkup->m_nPosition, m_nVisiblePages);
    if (dialog.DoModal() != IDOK || dialog.m_nPage == m_pCurrentMarkup->m_nPosition)
        return;
    if (CMarkupPage* target = FindPosition(dialog.m_nPage))
        GoToPage(target->m_nPage);
}

// Deletion only marks the page: its markup entry stays in the list with position 0 and the file is
// untouched until a save leaves the page out.
void CFaxDocument::OnDeletePage()
{
    if (m_pCurrentMarkup == nullptr || m_nVisiblePages < 2)
        return;
    CMarkupPage* deleted = m_pCurrentMarkup;
    // This must be worked out before the count drops and the position is cleared, as both are
    // compared here.
    const bool wasLast = deleted->m_nPosition == m_nVisiblePages;
    --m_nVisiblePages;
    deleted->m_nPosition = 0;
    CMarkupPage* show = nullptr;
    // Closes the gap in the positions and picks the page to show, relying on the list being in
    // file page order. Deleting position 2 of four gives 1, 0, 2, 3 and shows file page 3, which
    // takes over the position; deleting position 4 gives 1, 2, 3, 0 and shows page 1. Pages
    // deleted earlier are skipped, or their 0 would become -1.
    for (const auto& markup : m_MarkupPages) {
        if (markup->m_nPosition == 0)
            continue;
        if (wasLast) {
            if (show == nullptr)
                show = markup.get();
        } else if (markup->m_nPage > deleted->m_nPage) {
            --markup->m_nPosition;
            if (show == nullptr)
                show = markup.get();
        }
    }
    m_bChanged = true;
    GoToPage(show != nullptr ? show->m_nPage : 1);
}

void CFaxDocument::OnRotate(int nAngle)
{
    if (m_pCurrentPage == nullptr || m_pCurrentMarkup == nullptr)
        return;
    InvalidateScaled();
    // The sum is kept below 360: a page at 270 turned by 180 gives 450, stored as 90. The image
    // below is turned by the new angle alone, since it already carries the earlier turns.
    m_pCurrentMarkup->m_nRotation = (m_pCurrentMarkup->m_nRotation + nAngle) % 360;
    m_pCurrentPage->m_image = kx::CFaxImage::Rotate(m_pCurrentPage->m_image, nAngle);
    UpdateAllViews(nullptr, HintRotate);
}

void CFaxDocument::OnZoom(double dDelta)
{
    if (m_pCurrentPage == nullptr)
        return;
    const double zoom = m_pCurrentPage->m_dZoom;
    // Each limit stops only the step that leads beyond it: at 200 zooming in does nothing, while
    // zooming out still goes to 190.
    if ((dDelta > 0 && zoom >= kMaxZoom) || (dDelta < 0 && zoom <= kMinZoom))
        return;
    InvalidateScaled();
    m_pCurrentPage->m_dZoom = zoom + dDelta;
    UpdateAllViews(nullptr, HintZoom);
}

void CFaxDocument::OnFitToWindow()
{
    if (m_pCurrentPage == nullptr)
        return;
    InvalidateScaled();
    // Only the flag is set here; m_dZoom is left alone, and the views are told through the same
    // hint as for a zoom step.
    m_pCurrentPage->m_bFit = true;
    UpdateAllViews(nullptr, HintZoom);
}

void CFaxDocument::OnTool(int nTool)
{
    // The typed text is finished while the old tool is still set.
    EndTyping();
    m_nTool = nTool;
}

// Ends a text edit in the first view, the one that edits. When none is open EndTextEdit returns
// false and nothing changes, so callers need not check first. Apply, Save As and the close
// question call it before they look at or write the annotations.
void CFaxDocument::EndTyping()
{
    CFaxView* view = GetFirstFaxView();
    if (view != nullptr && view->EndTextEdit()) {
        CMarkupObject* text = GetCurrentObject();
        m_nEditMode = 0;
        if (text != nullptr)
            view->InvalidateObject(text);
    }
}
