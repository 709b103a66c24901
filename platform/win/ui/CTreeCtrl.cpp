/*
 * Drives a Qt tree widget as a control that reports to one owner callback. An event filter on the
 * tree and its viewport sends keys, mouse and focus to HandleEvent, while Qt's signals for the
 * current item and for expansion go to lambdas set up in Attach. Both paths fill an NMTREEVIEW and
 * end in Notify, whose result decides for keys and double clicks whether Qt still handles the
 * event. Items made here are CItem objects that answer some roles from members and share the text
 * callback and the bold font through ItemShared. Create or Attach has to come before calls that
 * work on the tree.
 */
#include "platform/win/ui/CTreeCtrl.h"

#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

namespace {

// The role under which an item that is not a CItem, or a CItem whose data was set through Qt,
// keeps its data pointer as a quintptr. GetItemData and CItem::Data must read the same role.
constexpr int kDataRole = Qt::UserRole + 1;

// Maps a Qt key to the code sent with TVN_KEYDOWN; 0 means the owner is not told and Qt handles
// the key. Qt reports Shift+Tab as Key_Backtab, so both map to VK_TAB and bShift tells them apart.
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

// The control's own item. What the control gives an item (its data, icon and bold state, an
// expansion that waits for it to join the tree, a text from the text callback) it keeps in
// members, set in one call and read without a search through Qt's values per role: a long
// list makes and reads them once for every row. A value set through Qt's item interface from
// outside takes its role over for good.
class CTreeCtrl::CItem final : public QTreeWidgetItem
{
public:
    enum class Text
    {
        Set,      // the item's text is Qt's, set like any other
        Callback, // asked of the text callback when first needed
    };

    // The font, icon and data roles start out answered by the members, the text only for a
    // callback item: m_own is 2+4+8 = 14 with Text::Set and 15 with Text::Callback.
    CItem(std::shared_ptr<const ItemShared> shared, Text text, void* data, const QIcon& icon)
        : QTreeWidgetItem(kType), m_pShared(std::move(shared)), m_pData(data), m_icon(icon),
          m_own(kOwnIcon | kOwnFont | kOwnData | (text == Text::Callback ? kOwnText : 0))
    {
    }

    // Out of the tree while still whole: Qt's removal tells the tree's listeners (of a new
    // current item among them), and what they read of this item must still be the control's.
    // Children deleted with their parent have already left the tree and take no notice here.
    ~CItem() override
    {
        if (QTreeWidgetItem* parentItem = parent())
            parentItem->removeChild(this);
        else if (QTreeWidget* tree = treeWidget())
            tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
    }
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // The control's own item, or null for one made elsewhere (Qt's copies of an item, as its
    // clone() makes them, are plain items of the plain type).
    static CItem* Of(HTREEITEM item)
    {
        return item && item->type() == kType ? static_cast<CItem*>(item) : nullptr;
    }

    // Once the data role was set through Qt, m_pData is stale and the value comes from Qt's
    // storage. The base class's data() is named outright, so the override is not entered again.
    void* Data() const
    {
        return (m_own & kOwnData) != 0
                   ? m_pData
                   : reinterpret_cast<void*>(QTreeWidgetItem::data(0, kDataRole).value<quintptr>());
    }

    bool IsBold() const { return (m_own & kOwnFont) != 0 ? m_bBold : font(0).bold(); }
    // While the control owns the font role, the flag is enough and a repaint is asked for only
    // when it changes. After a font was set from outside, Qt's stored font is replaced by the
    // tree's font with the wanted weight.
    void SetBold(bool bBold)
    {
        if ((m_own & kOwnFont) == 0) {
            QFont bold = treeWidget() ? treeWidget()->font() : QFont();
            bold.setBold(bBold);
            setFont(0, bold);
        } else if (m_bBold != bBold) {
            m_bBold = bBold;
            emitDataChanged();
        }
    }

    void SetExpandOnAttach(bool bExpand) { m_bExpandOnAttach = bExpand; }
    // Reads and clears the wish in one step, so that it is applied once.
    bool TakeExpandOnAttach() { return std::exchange(m_bExpandOnAttach, false); }

