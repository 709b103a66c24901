// CDialogBar: a control bar made from a dialog template: the template's controls in a strip
// along the top of a frame, at the template's size (the strip grows with the frame's width,
// never below the template's). The bar carries its id as its name, so the frame finds it and
// shows and hides it; it has no caption and does not float. Commands of its
// controls are the frame's: they go to it as WM_COMMAND, as a menu's would.
//
// The frame owns the bar's window through its dock; the bar object must live as long as the
// frame does.
#pragma once

#include "platform/win/ui/CDialog.h"

class CFrameWnd;
class QDockWidget;

class CDialogBar : public CDialog
{
public:
    explicit CDialogBar(WORD templateId);
    ~CDialogBar() override;

    // Creates the bar from its template at the top of the frame; FALSE when the template cannot
    // be read.
    BOOL CreateBar(CFrameWnd& frame, UINT nIDBar);
    QDockWidget* GetDock() const { return m_pDock; }
    CFrameWnd* GetFrame() const { return m_pFrame; }

protected:
    // Every command of the bar's controls is the frame's.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CFrameWnd* m_pFrame = nullptr;
    QDockWidget* m_pDock = nullptr;
};
