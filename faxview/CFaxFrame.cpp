/*
 * Ties the fax document, its pane and its frame into one template, and runs the window around
 * them. A single registry flag decides whether the tool bar gets the annotation tools; the frame
 * handles the command that switches it and passes other commands to its base class. Closing is
 * left to the document, reached through the active view.
 */
#include "faxview/CFaxFrame.h"

#include "faxview/CFaxDocument.h"
#include "faxview/CFaxViewPane.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CDocTemplate.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/CWaitCursor.h"
#include "uisupport/MessageBox.h"

#include <array>

namespace {

constexpr UINT kToolBarId = 59423;

} // namespace

CFaxFrame::CFaxFrame(const CFaxViewApp& app) : CViewerChildFrame(false), m_app(app) {}
CFaxFrame::~CFaxFrame() = default;

std::unique_ptr<CDocTemplate> CFaxFrame::CreateTemplate(const CFaxViewApp& app, WORD nIDResource)
{
    // The factories run after this call has returned, so those that need app hold their own copy
    // instead of the reference.
    return std::make_unique<CDocTemplate>(
        nIDResource, [app] { return std::make_unique<CFaxDocument>(app); },
        [](CDocument&) { return std::make_unique<CFaxViewPane>(); },
        [app] { return std::make_unique<CFaxFrame>(app); });
}

bool CFaxFrame::IsAnnotationOn(const CSettings& settings)
{
    const auto value = settings.GetRegistryLocalBinary("\\FaxAnnotation", "Annotation");
    // An empty value is off too, and later bytes are ignored: 1, 0, 0, 0 is on, while 0, 1, 0, 0
    // is off.
    return value && !value->empty() && (*value)[0] != 0;
}

BOOL CFaxFrame::OnCommand(UINT nID)
{
    if (nID != ID_FAX_ANNOTATION_TOOLS)
        return CViewerChildFrame::OnCommand(nID);
    // The template of an open viewer stays as it was made: the new setting shows in the
    // viewers opened from now on, and the user is told so.
    const std::array<BYTE, 4> value = {BYTE(IsAnnotationOn(m_app.settings) ? 0 : 1), 0, 0, 0};
    // The user is told only when the new value was stored; the command counts as handled either
    // way.
    if (m_app.settings.SetRegistryLocalBinary("\\FaxAnnotation", "Annotation", value))
        MessageBoxId(nullptr, IDS_FAX_ANNOTATION_CHANGED, 0, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

BOOL CFaxFrame::OnUpdateCommand(CCmdUI& update)
{
    if (update.m_nID != ID_FAX_ANNOTATION_TOOLS)
        return CViewerChildFrame::OnUpdateCommand(update);
    update.Enable(TRUE);
    // Read from the settings on each update, so the check mark follows the stored flag even where
    // this window's tool bar was made under the other setting.
    update.SetCheck(IsAnnotationOn(m_app.settings) ? 1 : 0);
    return TRUE;
}

std::vector<UINT> CFaxFrame::ToolBarEntries(bool bAnnotation)
{
    std::vector<UINT> entries = {ID_FAX_PREV_PAGE,  ID_FAX_NEXT_PAGE,  ID_FAX_GOTO_PAGE, 0,
                                 ID_FAX_ZOOM_IN,    ID_FAX_ZOOM_OUT,   ID_FAX_FIT,       0,
                                 ID_FAX_ROTATE_270, ID_FAX_ROTATE_180, ID_FAX_ROTATE_90};
    // The annotation group brings its own leading separator, so the plain bar does not end in one.
    if (bAnnotation)
        entries.insert(entries.end(), {0, ID_FAX_TOOL_SELECT, ID_FAX_TOOL_LINE,
                                       ID_FAX_TOOL_RECTANGLE, ID_FAX_TOOL_ELLIPSE, ID_FAX_TOOL_TEXT,
                                       ID_FAX_TOOL_FREEHAND, ID_FAX_TOOL_BLOCK});
    return entries;
}

CFaxDocument* CFaxFrame::GetFaxDocument() const
{
    // With no active view, or one of another kind, the cast gives null and so does the method;
    // callers must test for it.
    auto* pane = dynamic_cast<CFaxViewPane*>(GetActiveView());
    return pane ? pane->GetFaxDocument() : nullptr;
}

// --- Messages ------------------------------------------------------------------------------

CViewerChildFrame::ToolBarSpec CFaxFrame::GetToolBarSpec() const
{
    return {IDB_FAX_TOOLBAR, ToolBarEntries(IsAnnotationOn(m_app.settings)), kToolBarId};
}

BOOL CFaxFrame::QueryClose()
{
    CFaxDocument* document = GetFaxDocument();
    // Without a fax document there is nothing to ask about and the window may close. Otherwise the
    // document's answer decides, and FALSE keeps the window open.
    if (!document)
        return TRUE;
    CWaitCursor wait;
    return document->QuerySave();
}
