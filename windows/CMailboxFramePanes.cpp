// The two panes of the mailbox window: filling the trees, the order of the messages, the
// selection kept per folder, keys, clicks, context menus and dragging messages onto folders.
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMenu.h"
#include "platform/win/ui/CTreeCtrl.h"
#include "resources/module/StoreIds.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "windows/CMailboxFrame.h"
#include "windows/CTreeCtrlView.h"
#include "windows/TreeObjectWidgets.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kFolderMask = 1;
constexpr DWORD kMessageMask = 0xC0000000;
constexpr int kRootImage = 1;
constexpr int kFolderRootImage = 3;
constexpr int kRootImageList = 1;
// Counted in chars of the std::string, so a 300-char mailbox name shows only its first 256.
constexpr std::size_t kRootTextLimit = 256;
// Reserved message ids that never move.
constexpr DWORD kReservedMessage1 = 1;
constexpr DWORD kReservedMessage5 = 5;

// Where a message stands in a folder's list: deleted messages (folder 7) by the time they were
// deleted, oldest first; otherwise incoming messages (newest first), outgoing messages (oldest
// first), and any other kind. Ties fall back to the message id, so that the order is total.
struct MessageOrder
{
    // Compared first: 0 for messages in the deleted folder, 1 incoming, 2 outgoing, 3 anything
    // else.
    int nClass;
    // Smaller values stand higher in the list, so a kind that lists its newest first stores its
    // time negated.
    std::int64_t time;
    DWORD id;

    bool operator<(const MessageOrder& other) const
    {
        return std::tie(nClass, time, id) < std::tie(other.nClass, other.time, other.id);
    }
};

// The folder test comes before the kind tests, so an incoming message that was deleted is placed
// by its deletion time, not by when it was received.
MessageOrder MessageOrderOf(const CMessage& message)
{
    const DWORD id = message.GetHeader()->dwMessageId;
    if (message.GetHeader()->dwFolderId == CFolder::kDeleted)
        return {0, message.m_timeDeleted.GetTime(), id};
    if (const auto* incoming = dynamic_cast<const CIncoming*>(&message))
        return {1, -incoming->GetIncomingRecord().timeReceived.GetTime(), id};
    if (const auto* outgoing = dynamic_cast<const COutgoing*>(&message))
        return {2, outgoing->GetOutgoingRecord().timeMessage.GetTime(), id};
    // With the same time for all of these, the message id alone decides their order.
    return {3, 0, id};
}

// Where a point lies that no window holds: a drag that lost the mouse ends there.
bool isNowhere(QPoint global)
{
    // Only x is tested. Ordinary negative coordinates, such as -1920 on a monitor left of the
    // primary one, still count as real places.
    return global.x() < -50000;
}

} // namespace

CTreeCtrl* CMailboxFrame::GetFolderTree() const
{
    return m_pFolderView ? &m_pFolderView->GetTreeCtrl() : nullptr;
}

CTreeCtrl* CMailboxFrame::GetMessageTree() const
{
    return m_pMessageView ? &m_pMessageView->GetTreeCtrl() : nullptr;
}

// The root item carries the mailbox's name and stands for no folder, so callers must be ready for
// null.
CFolder* CMailboxFrame::GetSelectedFolder() const
{
    CTreeCtrl* tree = GetFolderTree();
    if (!tree)
        return nullptr;
    return static_cast<CFolder*>(
        static_cast<CTreeObject*>(tree->GetItemData(tree->GetSelectedItem())));
}

// Reads the message tree's selection and climbs from a selected part to the message that holds it,
// so a message counts as selected when one of its parts is. The result is null when no folder is
// selected.
CMessage* CMailboxFrame::GetSelectedMessage() const
{
    CTreeCtrl* tree = GetMessageTree();
    CFolder* folder = GetSelectedFolder();
    if (!tree || !folder)
        return nullptr;
    auto* object = static_cast<CTreeObject*>(tree->GetItemData(tree->GetSelectedItem()));
    // The message tree can still show the previous folder while a refill is held back, so an
    // object outside the selected folder is not reported.
    if (!object || !folder->Contains(object))
        return nullptr;
    while (object && !(object->GetType() & CMessage::kType))
        object = object->GetParent();
    return static_cast<CMessage*>(object);
}

// Null when a message itself is selected; use GetSelectedMessage for the message around a part.
CMsgComponent* CMailboxFrame::GetSelectedComponent() const
{
    CTreeCtrl* tree = GetMessageTree();
    if (!tree)
        return nullptr;
    auto* object = static_cast<CTreeObject*>(tree->GetItemData(tree->GetSelectedItem()));
    return object && (object->GetType() & CMsgComponent::kType)
               ? static_cast<CMsgComponent*>(object)
               : nullptr;
}

