// The mailbox window on real mailboxes: its trees, the order of messages, the selection kept per
// folder, dragging messages onto folders, commands that refill once, mailbox locks and layout.
#include "WindowsFixture.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "tests/support/WaitFor.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/CHelpWindow.h"
#include "windows/CMailboxFrame.h"
#include "windows/CMessageInfoWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

namespace {

// Gives the texts of the direct children in the order shown, without going down into their own
// children. A parent without children gives an empty vector.
std::vector<std::string> childTexts(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

// Reads the ids from the store in the folder's own order, not in the order of the message tree. A
// missing folder gives the same empty result as an empty one, so callers that care must check for
// the folder first.
std::vector<DWORD> idsIn(const CMailboxDoc& doc, DWORD folderType)
{
    std::vector<DWORD> ids;
    if (const CFolder* folder = doc.GetFolder(folderType)) {
        // The position is moved on by GetNextMessage itself, and a null message marks the end.
        CFolder::Position position = folder->GetFirstMessagePosition();
        while (const CMessage* message = folder->GetNextMessage(position))
            ids.push_back(message->GetHeader()->dwMessageId);
    }
    return ids;
}

// Compares the stored pointer, so a clone with the same message id is not taken for its original.
// Returns null when the object has no item. A refill makes new items, so look the item up again
// after one.
HTREEITEM itemOf(CTreeCtrl& tree, const void* data)
{
    for (QTreeWidgetItemIterator it(tree.GetWidget()); *it; ++it)
        if (tree.GetItemData(*it) == data)
            return *it;
    return nullptr;
}

// A drag as the user makes it: press on the message, move down the tree, over the folder, release.
struct DragResult
{
    // Read after the first move and before the mouse reaches the folder tree, so it tells whether
    // the message may be dragged, not whether the folder takes it.
    bool bStarted = false;
    // Stays an arrow when no override cursor is set, which is also how an accepting folder shows
    // itself; a refusing one shows Qt::ForbiddenCursor.
    Qt::CursorShape overTarget = Qt::ArrowCursor;
};

// Sends the whole gesture to the viewport of the message tree, even while the mouse is over the
// folders, as Qt does for a widget holding the pressed button. The global position in each event
// tells the frame where the mouse is. The caller must have the message's folder selected, or the
// message has no item.
DragResult dragOnto(CMailboxFrame& frame, CMessage& message, CFolder& folder, bool bCtrl)
{
    CTreeCtrl& messages = *frame.GetMessageTree();
    CTreeCtrl& folders = *frame.GetFolderTree();
    QWidget* viewport = messages.GetWidget()->viewport();
    HTREEITEM source = itemOf(messages, &message);
    HTREEITEM target = itemOf(folders, &folder);
    // The ASSERT macros cannot be used in a function that returns a value, so a missing item is
    // reported here and the function then leaves by hand.
    EXPECT_TRUE(source && target);
    if (!source || !target)
        return {};
    // The start is in the coordinates of the message viewport, the target in global ones, because
    // the two trees are different widgets. Both are worked out before the press, while the items
    // found are certain to exist.
    const QPoint start = messages.GetItemRect(source).center();
    const QPoint over =
        folders.GetWidget()->viewport()->mapToGlobal(folders.GetItemRect(target).center());
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The event is built by hand to say that the left button is held during the move: no button
    // caused the event, but Qt::LeftButton is in the state.
    auto move = [&](QPoint global) {
        QMouseEvent event(QEvent::MouseMove, QPointF(viewport->mapFromGlobal(global)),
                          QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // A first move of 20 pixels, still inside the message tree, is meant to start the drag; a
    // press alone does not.
    move(viewport->mapToGlobal(start + QPoint(0, 20)));
    DragResult result;
    result.bStarted = frame.IsDragging();
    move(over);
    if (QApplication::overrideCursor())
        result.overTarget = QApplication::overrideCursor()->shape();
    // Ctrl is put on the release alone, and the moves carry no modifier. Copy or move is therefore
    // decided at the drop, and the cursor seen over the folder is the same for both.
    const Qt::KeyboardModifiers modifiers = bCtrl ? Qt::ControlModifier : Qt::NoModifier;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(viewport->mapFromGlobal(over)),
                        QPointF(over), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &release);
    // Holds for drags that never started too: after the release no drag may be running and no
    // override cursor may be left on the application.
    EXPECT_FALSE(frame.IsDragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    return result;
}

class MailboxFrameTest : public WindowsTest
{
protected:
    // Each turn of the loop draws an id until one above 5 comes, and that one is used up as well.
    // Messages made later by the fixture so cannot take the id of a reserved message that a test
    // adds by hand.
    void SetUp() override
    {
        WindowsTest::SetUp();
        // Ids 1 and 5 are reserved for messages of their own; ordinary ones start above them.
        while (NextMessageId() <= 5) {
        }
    }

    CMailboxFrame& OpenFrame(CMailboxDoc& doc)
    {
        CMailboxFrame* frame = CMailboxFrame::Open(doc, *m_app, *m_app, m_app->GetResources());
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
};

} // namespace

TEST_F(MailboxFrameTest, TreesFillUnreadIsBoldAndSelectionIsKeptPerFolder)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    // The unread message is the older of the two, at 2000 against 3000, so order and bold text are
    // checked apart from each other: the newest message comes first although it is not the bold
    // one.
    CIncoming* unread = Receive(doc, "Unread", 2000, true);
    AddFax(doc, *unread);
    AddSound(doc, *unread);
    unread->Refresh();
    CIncoming* read = Receive(doc, "Read", 3000, false);
    // Later is added before Earlier, so a tree that merely kept the order of adding would fail.
    COutgoing* later = Outgoing(doc, CFolder::kDrafts, "Later", 5000);
    COutgoing* earlier = Outgoing(doc, CFolder::kDrafts, "Earlier", 4000);

    CMailboxFrame& frame = OpenFrame(doc);
    CTreeCtrl& folders = *frame.GetFolderTree();
    CTreeCtrl& messages = *frame.GetMessageTree();
    EXPECT_EQ(frame.GetWindowText(), "12 - Anna");
    HTREEITEM root = folders.GetRootItem();
    EXPECT_EQ(folders.GetItemText(root), "Anna");
    // The expected names are taken from the mailbox in its own order, leaving out folders that are
    // not to be shown, so the test holds no fixed list of folders.
    std::vector<std::string> shown;
    for (const auto& folder : doc.GetFolders())
        if (folder->m_bShown)
            shown.push_back(folder->GetDescription());
    EXPECT_EQ(childTexts(folders, root), shown);

    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kInbox)));
    HTREEITEM inbox = messages.GetRootItem();
    EXPECT_EQ(messages.GetItemText(inbox), doc.GetFolder(CFolder::kInbox)->GetRecord().strName);
    // Newest first among incoming messages; unread ones and their parts are bold.
    HTREEITEM first = messages.GetChildItem(inbox);
    HTREEITEM second = messages.GetNextSiblingItem(first);
    EXPECT_EQ(messages.GetItemData(first), read);
    EXPECT_EQ(messages.GetItemData(second), unread);
    EXPECT_FALSE(messages.IsItemBold(first));
    EXPECT_TRUE(messages.IsItemBold(second));
    // The fax and the sound added above, each an item below its message.
    ASSERT_EQ(second->childCount(), 2);
    EXPECT_TRUE(messages.IsItemBold(second->child(0)));
    EXPECT_TRUE(messages.IsItemBold(second->child(1)));
    // On the first visit to a folder its first message is selected.
    EXPECT_EQ(messages.GetSelectedItem(), first);

