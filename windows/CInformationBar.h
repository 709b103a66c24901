// CInformationBar: the header bar of the message viewer (template 142): sender, recipients,
// copies, the subject the user may edit, and the tree of the message's parts (1081). It lives in
// a bar at the top of the viewer, which may be docked at the bottom too. Its buttons and keys
// are the viewer's commands, and the subject edit losing the focus tells the viewer, which
// writes a changed subject back into the message. The viewer (CViewerFrame) owns it.
#pragma once

#include "platform/win/ui/CDialog.h"
#include "platform/win/ui/CTreeCtrl.h"

#include <functional>
#include <memory>

class CFrameWnd;
class QDockWidget;
class QObject;

class CInformationBar : public CDialog
{
public:
    CInformationBar();
    ~CInformationBar() override;

    // Creates the bar in the frame's top dock area; FALSE when the template cannot be loaded.
    BOOL CreateBar(CFrameWnd& frame, std::function<void()> onSubjectDone);
    QDockWidget* GetDock() const { return m_pDock; }
    CTreeCtrl& GetTree() { return m_tree; }

protected:
    // Every command of the bar's controls is the frame's.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CFrameWnd* m_pFrame = nullptr;
    QDockWidget* m_pDock = nullptr;
    CTreeCtrl m_tree;
    std::unique_ptr<QObject> m_pFocusFilter;
};
