// CTreeCtrlView: a pane that hosts one tree control (id 1), two pixels in from its left edge,
// and hands every notification of its tree to the frame's handler. It draws nothing itself.
#pragma once

#include "platform/win/ui/CTreeCtrl.h"

#include <QWidget>

class CTreeCtrlView : public QWidget
{
public:
    static constexpr UINT kTreeId = 1;

    explicit CTreeCtrlView(QWidget* parent = nullptr);

    CTreeCtrl& GetTreeCtrl() { return m_tree; }
    void SetNotifyHandler(CTreeCtrl::NotifyHandler handler);
    void SetPaneFont(const QFont& font);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTreeCtrl m_tree;
};