    // The second message is chosen because the first is what a folder selects by itself; only so
    // can the return to the Inbox show that the choice was remembered.
    messages.SelectItem(second);
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kDrafts)));
    // Oldest first among outgoing messages.
    HTREEITEM drafts = messages.GetRootItem();
    EXPECT_EQ(messages.GetItemData(messages.GetChildItem(drafts)), earlier);
    EXPECT_EQ(messages.GetItemData(messages.GetNextSiblingItem(messages.GetChildItem(drafts))),
              later);
    // The folder shown is also written to the mailbox, not just kept in the frame.
    EXPECT_EQ(doc.GetCurrentFolder(), static_cast<int>(CFolder::kDrafts));

    // Back in the Inbox the message chosen there last is selected again.
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kInbox)));
    EXPECT_EQ(frame.GetSelectedMessage(), unread);
    // An empty folder shows only its root item, with nothing selected.
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kSentMail)));
    EXPECT_EQ(messages.GetChildItem(messages.GetRootItem()), nullptr);
    EXPECT_EQ(frame.GetSelectedMessage(), nullptr);
}

TEST_F(MailboxFrameTest, MessageOrderIsTotalInAFolderOfIncomingAndOutgoingMessages)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    // The times are neither rising nor falling, so the expected order cannot come about by the
    // order of adding.
    for (std::int64_t t : {3000, 1000, 2000})
        Receive(doc, "in", t, false);
    // Outgoing messages beside them in the same folder, as an older release could leave them.
    for (std::int64_t t : {2500, 500, 2500}) {
        // The message is made as an ordinary draft and then carried over by hand: detaching hands
        // over ownership, the header gets the new folder id, and the Inbox takes the object.
        // Header and tree must agree on the folder.
        COutgoing* outgoing = Outgoing(doc, CFolder::kDrafts, "out", t);
        std::unique_ptr<CTreeObject> moved = doc.GetFolder(CFolder::kDrafts)->DetachChild(outgoing);
        static_cast<CMessage*>(moved.get())->GetHeader()->dwFolderId = CFolder::kInbox;
        doc.GetFolder(CFolder::kInbox)->AddChild(std::move(moved));
    }
    CMailboxFrame& frame = OpenFrame(doc);
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kInbox)));
    CTreeCtrl& messages = *frame.GetMessageTree();
    // Times of outgoing messages are stored negated, so one vector shows both the time and the
    // kind of each row: 2500 would be incoming, -2500 is outgoing.
    std::vector<std::int64_t> order;
    std::vector<DWORD> ids;
    for (HTREEITEM item = messages.GetChildItem(messages.GetRootItem()); item;
         item = messages.GetNextSiblingItem(item)) {
        auto* message = static_cast<CMessage*>(messages.GetItemData(item));
        ids.push_back(message->GetHeader()->dwMessageId);
        if (auto* in = dynamic_cast<CIncoming*>(message))
            order.push_back(in->GetIncomingRecord()->timeReceived.GetTime());
        else
            order.push_back(
                -static_cast<COutgoing*>(message)->GetOutgoingRecord()->timeMessage.GetTime());
    }
    // Incoming newest first, then outgoing oldest first (shown negated).
    EXPECT_EQ(order, (std::vector<std::int64_t>{3000, 2000, 1000, -500, -2500, -2500}));
    // The two of one time by their ids: the order is total, whatever order they were added in.
    ASSERT_EQ(ids.size(), 6u);
    // The last two rows are the outgoing messages of time 2500. With nothing but equal times to
    // compare, the smaller id comes first.
    EXPECT_LT(ids[4], ids[5]);
}