BOOL CMailboxFrame::SelectFolder(CFolder* folder)
{
    CTreeCtrl* tree = GetFolderTree();
    HTREEITEM item = tree && folder ? tree->FindItem(folder) : nullptr;
    if (!item)
        return FALSE;
    tree->SelectItem(item);
    return TRUE;
}

// Works in two steps that must keep this order: selecting the folder makes OnFolderNotify refill
// the message tree, and only then can the message's item be found there. While the message pane is
// locked that refill waits, so a message of another folder may not be found and the result is
// FALSE.
BOOL CMailboxFrame::SelectMessage(CMessage* message)
{
    if (!message)
        return FALSE;
    CFolder* folder = m_doc.FindFolder(message->GetHeader()->dwFolderId);
    if (!folder || !SelectFolder(folder))
        return FALSE;
    CTreeCtrl* tree = GetMessageTree();
    HTREEITEM item = tree->FindItem(message);
    if (!item)
        return FALSE;
    tree->SelectItem(item);
    return TRUE;
}

void CMailboxFrame::FillFolderTree()
{
    CTreeCtrl* tree = GetFolderTree();
    // Read before the items are deleted, because selection changes in the tree write the
    // document's current folder through OnFolderNotify.
    CFolder* current = m_doc.FindFolder(static_cast<DWORD>(m_doc.GetCurrentFolder()));
    tree->DeleteAllItems();
    std::string name = m_doc.GetRecordPtr()->strUserName;
    if (name.size() > kRootTextLimit)
        name.resize(kRootTextLimit);
    HTREEITEM root = tree->InsertItem(name, SharedImage(m_images, kRootImageList, kRootImage),
                                      nullptr, TVI_ROOT, TreeInsert::First);
    for (const auto& folder : m_doc.GetFolders())
        InsertIntoTreeCtrl(m_images, *folder, *tree, root, TreeInsert::Last, nullptr, kFolderMask);
    tree->Expand(root, TVE_EXPAND);
    HTREEITEM select = current ? tree->FindItem(current) : nullptr;
    // Without a current folder the first one under the root is taken. Selecting it also fills the
    // message pane, by way of the selection notification.
    if (!select)
        select = tree->GetChildItem(root);
    if (select)
        tree->SelectItem(select);
    if (m_nFocusPane == 0)
        tree->SetFocus();
}

void CMailboxFrame::FillMessageTree()
{
    // However many refills are asked for under a lock, they leave just this one flag behind.
    if (m_nMessagePaneLocks > 0) {
        m_bDeferredRefill = TRUE;
        return;
    }
    ++m_nMessageTreeFills;
    CTreeCtrl* tree = GetMessageTree();
    CFolder* folder = GetSelectedFolder();
    // Looked up by the id the folder remembers, not by a kept pointer, so a message that has since
    // been removed simply gives null.
    CMessage* reselect = folder ? m_doc.FindMessage(folder->m_nSelectedMessageId) : nullptr;
    // A part chosen under that message is chosen again: a command the user gave it (a double
    // click's open, posted) may run after the refill and must still find it.
    CMsgComponent* reselectPart =
        reselect && m_selectedComponentId ? m_doc.FindComponent(*m_selectedComponentId) : nullptr;
    // After a change of folder the remembered part may still belong to a message of the previous
    // one; it must not pull the selection away from this folder's message.
    if (reselectPart && reselectPart->GetMessage() != reselect)
        reselectPart = nullptr;
    // The refill must not count as the user's choice of no message, and the items it expands
    // only show what the messages hold already: the pane hears of neither.
    CTreeCtrl::NotifyHandler none;
    tree->SetNotifyHandler(none);
    tree->DeleteAllItems();
    auto listen = [this] {
        m_pMessageView->SetNotifyHandler([this](NMTREEVIEW& nm) { return OnNotify(nm); });
    };
    // Nothing will be selected on this path, so no notification follows and the information window
    // has to be updated directly.
    if (!folder) {
        listen();
        UpdateInfoWindow();
        return;
    }
    // The folder's messages fill apart from the tree and join it at once: a large folder costs
    // the view one insertion.
    HTREEITEM root =
        tree->CreateItem(folder->GetRecord().strName,
                         SharedImage(m_images, kRootImageList, kFolderRootImage), nullptr);
    const DWORD type = folder->GetRecord().dwFolderType;
    std::vector<CMessage*> messages;
    CFolder::Position position = folder->GetFirstMessagePosition();
    while (CMessage* message = folder->GetNextMessage(position))
        messages.push_back(message);
    // Each message's place is worked out once, not at every comparison; the order is total.
    if (type != CFolder::kFaxOnDemand && type != 8) {
        std::vector<std::pair<MessageOrder, CMessage*>> ordered;
        ordered.reserve(messages.size());
        for (CMessage* message : messages)
            ordered.emplace_back(MessageOrderOf(*message), message);
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < ordered.size(); ++i)
            messages[i] = ordered[i].second;
    }
    const TreeInsert where = type == CFolder::kFaxOnDemand ? TreeInsert::Sort : TreeInsert::Last;
    for (CMessage* message : messages) {
        TREE_ITEM_TEMPLATE item;
        if (auto* incoming = dynamic_cast<CIncoming*>(message))
            item.bBold = incoming->GetIncomingRecord()->bUnread != FALSE;
        InsertIntoTreeCtrl(m_images, *message, *tree, root, where, &item, kMessageMask);
    }
    // The root must be in the tree before it is expanded and before FindItem searches for the item
    // to select.
    tree->AttachItem(root, TreeInsert::First);
    tree->Expand(root, TVE_EXPAND);
    // Notifications are back on before the selection is made, because the TVN_SELCHANGED case
    // stores the selected message in the folder and updates the information window.
    listen();
    // The choice falls back step by step: the remembered part, then its message, then the first
    // message in the list.
    HTREEITEM select = reselectPart ? tree->FindItem(reselectPart) : nullptr;
    if (!select && reselect)
        select = tree->FindItem(reselect);
    if (!select)
        select = tree->GetChildItem(root);
    if (select)
        tree->SelectItem(select);
    else
        UpdateInfoWindow();
    if (m_nFocusPane == 1)
        tree->SetFocus();
}