    QVariant data(int column, int role) const override
    {
        // OwnerOf gives 0 for roles the control never answers, such as the background, so those go
        // to Qt's storage, as do other columns.
        if (column == 0 && (m_own & OwnerOf(role)) != 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return CallbackText();
            case Qt::DecorationRole:
                return m_icon;
            case Qt::FontRole:
                // A row in the tree's own font needs no font of its own.
                return m_bBold ? QVariant(m_pShared->BoldOf(treeWidget())) : QVariant();
            default:
                return QVariant::fromValue(reinterpret_cast<quintptr>(m_pData));
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    // Ownership is given up before the value is stored, because storing it notifies listeners that
    // may read the role straight back and must get the new value. Setting the text of a callback
    // item turns m_own from 15 into 14, and the callback is not asked for it again.
    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0)
            m_own &= ~OwnerOf(role);
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    // Of() casts on the strength of this number alone, so no other item class in the tree may use
    // the same type.
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    // Bits of m_own, one for each role the members can answer. A set bit means the member counts,
    // a cleared one that Qt's stored value does.
    static constexpr unsigned kOwnText = 1;
    static constexpr unsigned kOwnIcon = 2;
    static constexpr unsigned kOwnFont = 4;
    static constexpr unsigned kOwnData = 8;

    static unsigned OwnerOf(int role)
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return kOwnText;
        case Qt::DecorationRole:
            return kOwnIcon;
        case Qt::FontRole:
            return kOwnFont;
        case kDataRole:
            return kOwnData;
        default:
            return 0;
        }
    }

    // Makes the text on first need and keeps it. With no callback, or when the callback returns
    // nothing, m_bTextMade stays false and the next read asks again; an empty string counts as a
    // text and is kept.
    QString CallbackText() const
    {
        if (!m_bTextMade) {
            const TextCallback& callback = m_pShared->callback;
            if (std::optional<std::string> text = callback ? callback(Data()) : std::nullopt) {
                m_text = QString::fromStdString(*text);
                m_bTextMade = true;
            }
        }
        return m_text;
    }

    std::shared_ptr<const ItemShared> m_pShared;
    void* m_pData;
    QIcon m_icon;
    unsigned m_own;
    bool m_bBold = false;
    bool m_bExpandOnAttach = false;
    // Mutable because Qt reads the text through the const data(), which is where it is made.
    mutable bool m_bTextMade = false;
    mutable QString m_text;
};

// Compares the tree's present font with the one the bold form was made from and remakes it only on
// a difference, so many bold rows share one font. This is how bold items follow a font change
// without being touched. The reference is to the cached member, which a later call may overwrite.
const QFont& CTreeCtrl::ItemShared::BoldOf(const QTreeWidget* tree) const
{
    const QFont font = tree ? tree->font() : QFont();
    if (!m_bBoldMade || font != m_boldOf) {
        m_boldOf = font;
        m_bold = font;
        m_bold.setBold(true);
        m_bBoldMade = true;
    }
    return m_bold;
}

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

CTreeCtrl::CTreeCtrl() : m_pShared(std::make_shared<ItemShared>()) {}