TEST_F(MailboxFrameTest, DragTableHoldsOnTheMailboxReloadedFromDisk)
{
    {
        // The block ends the life of this reference, as Reload below gives back another one that
        // has to be used from then on.
        CMailboxDoc& doc = MakeMailbox(12, "Anna");
        // These two folders are added by hand so that the table can meet folders beyond the usual
        // ones, both after a load and in the tree.
        for (DWORD type : {DWORD{CFolder::kOldFaxQueue}, DWORD{CFolder::kType10}}) {
            FOLDER_RECORD record;
            record.dwFolderType = type;
            record.dwMailboxId = 12;
            record.strName = "Folder " + std::to_string(type);
            doc.AddFolder(std::make_unique<CFolder>(m_app->GetStoreContext(), record));
        }
        Receive(doc, "Move me", 1000, false);
    }
    CMailboxDoc& doc = Reload(12);
    CMailboxFrame& frame = OpenFrame(doc);

    struct Case
    {
        DWORD target;
        bool bCtrl;
        const char* outcome; // refused, moved, copied, deleted
    };
    // The order counts, since one message serves the whole table. Refusals leave it in the Inbox,
    // the copy leaves it there too, and the move comes last because it empties the Inbox.
    const Case cases[] = {
        {CFolder::kInbox, false, "refused"}, // its own folder
        {CFolder::kOutbox, false, "refused"},      {CFolder::kSentMail, false, "refused"},
        {CFolder::kOldFaxQueue, false, "refused"}, {CFolder::kType10, false, "refused"},
        {CFolder::kDrafts, true, "copied"},        {CFolder::kDrafts, false, "moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.bCtrl ? " with Ctrl" : ""));
        CFolder* target = doc.GetFolder(c.target);
        if (!target) {
            // Opening the mailbox moved the old fax queue into Drafts and removed it.
            EXPECT_EQ(c.target, DWORD{CFolder::kOldFaxQueue});
            EXPECT_STREQ(c.outcome, "refused");
            continue;
        }
        if (!itemOf(*frame.GetFolderTree(), target)) {
            // A folder the store does not show takes no drop either.
            EXPECT_STREQ(c.outcome, "refused");
            continue;
        }
        ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kInbox)));
        // The Inbox holds the one message, so selecting the folder is enough to have it selected.
        CMessage* message = frame.GetSelectedMessage();
        ASSERT_NE(message, nullptr);
        // Taken before the drag, because afterwards the message is looked for by its id in both
        // folders and the pointer is not used again.
        const DWORD id = message->GetHeader()->dwMessageId;
        const auto inboxBefore = idsIn(doc, CFolder::kInbox);
        const auto targetBefore = idsIn(doc, c.target);
        const DragResult drag = dragOnto(frame, *message, *target, c.bCtrl);
        EXPECT_TRUE(drag.bStarted);
        const bool refused = std::string(c.outcome) == "refused";
        // The answer is visible before the release: a folder that will refuse the drop shows the
        // forbidden cursor while the mouse is over it.
        EXPECT_EQ(drag.overTarget, refused ? Qt::ForbiddenCursor : Qt::ArrowCursor);
        const auto inbox = idsIn(doc, CFolder::kInbox);
        const auto inTarget = idsIn(doc, c.target);
        if (refused) {
            EXPECT_EQ(inbox, inboxBefore);
            EXPECT_EQ(inTarget, targetBefore);
        } else if (std::string(c.outcome) == "copied") {
            EXPECT_EQ(inbox, inboxBefore);
            // For a copy the count is checked and not the id: the Inbox must be unchanged and
            // Drafts one message longer.
            EXPECT_EQ(inTarget.size(), targetBefore.size() + 1);
        } else {
            // A move keeps the id, so the same number must be gone from the Inbox and present in
            // Drafts.
            EXPECT_TRUE(std::find(inbox.begin(), inbox.end(), id) == inbox.end());
            EXPECT_TRUE(std::find(inTarget.begin(), inTarget.end(), id) != inTarget.end());
        }
    }

    // Dropping onto the deleted-messages folder deletes; the copy in Drafts goes there.
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kDrafts)));
    CMessage* draft = frame.GetSelectedMessage();
    ASSERT_NE(draft, nullptr);
    const DWORD draftId = draft->GetHeader()->dwMessageId;
    dragOnto(frame, *draft, *doc.GetFolder(CFolder::kDeleted), false);
    // Deleting by drag is a move as well: the draft's id is found again in the deleted-messages
    // folder.
    const auto deleted = idsIn(doc, CFolder::kDeleted);
    EXPECT_TRUE(std::find(deleted.begin(), deleted.end(), draftId) != deleted.end());
}

