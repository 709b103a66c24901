// CFaxFrame: the child window in which a fax part is shown inside the message viewer: the fax
// view (CFaxViewPane over CFaxView) under the fax tool bar, with a private menu made of the
// viewer's menu and the pop-ups of the fax template's menu, shown while the child is active.
// Closing asks the fax document about unsaved annotations and page changes; F1 on a menu
// command shows that command's help, F1 in the window nothing.
//
// The tool bar has the paging, zoom and rotation buttons, and the annotation tools only when
// the local registry value "Annotation" under "\FaxAnnotation" has a non-zero first byte; the
// viewer then gives its fax template the menu with the annotation commands (13), else the plain
// one (5). The user switches the flag with Fax > Annotation Tools; viewers opened afterwards
// follow it. The viewer's frame makes the template (CreateTemplate) and tells every fax child when
// the tool-tip setting changes (UpdateToolTips).
#pragma once

#include "faxview/CFaxViewApp.h"
#include "uisupport/CViewerChildFrame.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CFaxDocument;

class CFaxFrame : public CViewerChildFrame
{
public:
    explicit CFaxFrame(const CFaxViewApp& app);
    ~CFaxFrame() override;

    // The fax document template: CFaxDocument in a CFaxFrame with a CFaxViewPane, each made with
    // the application's settings and texts.
    static std::unique_ptr<CDocTemplate> CreateTemplate(const CFaxViewApp& app, WORD nIDResource);
    // The annotation flag: the first byte of "\FaxAnnotation" "Annotation"; missing is off.
    static bool IsAnnotationOn(const CSettings& settings);
    // The tool bar's entries, 0 for a separator.
    static std::vector<UINT> ToolBarEntries(bool bAnnotation);

    CFaxDocument* GetFaxDocument() const;

    // The window's own command: Fax > Annotation Tools switches the annotation flag (checked
    // while it is on); every other command goes to the view.
    BOOL OnCommand(UINT nID) override;
    BOOL OnUpdateCommand(CCmdUI& update) override;

protected:
    ToolBarSpec GetToolBarSpec() const override;
    BOOL QueryClose() override;

private:
    CFaxViewApp m_app;
};