// --- Notifications -----------------------------------------------------------------------------

LRESULT CMailboxFrame::OnNotify(NMTREEVIEW& nm)
{
    // Tab is taken here, ahead of the split by pane, because it works the same in both trees.
    if (nm.code == TVN_KEYDOWN && nm.wVKey == VK_TAB) {
        OnTabKey();
        return 1;
    }
    // The pane the user clicked into keeps the keyboard when the window is activated again.
    if (nm.code == NM_SETFOCUS) {
        m_nFocusPane = nm.pFrom == GetFolderTree() ? 0 : 1;
        return 0;
    }
    if (nm.pFrom == GetFolderTree())
        return OnFolderNotify(nm);
    return OnMessageNotify(nm);
}

void CMailboxFrame::OnTabKey()
{
    // Swaps 0 and 1. The focus notification that follows sets the same value again, so the two
    // ways of moving the focus agree.
    m_nFocusPane = 1 - m_nFocusPane;
    (m_nFocusPane == 0 ? m_pFolderView : m_pMessageView)->GetTreeCtrl().SetFocus();
}

void CMailboxFrame::ShowContextMenu(CTreeObject* object, CTreeCtrl& tree, bool bAtItem)
{
    // There is no object when the root item is selected, and then no menu appears.
    if (!object)
        return;
    QPoint at = QCursor::pos();
    // A menu opened by key belongs at the selected item, wherever the mouse is. The item's
    // rectangle is in viewport coordinates and is mapped to the screen; a mouse click uses the
    // cursor position.
    if (bAtItem) {
        const QRect rect = tree.GetItemRect(tree.GetSelectedItem());
        at = tree.GetWidget()->viewport()->mapToGlobal(rect.center());
    }
    ShowTreeObjectContextMenu(*object, TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

LRESULT CMailboxFrame::OnFolderNotify(NMTREEVIEW& nm)
{
    CTreeCtrl& tree = *GetFolderTree();
    switch (nm.code) {
    case TVN_SELCHANGED:
        // Selecting the root leaves the document's current folder as it was, but the refill below
        // still runs and empties the message pane.
        if (CFolder* folder = GetSelectedFolder())
            m_doc.SetCurrentFolder(static_cast<int>(folder->GetRecord().dwFolderType));
        FillMessageTree();
        return 0;
    case TVN_KEYDOWN:
        if ((nm.wVKey == VK_F10 && nm.bShift) || nm.wVKey == VK_APPS) {
            ShowContextMenu(GetSelectedFolder(), tree, true);
            return 1;
        }
        return 0;
    case NM_RCLICK:
        // The clicked item is only highlighted so far. It is selected before the menu opens, so
        // that the menu and its commands apply to it and not to the item selected earlier.
        if (HTREEITEM item = tree.GetDropHilightItem())
            tree.SelectItem(item);
        ShowContextMenu(GetSelectedFolder(), tree, false);
        return 0;
    default:
        return 0;
    }
}

LRESULT CMailboxFrame::OnMessageNotify(NMTREEVIEW& nm)
{
    CTreeCtrl& tree = *GetMessageTree();
    // A selected part goes before its message, since GetSelectedMessage would answer with the
    // message in both cases.
    auto selectedObject = [this]() -> CTreeObject* {
        if (CMsgComponent* component = GetSelectedComponent())
            return component;
        return GetSelectedMessage();
    };
    switch (nm.code) {
    case NM_DBLCLK:
        // Posted, not sent, so the command runs after the tree has finished with this
        // notification. A refill may come in between, which is why FillMessageTree selects the
        // part again.
        PostMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_MESSAGE_OPEN), 0), 0);
        return 1;
    case NM_RCLICK:
        if (HTREEITEM item = tree.GetDropHilightItem())
            tree.SelectItem(item);
        ShowContextMenu(selectedObject(), tree, false);
        return 0;
    case TVN_KEYDOWN:
        if ((nm.wVKey == VK_F10 && nm.bShift) || nm.wVKey == VK_APPS) {
            ShowContextMenu(selectedObject(), tree, true);
            return 1;
        }
        if (nm.wVKey == VK_RETURN) {
            PostMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_MESSAGE_OPEN), 0), 0);
            return 1;
        }
        return 0;
    case TVN_BEGINDRAG:
        BeginDrag(nm);
        return 0;
    case TVN_ITEMEXPANDED:
        // The object is told as well as the item, because a refill deletes the items while the
        // objects stay. The root has no object and is passed over.
        if (auto* object = static_cast<CTreeObject*>(tree.GetItemData(nm.itemNew))) {
            if (nm.action == TVE_COLLAPSE)
                object->Collapse();
            else
                object->Expand(FALSE);
        }
        return 0;
    case TVN_SELCHANGED:
        if (CFolder* folder = GetSelectedFolder()) {
            CMessage* message = GetSelectedMessage();
            // FillMessageTree reads this id to restore the selection, so each folder returns to
            // its own message. With the root selected it becomes kNone.
            folder->m_nSelectedMessageId =
                message ? message->GetHeader()->dwMessageId : CMessage::kNone;
        }
        // Choosing a message itself clears the part, so that the next refill does not go back to a
        // part chosen earlier.
        if (CMsgComponent* component = GetSelectedComponent())
            m_selectedComponentId = component->GetIds().dwComponentId;
        else
            m_selectedComponentId.reset();
        UpdateInfoWindow();
        return 0;
    default:
        return 0;
    }
}