TEST_F(MailboxFrameTest, SendingMessagesReservedIdsAndReferenceCopiesDoNotDrag)
{
    CMailboxDoc& system = MakeMailbox(0, "General");
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    COutgoing* sending = Outgoing(doc, CFolder::kOutbox, "Sending", 1000);
    // One recipient in the sending state is enough to keep the message from being dragged.
    sending->GetRecipients().front()->m_wStatus = COutgoing::kStatusSending;
    // These messages are put together by hand because the fixture hands out ids above 5. Their
    // times are 101 and 105, and AddMessage answers 0 on success.
    for (DWORD reserved : {DWORD{1}, DWORD{5}}) {
        MSG_HEADER header;
        header.dwMessageId = reserved;
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = 12;
        INCOMING_RECORD record;
        record.timeReceived = CTime(100 + reserved);
        std::unique_ptr<CMessage> message =
            std::make_unique<CIncoming>(m_app->GetStoreContext(), header, record);
        ASSERT_EQ(doc.AddMessage(message), 0);
    }
    // A reference copy: the system mailbox's tree holds a message of mailbox 12.
    CIncoming* original = Receive(doc, "Original", 1000, true);
    std::unique_ptr<CTreeObject> copy = original->Clone();
    auto* reference = static_cast<CMessage*>(copy.get());
    // The copy's holder is now mailbox 0 while its header still names mailbox 12. That difference
    // is what makes it a reference copy.
    reference->m_idHolderMailbox = 0;
    // Ownership goes to the folder, but the object stays where it is, so reference remains usable
    // below.
    system.GetFolder(CFolder::kInbox)->AddChild(std::move(copy));
    system.Changed();

    CMailboxFrame& frame = OpenFrame(doc);
    struct Case
    {
        DWORD folder;
        CMessage* message;
    };
    std::vector<Case> cases = {{CFolder::kOutbox, sending}};
    for (DWORD reserved : {DWORD{1}, DWORD{5}})
        cases.push_back({CFolder::kInbox, doc.FindMessage(reserved)});
    for (const Case& c : cases) {
        ASSERT_NE(c.message, nullptr);
        SCOPED_TRACE(c.message->GetHeader()->dwMessageId);
        ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(c.folder)));
        // Drafts takes an ordinary message from the Inbox, as the drag table shows, so a refusal
        // here must come from the message and not from the folder.
        const DragResult drag =
            dragOnto(frame, *c.message, *doc.GetFolder(CFolder::kDrafts), false);
        EXPECT_FALSE(drag.bStarted);
        EXPECT_EQ(c.message->GetHeader()->dwFolderId, c.folder);
    }

    // The copy lives in the system mailbox, so it needs a frame of that mailbox; the first frame
    // has no item for it.
    CMailboxFrame& systemFrame = OpenFrame(system);
    ASSERT_TRUE(systemFrame.SelectFolder(system.GetFolder(CFolder::kInbox)));
    const DragResult drag =
        dragOnto(systemFrame, *reference, *system.GetFolder(CFolder::kDrafts), false);
    EXPECT_FALSE(drag.bStarted);
    // The system mailbox's Drafts started empty and must still be, so no copy was made on the way
    // either.
    EXPECT_EQ(idsIn(system, CFolder::kDrafts).size(), 0u);
}

