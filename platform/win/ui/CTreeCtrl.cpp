#include "platform/win/ui/CTreeCtrl.h"

#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

constexpr int kDataRole = Qt::UserRole + 1;
// Set on an item outside the tree that is to be expanded once it is attached.
constexpr int kExpandOnAttachRole = Qt::UserRole + 2;

WORD virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_F10:
        return VK_F10;
    default:
        return 0;
    }
}

} // namespace

// An item whose text comes from the tree's text callback when it is first asked for.
class CTreeCtrl::CCallbackItem final : public QTreeWidgetItem
{
public:
    explicit CCallbackItem(std::shared_ptr<const TextSource> source) : m_pSource(std::move(source))
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column != 0 || (role != Qt::DisplayRole && role != Qt::EditRole) || !m_pSource)
            return QTreeWidgetItem::data(column, role);
        if (!m_bMade) {
            void* data =
                reinterpret_cast<void*>(QTreeWidgetItem::data(0, kDataRole).value<quintptr>());
            const TextCallback& callback = m_pSource->callback;
            if (std::optional<std::string> text = callback ? callback(data) : std::nullopt) {
                m_text = QString::fromStdString(*text);
                m_bMade = true;
            }
        }
        return m_text;
    }

    void setData(int column, int role, const QVariant& value) override
    {
        // A text set from outside replaces the callback's for good.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            m_pSource.reset();
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    std::shared_ptr<const TextSource> m_pSource;
    mutable QString m_text;
    mutable bool m_bMade = false;
};

class CTreeCtrl::Filter : public QObject
{
public:
    explicit Filter(CTreeCtrl& owner) : m_owner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_owner.HandleEvent(watched, event);
    }

private:
    CTreeCtrl& m_owner;
};

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl()
{
    if (m_pTree) {
        m_pTree->removeEventFilter(m_pFilter.get());
        m_pTree->viewport()->removeEventFilter(m_pFilter.get());
    }
}

BOOL CTreeCtrl::Create(QWidget* parent, UINT nID)
{
    return Attach(new QTreeWidget(parent), nID);
}

BOOL CTreeCtrl::Attach(QTreeWidget* tree, UINT nID)
{
    if (!tree || m_pTree)
        return FALSE;
    m_nID = nID;
    m_pTree = tree;
    m_pTree->setColumnCount(1);
    m_pTree->header()->hide();
    m_pTree->setRootIsDecorated(true);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTree->setExpandsOnDoubleClick(false);
    m_pTree->setDragEnabled(false);
    m_pTree->setContextMenuPolicy(Qt::NoContextMenu);
    m_pTree->setIconSize(QSize(16, 16));
    m_pFilter = std::make_unique<Filter>(*this);
    m_pTree->installEventFilter(m_pFilter.get());
    m_pTree->viewport()->installEventFilter(m_pFilter.get());
    QObject::connect(m_pTree, &QTreeWidget::currentItemChanged, m_pTree,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         // A mouse press moves the current item before the view moves the
                         // selection; the owner is told now and reads the selection, so it
                         // moves here first.
                         if (current) {
                             m_pTree->clearSelection();
                             current->setSelected(true);
                         }
                         NMTREEVIEW nm;
                         nm.code = TVN_SELCHANGED;
                         nm.itemOld = previous;
                         nm.itemNew = current;
                         Notify(nm);
                     });
    QObject::connect(m_pTree, &QTreeWidget::itemExpanded, m_pTree, [this](QTreeWidgetItem* item) {
        NMTREEVIEW nm;
        nm.code = TVN_ITEMEXPANDED;
        nm.action = TVE_EXPAND;
        nm.itemNew = item;
        Notify(nm);
    });
    QObject::connect(m_pTree, &QTreeWidget::itemCollapsed, m_pTree, [this](QTreeWidgetItem* item) {
        NMTREEVIEW nm;
        nm.code = TVN_ITEMEXPANDED;
        nm.action = TVE_COLLAPSE;
        nm.itemNew = item;
        Notify(nm);
    });
    return TRUE;
}

LRESULT CTreeCtrl::Notify(NMTREEVIEW& nm)
{
    nm.pFrom = this;
    nm.idFrom = m_nID;
    return m_notify ? m_notify(nm) : 0;
}

