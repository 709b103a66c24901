// CTextFrame: the child window in which a message's text part is edited inside the message
// viewer: the editor (CWordPadPane) under its editing tool bar, with a private menu made of the
// viewer's menu and the pop-ups of the text template's menu, shown while the child is active.
// Closing saves a modified text and stays open when that fails. F1 shows the viewer's help,
// on a menu command that command's. The viewer's frame makes the template (CreateTemplate) and
// tells every text child when the tool-tip setting changes (UpdateToolTips).
#pragma once

#include "uisupport/CViewerChildFrame.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CResourceModuleStack;
class CWordPadPane;

class CTextFrame : public CViewerChildFrame
{
public:
    CTextFrame();
    ~CTextFrame() override;

    // The text document template: CTextDocument in a CTextFrame with a CWordPadPane, their texts
    // from the resource modules.
    static std::unique_ptr<CDocTemplate> CreateTemplate(WORD nIDResource,
                                                        const CResourceModuleStack& resources);
    // The tool bar's entries, 0 for a separator.
    static const std::vector<UINT>& ToolBarEntries();

    CWordPadPane* GetPane() const;

protected:
    ToolBarSpec GetToolBarSpec() const override;
    // A text that cannot be saved keeps its window, and the user the typed text.
    BOOL QueryClose() override;
};
