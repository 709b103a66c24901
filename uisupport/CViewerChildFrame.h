// CViewerChildFrame: what the part windows of the message viewer (the fax and the text windows)
// share: a tool bar of their own at the top of the window, whose buttons act on this window's
// part first, with tips that follow the user's setting; a private menu made of the viewer's
// menu and the pop-ups of the part template's menu, shown while the window is active; and help:
// F1 on a menu command shows that command's topic, F1 in the window the viewer's topic when the
// part window answers window help. ShowViewerHelp is the one help answer of the viewer and its
// part windows.
#pragma once

#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CToolBar.h"

#include <vector>

struct HELPINFO;

// Answers a help request in the viewer: a menu command's topic from the viewer's table, the
// viewer's own topic for a window when bWindowTopic.
void ShowViewerHelp(const HELPINFO& info, bool bWindowTopic);

class CViewerChildFrame : public CMDIChildWnd
{
public:
    CToolBar& GetToolBar() { return m_wndToolBar; }
    void UpdateToolTips();

    BOOL OnMenuHelp(UINT nID) override;
    void OnIdleUpdate() override;

protected:
    // bWindowHelp: F1 in the window shows the viewer's topic.
    explicit CViewerChildFrame(bool bWindowHelp) : m_bWindowHelp(bWindowHelp) {}

    // The tool bar the window makes when it is created.
    struct ToolBarSpec
    {
        WORD nIDBitmap;
        std::vector<UINT> entries; // command ids, 0 for a separator
        UINT nBarId;               // the name of the bar's widget
    };
    virtual ToolBarSpec GetToolBarSpec() const = 0;
    // Asked when the user closes the window; FALSE keeps it open.
    virtual BOOL QueryClose() { return TRUE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // In WM_CREATE, after the base: the tool bar and the private menu; -1 when the tool bar
    // cannot be made.
    int CreateBars(const ToolBarSpec& spec);

    CToolBar m_wndToolBar;
    bool m_bWindowHelp;
};