bool CTreeCtrl::HandleEvent(QObject* watched, QEvent* event)
{
    const bool bViewport = watched == m_pTree->viewport();
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (bViewport)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const WORD vk = virtualKey(key->key());
        if (vk == 0)
            return false;
        NMTREEVIEW nm;
        nm.code = TVN_KEYDOWN;
        nm.wVKey = vk;
        nm.bShift = (key->modifiers() & Qt::ShiftModifier) != 0;
        return Notify(nm) != 0 || vk == VK_TAB;
    }
    case QEvent::MouseButtonPress: {
        if (!bViewport)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pPressed = m_pTree->itemAt(mouse->position().toPoint());
            m_pressPoint = mouse->position().toPoint();
            m_bDragStarted = false;
        }
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseMove: {
        if (!bViewport)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_capture) {
            m_capture(WM_MOUSEMOVE, mouse->globalPosition().toPoint(),
                      (mouse->modifiers() & Qt::ControlModifier) != 0);
            return true;
        }
        if ((mouse->buttons() & Qt::LeftButton) && m_pPressed && !m_bDragStarted &&
            (mouse->position().toPoint() - m_pressPoint).manhattanLength() >=
                QApplication::startDragDistance()) {
            m_bDragStarted = true;
            NMTREEVIEW nm;
            nm.code = TVN_BEGINDRAG;
            nm.itemNew = m_pPressed;
            nm.ptDrag = m_pressPoint;
            Notify(nm);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!bViewport)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pPressed = nullptr;
            if (m_capture) {
                m_capture(WM_LBUTTONUP, mouse->globalPosition().toPoint(),
                          (mouse->modifiers() & Qt::ControlModifier) != 0);
                return true;
            }
        } else if (mouse->button() == Qt::RightButton) {
            SelectDropTarget(m_pTree->itemAt(mouse->position().toPoint()));
            NMTREEVIEW nm;
            nm.code = NM_RCLICK;
            Notify(nm);
            SelectDropTarget(nullptr);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        if (!bViewport)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        NMTREEVIEW nm;
        nm.code = NM_DBLCLK;
        return Notify(nm) != 0;
    }
    case QEvent::FocusIn: {
        if (bViewport)
            return false;
        NMTREEVIEW nm;
        nm.code = NM_SETFOCUS;
        Notify(nm);
        return false;
    }
    case QEvent::UngrabMouse:
        // Losing the mouse in the middle of a capture ends it as a release nowhere.
        if (m_capture) {
            MouseHandler handler = m_capture;
            handler(WM_LBUTTONUP, QPoint(-100000, -100000), false);
        }
        return false;
    default:
        return false;
    }
}

HTREEITEM CTreeCtrl::CreateItem(const std::string& text, const QIcon& icon, void* data)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(text));
    item->setIcon(0, icon);
    item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    return item;
}

void CTreeCtrl::AttachItem(HTREEITEM item, TreeInsert where)
{
    // The expansions asked for outside the tree are taken off the items before they join it:
    // once in the tree, every change to an item's data has the view look for its row.
    std::unordered_set<HTREEITEM> expand;
    std::vector<HTREEITEM> marked{item};
    while (!marked.empty()) {
        HTREEITEM next = marked.back();
        marked.pop_back();
        if (next->data(0, kExpandOnAttachRole).toBool()) {
            next->setData(0, kExpandOnAttachRole, QVariant());
            expand.insert(next);
        }
        for (int i = 0; i < next->childCount(); ++i)
            marked.push_back(next->child(i));
    }
    PlaceItem(item, nullptr, where);
    // Expanded by the index of the row walked to: an item's own index is found by a search
    // among all its siblings, which would make a long list cost its square.
    const QAbstractItemModel* model = m_pTree->model();
    std::vector<std::pair<HTREEITEM, QModelIndex>> walk{{item, m_pTree->indexFromItem(item)}};
    while (!walk.empty() && !expand.empty()) {
        const auto [next, index] = walk.back();
        walk.pop_back();
        if (expand.erase(next) != 0)
            m_pTree->expand(index);
        for (int row = 0; row < next->childCount(); ++row)
            walk.emplace_back(next->child(row), model->index(row, 0, index));
    }
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, const QIcon& icon, void* data,
                                HTREEITEM parent, TreeInsert where)
{
    HTREEITEM item = CreateItem(text, icon, data);
    PlaceItem(item, parent, where);
    return item;
}

void CTreeCtrl::SetTextCallback(TextCallback callback)
{
    if (!m_pTextSource)
        m_pTextSource = std::make_shared<TextSource>();
    m_pTextSource->callback = std::move(callback);
}

HTREEITEM CTreeCtrl::InsertCallbackItem(const QIcon& icon, void* data, HTREEITEM parent,
                                        TreeInsert where)
{
    Q_ASSERT(HasTextCallback());
    auto* item = new CCallbackItem(m_pTextSource);
    item->setIcon(0, icon);
    item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    PlaceItem(item, parent, where);
    return item;
}

void CTreeCtrl::PlaceItem(HTREEITEM item, HTREEITEM parent, TreeInsert where)
{
    const int count = parent ? parent->childCount() : m_pTree->topLevelItemCount();
    int index = where == TreeInsert::First ? 0 : count;
    if (where == TreeInsert::Sort) {
        index = 0;
        while (index < count) {
            QTreeWidgetItem* sibling = parent ? parent->child(index) : m_pTree->topLevelItem(index);
            if (sibling->text(0).compare(item->text(0), Qt::CaseInsensitive) > 0)
                break;
            ++index;
        }
    }
    if (parent)
        parent->insertChild(index, item);
    else
        m_pTree->insertTopLevelItem(index, item);
}