TEST_F(MailboxFrameTest, ACommandMovingThreeMessagesRefillsOnceAndLocksBalance)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    for (std::int64_t t : {1000, 2000, 3000})
        Outgoing(doc, CFolder::kDrafts, "draft", t);
    // Counted before the frame opens. An open frame holds exactly one lock, so the number must be
    // one higher until WM_CLOSE and back to this value after it.
    const int locksBefore = doc.m_iLockCount;
    CMailboxFrame& frame = OpenFrame(doc);
    EXPECT_EQ(doc.m_iLockCount, locksBefore + 1);
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kDrafts)));

    // Read after the folder was selected, as that fills the tree too and would spoil the count.
    const int fills = frame.GetMessageTreeFillCount();
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_FOLDER_EMPTY), 0), 0);
    EXPECT_EQ(idsIn(doc, CFolder::kDrafts).size(), 0u);
    EXPECT_EQ(idsIn(doc, CFolder::kDeleted).size(), 3u);
    // Three messages leave the folder, yet the tree is filled once and not once per message.
    EXPECT_EQ(frame.GetMessageTreeFillCount(), fills + 1);
    EXPECT_EQ(doc.m_iLockCount, locksBefore + 1);

    // A message command takes and gives back its own hold on the mailbox.
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kDeleted)));
    ASSERT_NE(frame.GetSelectedMessage(), nullptr);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_MESSAGE_UNDELETE), 0), 0);
    // One lock above the start means that just the frame's own is left after the command.
    EXPECT_EQ(doc.m_iLockCount, locksBefore + 1);

    frame.SendMessage(WM_CLOSE);
    // A closed frame is no longer found under its mailbox id, and its lock has been given back.
    EXPECT_EQ(CMailboxFrame::Find(12), nullptr);
    EXPECT_EQ(doc.m_iLockCount, locksBefore);
}

TEST_F(MailboxFrameTest, LayoutValuesSurviveCloseAndReload)
{
    struct Case
    {
        std::int32_t folderWidth;
        std::int32_t messageWidth;
    };
    // Zero and out-of-range widths take the default layout: a quarter and three quarters, the
    // folder pane wider where the folder names need it, up to half.
    for (const Case& c : {Case{0, 0}, Case{-5, 400}, Case{99999, 300}}) {
        SCOPED_TRACE(c.folderWidth);
        // The first turn makes the mailbox. Later turns find it open, since the turn before ended
        // with a reload, and write the next pair of widths into it.
        CMailboxDoc* doc = CMailboxDoc::GetOpenMailbox(m_app->GetStoreContext(), 12);
        if (!doc)
            doc = &MakeMailbox(12, "Anna");
        // Each case has at least one width that cannot be used. In the second and third the
        // message width alone looks usable, yet both panes take the default layout.
        doc->SetFolderPaneSize({c.folderWidth, 0});
        doc->SetMessagePaneSize({c.messageWidth, 0});
        doc->SetToolBarShown(FALSE);
        CMailboxFrame& frame = OpenFrame(*doc);
        const int width = frame.GetSplitter()->width();
        const QList<int> sizes = frame.GetSplitter()->sizes();
        ASSERT_EQ(sizes.size(), 2);
        // For a splitter 800 wide the folder pane may be 196 to 400: a quarter less 4 pixels for
        // rounding, up to a half. The two panes together must come to 800 within 8, which leaves
        // room for the handle.
        EXPECT_GE(sizes[0], width / 4 - 4);
        EXPECT_LE(sizes[0], width / 2);
        EXPECT_NEAR(sizes[0] + sizes[1], width, 8);
        const QTreeWidget* folders = frame.GetFolderTree()->GetWidget();
        // The iterator takes a non-const tree, hence the cast; nothing is changed. For each item
        // the left edge, the icon and the text measured in the item's own font must fit into the
        // viewport, so no folder name is cut off.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(folders)); *it; ++it)
            EXPECT_LE(folders->visualItemRect(*it).left() + folders->iconSize().width() +
                          QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)),
                      folders->viewport()->width())
                << (*it)->text(0).toStdString();
        EXPECT_FALSE(frame.GetToolBar().IsVisible());
        EXPECT_TRUE(frame.GetStatusBar().IsVisible());
        frame.SendMessage(WM_CLOSE);
        // Closing the frame writes the widths it really had into the mailbox, in place of the
        // unusable values set above.
        EXPECT_EQ(doc->GetFolderPaneSize().cx, sizes[0]);
        EXPECT_EQ(doc->GetMessagePaneSize().cx, sizes[1]);

        // Reloaded from disk, the window opens as it was left.
        CMailboxDoc& reloaded = Reload(12);
        EXPECT_EQ(reloaded.GetFolderPaneSize().cx, sizes[0]);
        EXPECT_FALSE(reloaded.IsToolBarShown());
        CMailboxFrame& again = OpenFrame(reloaded);
        // The saved widths are usable now, so they are taken exactly and not worked out again from
        // the default layout.
        EXPECT_EQ(again.GetSplitter()->sizes(), sizes);
        again.SendMessage(WM_CLOSE);
    }
}

