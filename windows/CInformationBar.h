// CInformationBar: the header bar of the message viewer (template 142): sender, recipients,
// copies, the subject the user may edit, and the tree of the message's parts (1081). It is the
// viewer's dialog bar (59422), at the top of the viewer. Its buttons and keys
// are the viewer's commands, and the subject edit losing the focus tells the viewer, which
// writes a changed subject back into the message. The viewer (CViewerFrame) owns it.
#pragma once

#include "platform/win/ui/CDialogBar.h"
#include "platform/win/ui/CTreeCtrl.h"

#include <functional>
#include <memory>

class CFrameWnd;
class QObject;

class CInformationBar : public CDialogBar
{
public:
    CInformationBar();
    ~CInformationBar() override;

    // Creates the bar at the top of the frame; FALSE when the template cannot be loaded.
    BOOL CreateInfoBar(CFrameWnd& frame, std::function<void()> onSubjectDone);
    CTreeCtrl& GetTree() { return m_tree; }

private:
    CTreeCtrl m_tree;
    std::unique_ptr<QObject> m_pFocusFilter;
};