// --- Dragging messages onto folders ------------------------------------------------------------

void CMailboxFrame::BeginDrag(NMTREEVIEW& nm)
{
    CTreeCtrl& tree = *GetMessageTree();
    // A drag can start on an item that is not selected, and GetSelectedMessage goes by the
    // selection.
    tree.SelectItem(nm.itemNew);
    CMessage* message = GetSelectedMessage();
    if (!message || !message->IsHeldByOwner())
        return;
    if (auto* outgoing = dynamic_cast<COutgoing*>(message); outgoing && outgoing->IsSending())
        return;
    const DWORD id = message->GetHeader()->dwMessageId;
    if (id == kReservedMessage1 || id == kReservedMessage5)
        return;
    // A drag begun on a part moves the whole message, so the image is made from the message's
    // item, found by climbing from the part.
    HTREEITEM item = nm.itemNew;
    while (item && tree.GetItemData(item) != message)
        item = tree.GetParentItem(item);
    if (!item)
        return;
    // Set only after the last check that can refuse the drag, so the early returns have nothing to
    // undo. From here IsDragging is TRUE until EndDrag.
    m_pDragMessage = message;

    // The drag image: the item's icon and text, its hot spot a quarter in and at its bottom.
    const QRect rect = tree.GetItemRect(item);
    // At least one pixel each way, because an empty rectangle would give a null pixmap, which
    // QPainter cannot paint on.
    QPixmap image(std::max(rect.width(), 1), std::max(rect.height(), 1));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.7);
        const QIcon icon = item->icon(0);
        // Centres the 16-pixel icon: in a row 20 pixels high it starts at y = 2. The text starts
        // at x = 20, leaving a gap of 4.
        painter.drawPixmap(0, (image.height() - 16) / 2, icon.pixmap(16, 16));
        painter.setFont(item->font(0));
        painter.drawText(image.rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         item->text(0));
    }
    // A child of the splitter, so it can float over both panes; its position is therefore in
    // splitter coordinates.
    m_pDragImage = std::make_unique<QLabel>(m_pSplitter);
    m_pDragImage->setPixmap(image);
    m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pDragImage->resize(image.size());
    // Kept on the label for DragMove, which needs the same offset: an image of 120 by 20 has its
    // hot spot at (30, 20).
    m_pDragImage->setProperty("hotSpot", QPoint(image.width() / 4, image.height()));
    m_pDragImage->move(m_pSplitter->mapFromGlobal(QCursor::pos()) -
                       QPoint(image.width() / 4, image.height()));
    m_pDragImage->show();

    // Pushes one override cursor. DragMove only changes its shape and EndDrag pops it, so the
    // pushes and pops stay balanced.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    tree.SetCapture([this](UINT msg, QPoint global, bool bCtrl) {
        // Any captured message other than a mouse move ends the drag.
        if (msg == WM_MOUSEMOVE)
            DragMove(global);
        else
            EndDrag(global, bCtrl);
    });
}