TEST_F(MailboxFrameTest, TheInformationWindowFirstOpensBesideTheFrameAndLaterWhereItWasLeft)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CMailboxFrame& frame = OpenFrame(doc);
    QWidget* window = frame.GetWidget();
    // A small frame near the corner is meant to leave space on the screen for the other window
    // beside it.
    window->setGeometry(40, 40, 300, 240);
    frame.SendMessage(WM_COMMAND, ID_VIEW_INFO_WINDOW);
    ASSERT_TRUE(frame.IsInfoWindowOn());
    QWidget* info = frame.GetInfoWindow()->GetWidget();
    ASSERT_TRUE(info->isVisible());
    // The available part of the screen, without areas kept by the desktop, has to hold the
    // information window together with its frame.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_FALSE(info->frameGeometry().intersects(window->frameGeometry()));
    EXPECT_TRUE(screen.contains(info->frameGeometry()));
    EXPECT_EQ(info->frameGeometry().top(), window->frameGeometry().top());

    // Moved by the user, switched off and on: where the user left it.
    info->move(screen.left() + 5, screen.bottom() - info->frameGeometry().height() - 5);
    // Read back after the move instead of using the wanted point, so the comparison below is with
    // the place the window really got.
    const QPoint left = info->pos();
    // The same command switches the window off and on again. Hiding must not lose its position.
    frame.SendMessage(WM_COMMAND, ID_VIEW_INFO_WINDOW);
    EXPECT_FALSE(info->isVisible());
    frame.SendMessage(WM_COMMAND, ID_VIEW_INFO_WINDOW);
    EXPECT_EQ(info->pos(), left);
    frame.SendMessage(WM_CLOSE);
}

TEST_F(MailboxFrameTest, PartUpdatesNeverOpenAClosedMailbox)
{
    CMailboxDoc& system = MakeMailbox(0, "General");
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* original = Receive(doc, "Original", 1000, true);
    CFax* fax = AddFax(doc, *original);
    // The clone brings its parts along, so the system mailbox can show the fax even when mailbox
    // 12, which holds the original, is closed.
    std::unique_ptr<CTreeObject> copy = original->Clone();
    static_cast<CMessage*>(copy.get())->m_idHolderMailbox = 0;
    system.GetFolder(CFolder::kInbox)->AddChild(std::move(copy));
    system.Changed();
    (void)fax;
    // Mailbox 12 is closed from here on; only the system mailbox is open.
    m_app->CloseMailbox(12);
    // The mailbox was closed by hand here, so its id is taken out of the fixture's m_held as well
    // to keep the two in step.
    m_held.erase(std::find(m_held.begin(), m_held.end(), 12));
    ASSERT_EQ(CMailboxDoc::GetOpenMailbox(m_app->GetStoreContext(), 12), nullptr);

    CMailboxFrame& frame = OpenFrame(system);
    ASSERT_TRUE(frame.SelectFolder(system.GetFolder(CFolder::kInbox)));
    CTreeCtrl& messages = *frame.GetMessageTree();
    HTREEITEM message = messages.GetChildItem(messages.GetRootItem());
    ASSERT_NE(message, nullptr);
    ASSERT_GT(message->childCount(), 0);
    // A part must be selected, as ID_FAX_OPEN concerns a part and the frame would otherwise have
    // nothing to look up.
    messages.SelectItem(message->child(0));
    ASSERT_NE(frame.GetSelectedComponent(), nullptr);

    // Asks the frame whether the command may be used. The mailbox with the original is closed, so
    // the answer has to be no, without opening it to find out.
    CCmdUI update(ID_FAX_OPEN);
    frame.RouteUpdate(update);
    EXPECT_FALSE(update.IsEnabled());
    // The idle update is the second way to the same question; after both, mailbox 12 must still be
    // closed and no message box shown.
    frame.RunIdleUpdate();
    EXPECT_EQ(CMailboxDoc::GetOpenMailbox(m_app->GetStoreContext(), 12), nullptr);
    EXPECT_TRUE(m_user.m_boxes.empty());
}