CTreeCtrl::~CTreeCtrl()
{
    // m_pTree is null when the parent has already destroyed the widget, and then there is nothing
    // to detach from. Otherwise the filter must come off here, since it refers to this object.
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
    // The check sees a tree that has since been destroyed as null, so the control can then be
    // attached to a new one.
    if (!tree || m_pTree)
        return FALSE;
    m_nID = nID;
    m_pTree = tree;
    m_pTree->setColumnCount(1);
    m_pTree->header()->hide();
    m_pTree->setRootIsDecorated(true);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // What a double click does is left to the owner, which gets NM_DBLCLK. In the same way Qt's
    // own dragging and context menu are switched off in favour of TVN_BEGINDRAG and NM_RCLICK.
    m_pTree->setExpandsOnDoubleClick(false);
    m_pTree->setDragEnabled(false);
    m_pTree->setContextMenuPolicy(Qt::NoContextMenu);
    m_pTree->setIconSize(QSize(16, 16));
    m_pFilter = std::make_unique<Filter>(*this);
    // Both need the filter: keys and focus arrive at the tree itself, mouse events at its
    // viewport. HandleEvent tells them apart by the watched object.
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
    // Fires for expansions made by the user and by code alike, so Expand and AttachItem also reach
    // the owner through here.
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

// Stamps the sender and calls the owner synchronously, so the owner may change the tree before
// this returns. Without a handler the answer is 0, which leaves Qt's handling in place.
LRESULT CTreeCtrl::Notify(NMTREEVIEW& nm)
{
    nm.pFrom = this;
    nm.idFrom = m_nID;
    return m_notify ? m_notify(nm) : 0;
}

// Returning true keeps the event from Qt, false lets the tree go on with it. Each case first drops
// the events of the widget it is not meant for, except UngrabMouse, which counts from either.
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
        // Tab is swallowed whatever the owner answers, or Qt would move the focus itself. The
        // other reported keys are swallowed only on a nonzero answer.
        return Notify(nm) != 0 || vk == VK_TAB;
    }
    case QEvent::MouseButtonPress: {
        if (!bViewport)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Only noted here; the view still gets the press and selects the item. Where and on
            // what the button went down is needed later to tell a drag from a click.
            m_pPressed = m_pTree->itemAt(mouse->position().toPoint());
            m_pressPoint = mouse->position().toPoint();
            m_bDragStarted = false;
        }
        // Swallowing the right press keeps the view from moving the selection; the right click is
        // reported on release.
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseMove: {
        if (!bViewport)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A capture comes before drag detection, so no new drag starts while the owner holds the
        // mouse.
        if (m_capture) {
            m_capture(WM_MOUSEMOVE, mouse->globalPosition().toPoint(),
                      (mouse->modifiers() & Qt::ControlModifier) != 0);
            return true;
        }
        // A drag starts once per press, when the pointer has gone far enough from the press point.
        // With a drag distance of 10, a press at (10,10) and a move to (14,15) give 4+5 = 9, still
        // a click; (14,16) gives 10 and sends TVN_BEGINDRAG with the press point, not the present
        // one.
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
            // The item under the pointer is highlighted just for the length of the notification.
            // The owner can learn through GetDropHilightItem what was clicked, which is null over
            // empty space, while the selection stays as it was.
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
        // The second press of a double click comes as this event alone: it selects the item
        // under it as any press does, so that the owner acts on the item double-clicked, not on
        // whatever the first press left selected (the tree may have been filled again since, or
        // the first press may have been a click elsewhere on the same spot).
        if (HTREEITEM item = m_pTree->itemAt(mouse->position().toPoint());
            item && item != GetSelectedItem())
            SelectItem(item);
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
            // The handler is called through a copy, since it may call ReleaseCapture, which
            // empties m_capture while the call is still running.
            MouseHandler handler = m_capture;
            handler(WM_LBUTTONUP, QPoint(-100000, -100000), false);
        }
        return false;
    default:
        return false;
    }
}

// The new item belongs to no tree or parent yet; the caller holds it until AttachItem, or deletes
// it. Its text goes to Qt's storage, as CItem does not own the text role here.
HTREEITEM CTreeCtrl::CreateItem(const std::string& text, const QIcon& icon, void* data)
{
    auto* item = new CItem(m_pShared, CItem::Text::Set, data, icon);
    item->setText(0, QString::fromStdString(text));
    return item;
}