HTREEITEM CTreeCtrl::InsertItemAfter(const std::string& text, const QIcon& icon, void* data,
                                     HTREEITEM parent, HTREEITEM after)
{
    HTREEITEM item = InsertItem(text, icon, data, parent, TreeInsert::Last);
    if (!after)
        return item;
    const int at = parent ? parent->indexOfChild(after) : m_pTree->indexOfTopLevelItem(after);
    if (at < 0)
        return item;
    QTreeWidgetItem* taken =
        Take(parent, parent ? parent->indexOfChild(item) : m_pTree->indexOfTopLevelItem(item));
    if (parent)
        parent->insertChild(at + 1, taken);
    else
        m_pTree->insertTopLevelItem(at + 1, taken);
    return taken;
}

QTreeWidgetItem* CTreeCtrl::Take(HTREEITEM parent, int index)
{
    return parent ? parent->takeChild(index) : m_pTree->takeTopLevelItem(index);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (!item)
        return FALSE;
    if (m_pDropHilight == item || (m_pDropHilight && item->isSelected()))
        m_pDropHilight = nullptr;
    m_pPressed = nullptr;
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    m_pDropHilight = nullptr;
    m_pPressed = nullptr;
    m_pTree->clear();
    return TRUE;
}

HTREEITEM CTreeCtrl::FindItem(const void* data) const
{
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
        if (GetItemData(*it) == data)
            return *it;
    return nullptr;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return m_pTree->topLevelItem(0);
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (!item)
        return GetRootItem();
    return item->childCount() > 0 ? item->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    auto childAt = [this, parent](int index) {
        return parent ? parent->child(index) : m_pTree->topLevelItem(index);
    };
    // A walk over the siblings asks for the one after the last answer: no search then.
    const int at = item == m_pSiblingHint && childAt(m_nSiblingHintIndex) == item
                       ? m_nSiblingHintIndex
                   : parent ? parent->indexOfChild(item)
                            : m_pTree->indexOfTopLevelItem(item);
    m_pSiblingHint = childAt(at + 1);
    m_nSiblingHintIndex = at + 1;
    return m_pSiblingHint;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return item ? item->parent() : nullptr;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    const auto selected = m_pTree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

int CTreeCtrl::GetCount() const
{
    int count = 0;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
        ++count;
    return count;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    if (!item) {
        m_pTree->clearSelection();
        m_pTree->setCurrentItem(nullptr);
        return TRUE;
    }
    m_pTree->setCurrentItem(item);
    item->setSelected(true);
    return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    const QBrush highlight = m_pTree->palette().brush(QPalette::Highlight);
    const QBrush highlightText = m_pTree->palette().brush(QPalette::HighlightedText);
    if (m_pDropHilight) {
        m_pDropHilight->setData(0, Qt::BackgroundRole, QVariant());
        m_pDropHilight->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_pDropHilight = item;
    if (item) {
        item->setBackground(0, highlight);
        item->setForeground(0, highlightText);
    }
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT nCode)
{
    if (!item)
        return FALSE;
    if (!item->treeWidget()) {
        item->setData(0, kExpandOnAttachRole, nCode == TVE_EXPAND ? QVariant(true) : QVariant());
        return TRUE;
    }
    item->setExpanded(nCode == TVE_EXPAND);
    return TRUE;
}

void CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (item)
        m_pTree->scrollToItem(item);
}

void* CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return item ? reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return item ? item->text(0).toStdString() : std::string();
}

void CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text)
{
    if (item)
        item->setText(0, QString::fromStdString(text));
}

void CTreeCtrl::SetItemBold(HTREEITEM item, bool bBold)
{
    if (!item)
        return;
    QFont font = m_pTree->font();
    font.setBold(bBold);
    item->setFont(0, font);
}

bool CTreeCtrl::IsItemBold(HTREEITEM item) const
{
    return item && item->font(0).bold();
}

QRect CTreeCtrl::GetItemRect(HTREEITEM item) const
{
    return item ? m_pTree->visualItemRect(item) : QRect();
}

HTREEITEM CTreeCtrl::HitTest(QPoint point) const
{
    return m_pTree->itemAt(point);
}

void CTreeCtrl::SetFont(const QFont& font)
{
    m_pTree->setFont(font);
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        QFont itemFont = font;
        itemFont.setBold((*it)->font(0).bold());
        (*it)->setFont(0, itemFont);
    }
}

void CTreeCtrl::SetFocus()
{
    m_pTree->setFocus(Qt::OtherFocusReason);
}

void CTreeCtrl::SetCapture(MouseHandler handler)
{
    m_capture = std::move(handler);
}

void CTreeCtrl::ReleaseCapture()
{
    m_capture = nullptr;
}