TEST_F(MailboxFrameTest, ACommandOnAVanishedMessageSaysSoAndChangesNothingElse)
{
    CMailboxDoc& system = MakeMailbox(0, "General");
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* original = Receive(doc, "Original", 1000, true);
    std::unique_ptr<CTreeObject> copy = original->Clone();
    static_cast<CMessage*>(copy.get())->m_idHolderMailbox = 0;
    system.GetFolder(CFolder::kInbox)->AddChild(std::move(copy));
    // Takes away the original and leaves its copy in the system mailbox, which now refers to a
    // message that cannot be found. The pointer original is not used after this.
    doc.RemoveMessage(original);

    CMailboxFrame& frame = OpenFrame(system);
    ASSERT_TRUE(frame.SelectFolder(system.GetFolder(CFolder::kInbox)));
    ASSERT_NE(frame.GetSelectedMessage(), nullptr);
    // Counted on the mailbox of the vanished message, because the command has to look there; it
    // must give back its hold also when it finds nothing.
    const int locks = doc.m_iLockCount;
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_MESSAGE_OPEN), 0), 0);
    ASSERT_EQ(m_user.m_boxes.size(), 1u);
    // The user is told once and in these words, and no second box follows.
    EXPECT_EQ(m_user.m_boxes[0],
              "This message no longer exists in its mailbox. It is taken off the list.");
    EXPECT_EQ(doc.m_iLockCount, locks);
    EXPECT_EQ(idsIn(doc, CFolder::kInbox).size(), 0u);
}