// Places the item first, because Qt can expand only what is in a tree, then walks everything below
// it with an explicit stack and applies the waiting expansions. A parent is expanded before its
// children.
void CTreeCtrl::AttachItem(HTREEITEM item, TreeInsert where)
{
    PlaceItem(item, nullptr, where);
    // Expanded by the index of the row walked to: an item's own index is found by a search
    // among all its siblings, which would make a long list cost its square.
    const QAbstractItemModel* model = m_pTree->model();
    std::vector<std::pair<HTREEITEM, QModelIndex>> walk{{item, m_pTree->indexFromItem(item)}};
    while (!walk.empty()) {
        const auto [next, index] = walk.back();
        walk.pop_back();
        if (CItem* own = CItem::Of(next); own && own->TakeExpandOnAttach())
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

// The callback sits in the shared block, so items that already exist use the new one too. Texts
// already made are kept.
void CTreeCtrl::SetTextCallback(TextCallback callback)
{
    m_pShared->callback = std::move(callback);
}

// With TreeInsert::Sort the new item's text and those of the siblings passed are compared, so the
// callback is asked at once for them; First and Last leave the text unmade.
HTREEITEM CTreeCtrl::InsertCallbackItem(const QIcon& icon, void* data, HTREEITEM parent,
                                        TreeInsert where)
{
    Q_ASSERT(HasTextCallback());
    auto* item = new CItem(m_pShared, CItem::Text::Callback, data, icon);
    PlaceItem(item, parent, where);
    return item;
}

// Sort expects siblings already in order and stops before the first one that is greater, so equal
// texts keep their order of arrival: "pear" put among "Apple", "Pear", "Plum" goes to index 2. The
// tree or the parent owns the item afterwards.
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

// Inserts at the end, then moves the item behind after. If after is null or not a child of parent,
// it simply stays last. For siblings A, B, C and after = A, the item lands at 3, at is 0, and it
// goes back in at 1; taking it out from the end does not shift A.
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

// Removes the item from its parent or the tree without deleting it; the caller must put it back or
// delete it.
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
    // Dropped whichever item is deleted, since the pressed one may lie below it. It happens before
    // the delete, because leaving the tree can change the current item and so call the owner.
    m_pPressed = nullptr;
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    // Both pointers go first: SelectDropTarget writes to the item it highlighted last, which must
    // not be one that clear() destroyed.
    m_pDropHilight = nullptr;
    m_pPressed = nullptr;
    m_pTree->clear();
    return TRUE;
}

// Walks the tree in order, collapsed branches included, and reads only the data, so no callback
// text is made. Null finds the first item without data. Items not yet attached are not found.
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

// A change of the current item sends TVN_SELCHANGED through the lambda in Attach; selecting the
// item that is already current sends nothing. For null the selection is cleared first, because the
// lambda does so only for a non-null item and the owner should then read no selection.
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

// Moves the highlight from the last target to this one; null only takes it away. Removing it
// resets both colours to the default, so a background or text colour the item had before is lost.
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
    // Outside a tree there is no view to expand in, so the wish is kept in the CItem until
    // AttachItem; the last call before that counts. An item that is not a CItem cannot keep it,
    // hence FALSE.
    if (!item->treeWidget()) {
        CItem* own = CItem::Of(item);
        if (!own)
            return FALSE;
        own->SetExpandOnAttach(nCode == TVE_EXPAND);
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
    if (const CItem* own = CItem::Of(item))
        return own->Data();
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

// A CItem keeps just a flag and derives its font when drawn. Another item gets a copy of the
// tree's font as it is now, which SetFont has to renew later.
void CTreeCtrl::SetItemBold(HTREEITEM item, bool bBold)
{
    if (CItem* own = CItem::Of(item)) {
        own->SetBold(bBold);
    } else if (item) {
        QFont font = m_pTree->font();
        font.setBold(bBold);
        item->setFont(0, font);
    }
}

bool CTreeCtrl::IsItemBold(HTREEITEM item) const
{
    if (const CItem* own = CItem::Of(item))
        return own->IsBold();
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
    // The control's items follow the tree's font; others keep a font of their own.
    m_pTree->setFont(font);
    // Items of the control are skipped because their font is worked out on reading, from the
    // tree's new font. The others get the new font with their own bold state carried over.
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        if (CItem::Of(*it))
            continue;
        QFont itemFont = font;
        itemFont.setBold((*it)->font(0).bold());
        (*it)->setFont(0, itemFont);
    }
}

void CTreeCtrl::SetFocus()
{
    m_pTree->setFocus(Qt::OtherFocusReason);
}

// Only redirects the moves and left releases that reach the viewport; it does not grab the mouse
// from Qt. The capture lasts until ReleaseCapture, as the release of the button does not end it.
void CTreeCtrl::SetCapture(MouseHandler handler)
{
    m_capture = std::move(handler);
}

void CTreeCtrl::ReleaseCapture()
{
    m_capture = nullptr;
}
