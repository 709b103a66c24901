#include "windows/CTreeCtrlView.h"

#include <QResizeEvent>
#include <QTreeWidget>

namespace {

constexpr int kLeftInset = 2;

} // namespace

CTreeCtrlView::CTreeCtrlView(QWidget* parent) : QWidget(parent)
{
    m_tree.Create(this, kTreeId);
    m_tree.GetWidget()->move(kLeftInset, 0);
    setFocusProxy(m_tree.GetWidget());
}

void CTreeCtrlView::SetNotifyHandler(CTreeCtrl::NotifyHandler handler)
{
    m_tree.SetNotifyHandler(std::move(handler));
}

void CTreeCtrlView::SetPaneFont(const QFont& font)
{
    setFont(font);
    m_tree.SetFont(font);
}

void CTreeCtrlView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tree takes the new size without being moved, so it keeps its inset.
    m_tree.GetWidget()->resize(event->size());
}