TEST_F(MailboxFrameTest, ADragThatLosesTheMouseEndsAsARefusedDrop)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Stay", 1000, false);
    CMailboxFrame& frame = OpenFrame(doc);
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kInbox)));
    CTreeCtrl& messages = *frame.GetMessageTree();
    QWidget* viewport = messages.GetWidget()->viewport();
    const QPoint start = messages.GetItemRect(itemOf(messages, message)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The same move as in dragOnto, with the left button held and 20 pixels down. The drag has to
    // be running before the mouse is taken away.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 20)),
                     QPointF(viewport->mapToGlobal(start + QPoint(0, 20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(frame.IsDragging());
    // Qt sends this event to a widget that loses the mouse grab. No release will follow, so the
    // frame must end the drag here or keep its state and cursor.
    QEvent lost(QEvent::UngrabMouse);
    QApplication::sendEvent(viewport, &lost);
    EXPECT_FALSE(frame.IsDragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The message stays in its folder, just as after a drop that is refused.
    EXPECT_EQ(message->GetHeader()->dwFolderId, DWORD{CFolder::kInbox});
}

TEST_F(MailboxFrameTest, HelpShowsTheWindowsAndTheCommandsTopics)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CMailboxFrame& frame = OpenFrame(doc);
    // The topic shown for a request: its id, 0 for the index.
    const auto shown = [&](int type, int id) {
        HELPINFO info;
        info.iContextType = type;
        info.iCtrlId = id;
        // The request is passed by address. SendMessage returns after the frame has handled it, so
        // a local structure lives long enough.
        EXPECT_EQ(frame.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
        CHelpWindow* window = CHelpWindow::Current();
        // Three outcomes are kept apart: -1 when there is no help window, 0 when it shows no topic
        // id, which is the index, and otherwise the id.
        const long topic = window ? static_cast<long>(window->ShownContextId().value_or(0)) : -1;
        if (window)
            window->hide();
        return topic;
    };
    // A request for the window itself gets the frame's own topic, whatever the control id; one for
    // a menu item goes by the command.
    EXPECT_EQ(shown(HELPINFO_WINDOW, 0), 45);
    EXPECT_EQ(shown(HELPINFO_MENUITEM, ID_MESSAGE_OPEN), 288);
    EXPECT_EQ(shown(HELPINFO_MENUITEM, ID_MAILBOX_PROPERTIES), 281);
    // A command without a topic falls back to the index instead of showing nothing.
    EXPECT_EQ(shown(HELPINFO_MENUITEM, 12345), 0);
    // F1 on an open menu's command asks the same.
    EXPECT_TRUE(frame.OnMenuHelp(ID_FOLDER_EMPTY));
    ASSERT_NE(CHelpWindow::Current(), nullptr);
    // This way takes the command id directly and not through WM_HELP, but it must end at the
    // command's topic all the same.
    EXPECT_EQ(CHelpWindow::Current()->ShownContextId().value_or(0), 283u);
    CHelpWindow::Current()->hide();
}

TEST_F(MailboxFrameTest, ThePartChosenOrDoubleClickedIsTheOneOpenedAcrossARefill)
{
    RecordingViews views(*m_app, m_views.get());
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Offer", 2000, false);
    CFax* fax = AddFax(doc, *message);
    message->Refresh();
    CMailboxFrame& frame = OpenFrame(doc);
    const std::string part = RecordingViews::Shown(*fax);
    ASSERT_TRUE(frame.SelectFolder(doc.GetFolder(CFolder::kInbox)));
    CTreeCtrl& messages = *frame.GetMessageTree();
    QWidget* viewport = messages.GetWidget()->viewport();
    // Looks the item up on every call, because a refill replaces the items and a position found
    // earlier would belong to an old one.
    auto at = [&](const CTreeObject* object) {
        return messages.GetItemRect(itemOf(messages, object)).center();
    };
    // A new message arriving fills the tree again, with new items.
    std::int64_t received = 3000;
    // Each refill adds a message newer than Offer, the first at 3001 against 2000. It goes in at
    // the top, so Offer moves down a row and a selection kept by row number would be wrong.
    auto refill = [&] {
        Receive(doc, "Later", ++received, false);
        frame.FillMessageTree();
    };

    struct Case
    {
        const char* name;
        std::function<void()> steps;
        std::string shown;
    };
    // Each case puts a refill or another selected item between choosing and opening. The object
    // chosen must be opened, not whatever stands at its old place or was selected before.
    const Case cases[] = {
        {"the part clicked, a refill, Enter",
         [&] {
             QTest::mouseClick(viewport, Qt::LeftButton, {}, at(fax));
             refill();
             QTest::keyClick(messages.GetWidget(), Qt::Key_Return);
         },
         part},
        {"a double click on the part while its message is selected",
         [&] {
             QTest::mouseClick(viewport, Qt::LeftButton, {}, at(message));
             QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(fax));
         },
         part},
        {"a double click on the part, a refill before its open runs",
         [&] {
             QTest::mouseClick(viewport, Qt::LeftButton, {}, at(fax));
             QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(fax));
             refill();
         },
         part},
        {"the message clicked, a refill, Enter",
         [&] {
             QTest::mouseClick(viewport, Qt::LeftButton, {}, at(message));
             refill();
             QTest::keyClick(messages.GetWidget(), Qt::Key_Return);
         },
         "message Offer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        views.m_shown.clear();
        c.steps();
        // The open does not have to happen within the double click itself, so the test waits. This
        // is also what lets a refill slip in before it in the third case.
        ASSERT_TRUE(kx::test::waitFor([&] { return !views.m_shown.empty(); }));
        // Exactly one entry: an Enter or a double click must not open both the part and its
        // message.
        EXPECT_EQ(views.m_shown, std::vector<std::string>{c.shown});
    }

    // A part gone by the refill leaves its message selected.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(fax));
    ASSERT_EQ(frame.GetSelectedComponent(), fax);
    // The part is taken from the message before the refill, so its selection cannot be restored
    // and falls back to the message. fax is not used after this.
    message->RemoveChild(fax);
    refill();
    EXPECT_EQ(frame.GetSelectedComponent(), nullptr);
    EXPECT_EQ(frame.GetSelectedMessage(), message);
    frame.SendMessage(WM_CLOSE);
}

TEST_F(MailboxFrameTest, ThePaneClickedIntoHasTheKeyboardWhenTheWindowIsActiveAgain)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    Receive(doc, "Offer", 2000, false);
    CMailboxFrame& frame = OpenFrame(doc);
    QWidget* window = frame.GetWidget();
    window->activateWindow();
    // Activation goes through the window system and takes time; a widget has no keyboard focus
    // until its window is active.
    ASSERT_TRUE(kx::test::waitFor([&] { return window->isActiveWindow(); }));
    // Both panes are tried in turn. A frame that always gave the keyboard to one fixed pane would
    // pass for that one and fail for the other.
    CTreeCtrl* panes[] = {frame.GetMessageTree(), frame.GetFolderTree()};
    for (CTreeCtrl* pane : panes) {
        SCOPED_TRACE(pane == frame.GetFolderTree() ? "folders" : "messages");
        QTest::mouseClick(pane->GetWidget()->viewport(), Qt::LeftButton, {},
                          pane->GetItemRect(pane->GetChildItem(pane->GetRootItem())).center());
        // Makes sure the click itself gave the pane the keyboard, since otherwise the check after
        // the activation would say nothing.
        ASSERT_TRUE(pane->GetWidget()->hasFocus());
        // The messages play a change to another program and back. On WA_ACTIVE the frame decides
        // who gets the keyboard, and it must be the pane used last.
        frame.SendMessage(WM_ACTIVATE, WA_INACTIVE);
        frame.SendMessage(WM_ACTIVATE, WA_ACTIVE);
        EXPECT_TRUE(pane->GetWidget()->hasFocus());
    }
    frame.SendMessage(WM_CLOSE);
}