// Needs m_pDragMessage to be set. The answer is the folder's type, which the document's move and
// copy calls take as their target, and CanDropMessage decides whether the folder accepts this
// message.
std::optional<DWORD> CMailboxFrame::DropTarget(QPoint global)
{
    if (!m_pDragMessage || isNowhere(global))
        return std::nullopt;
    CTreeCtrl& folders = *GetFolderTree();
    QWidget* viewport = folders.GetWidget()->viewport();
    const QPoint at = viewport->mapFromGlobal(global);
    if (!viewport->rect().contains(at))
        return std::nullopt;
    auto* folder =
        static_cast<CFolder*>(static_cast<CTreeObject*>(folders.GetItemData(folders.HitTest(at))));
    if (!folder || !m_doc.CanDropMessage(m_pDragMessage, folder))
        return std::nullopt;
    return folder->GetRecord().dwFolderType;
}

void CMailboxFrame::DragMove(QPoint global)
{
    if (!m_pDragMessage)
        return;
    if (m_pDragImage)
        m_pDragImage->move(m_pSplitter->mapFromGlobal(global) -
                           m_pDragImage->property("hotSpot").toPoint());
    CTreeCtrl& folders = *GetFolderTree();
    QWidget* viewport = folders.GetWidget()->viewport();
    const QPoint at = viewport->mapFromGlobal(global);
    HTREEITEM item = viewport->rect().contains(at) ? folders.HitTest(at) : nullptr;
    // Touches the highlight only when the mouse reaches another item, not at every move.
    if (item != folders.GetDropHilightItem())
        folders.SelectDropTarget(item);
    // The highlight follows whatever item is under the mouse, even one that refuses the message;
    // the cursor shape is what shows whether a drop would work.
    const Qt::CursorShape shape = DropTarget(global) ? Qt::ArrowCursor : Qt::ForbiddenCursor;
    if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() != shape)
        QApplication::changeOverrideCursor(shape);
}

void CMailboxFrame::EndDrag(QPoint global, bool bCtrl)
{
    // A second end of the same drag stops here, so the cursor is not restored twice.
    if (!m_pDragMessage)
        return;
    GetMessageTree()->ReleaseCapture();
    m_pDragImage.reset();
    GetFolderTree()->SelectDropTarget(nullptr);
    QApplication::restoreOverrideCursor();
    // Worked out before m_pDragMessage is cleared, because DropTarget finds no target without it.
    const std::optional<DWORD> target = DropTarget(global);
    CMessage* message = m_pDragMessage;
    m_pDragMessage = nullptr;
    // Dropped outside a folder that accepts it, the message stays where it is; the image,
    // highlight, capture and cursor have already been put back.
    if (!target)
        return;
    // Held until the document has finished, since its changes can ask for refills while the
    // message is still being worked on.
    LockMessagePane();
    const DWORD id = message->GetHeader()->dwMessageId;
    // Ctrl is tested first, so with it held the drop is a copy whatever the target. Without it,
    // the deleted folder goes through the message's own Delete instead of a plain move.
    if (bCtrl)
        m_doc.CopyMessage(id, *target);
    else if (*target == CFolder::kDeleted)
        message->Delete();
    else
        m_doc.MoveMessage(id, *target);
    UnlockMessagePane();
}
