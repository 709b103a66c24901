// Frames, the menu model and its pop-up tracking, the tree control and the font conversion.
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CFrameWnd.h"
#include "platform/win/ui/CMenu.h"
#include "platform/win/ui/CTreeCtrl.h"
#include "platform/win/ui/LogFont.h"
#include "tests/support/PopupMenuUser.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Exercises the Win32-style UI classes on top of real Qt widgets. The menu tests share one sample
// bar, with 100, 101 and 300 under File and 200 under View; CTestFrame takes 100 to 199 and 200
// but leaves 300 to nobody, so routing, graying and checking can be told apart. The tree tests act
// on a CTreeCtrl through its methods or through made-up Qt events, and compare what its notify
// handler or callback recorded with the state of the tree. The last test turns a LOGFONT into
// bytes and into a QFont and back.
std::unique_ptr<CMenu> sampleMenu()
{
    auto file = std::make_unique<CMenu>();
    file->AppendMenu(MF_STRING, 100, "&Open");
    file->AppendMenu(MF_SEPARATOR);
    file->AppendMenu(MF_STRING, 101, "&Delete");
    file->AppendMenu(MF_STRING, 300, "&Unrouted");
    auto view = std::make_unique<CMenu>();
    view->AppendMenu(MF_STRING, 200, "&Tool bar");
    auto bar = std::make_unique<CMenu>();
    bar->AppendPopup(std::move(file), "&File");
    bar->AppendPopup(std::move(view), "&View");
    return bar;
}

class CTestFrame : public CFrameWnd
{
public:
    // Command ids in the order they reached the frame. Tests clear or compare the whole list, so a
    // command delivered twice would show.
    std::vector<UINT> m_commands;
    BOOL m_bDeleteEnabled = TRUE;

    CTestFrame()
    {
        // Both ends of the range belong to it. The first function runs the command, the second
        // answers when the menu asks for an item's state.
        AddCommandRange(
            100, 199,
            [this](UINT nID) {
                m_commands.push_back(nID);
                return TRUE;
            },
            [this](CCmdUI& update) {
                // FALSE means that this function has no say about the item. It is then enabled
                // because its range has a command function, as for id 100.
                if (update.m_nID != 101)
                    return FALSE;
                update.Enable(m_bDeleteEnabled);
                return TRUE;
            });
        // No command function, just an update. Its TRUE is enough to leave item 200 enabled,
        // though it sets the check mark alone.
        AddCommandRange(200, 200, nullptr, [](CCmdUI& update) {
            update.SetCheck(1);
            return TRUE;
        });
    }
};

// Separators and pop-ups are passed over because they carry no command id, and pop-ups are not
// searched. The tests use the result without a check, so they must ask for an id that is directly
// in the menu.
QAction* findAction(QMenu* menu, UINT nID)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->menu() && action->data().toUInt() == nID)
            return action;
    return nullptr;
}

} // namespace

TEST(MenuModel, ChangesAndCopies)
{
    auto menu = sampleMenu();
    // The ids are gathered pop-up by pop-up in menu order; the separator between 100 and 101 adds
    // nothing.
    EXPECT_EQ(menu->CommandIds(), (std::vector<UINT>{100, 101, 300, 200}));
    // The bar's first item is a pop-up and so has no command id, which is reported as -1 in an
    // unsigned value.
    EXPECT_EQ(menu->GetMenuItemID(0), 0xFFFFFFFFu);
    EXPECT_EQ(menu->GetSubMenu(0)->GetMenuItemID(0), 100u);

    // A copy is independent of its source.
    auto copy = kxhelpCopyMenu(menu.get(), FALSE);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(kxhelpCopyMenu(nullptr, TRUE));
    EXPECT_TRUE(menu->DeleteMenu(101, MF_BYCOMMAND)); // reaches into the pop-up
    // The first call already removed the item, so a second finds nothing and says so.
    EXPECT_FALSE(menu->DeleteMenu(101, MF_BYCOMMAND));
    // Position 1 of the bar is the whole View pop-up, so command 200 goes with it.
    EXPECT_TRUE(menu->DeleteMenu(1, MF_BYPOSITION));
    EXPECT_FALSE(menu->DeleteMenu(5, MF_BYPOSITION));
    EXPECT_EQ(menu->CommandIds(), (std::vector<UINT>{100, 300}));
    EXPECT_EQ(copy->CommandIds(), (std::vector<UINT>{100, 101, 300, 200}));
    // The text keeps its & mark in the copy.
    EXPECT_EQ(copy->GetMenuString(1, MF_BYPOSITION), "&View");

    // The return value is the state before the call: 0 for enabled here, then the gray that this
    // call has set. An id not in the menu gives -1.
    EXPECT_EQ(copy->EnableMenuItem(101, MF_MENU_GRAYED), 0u);
    EXPECT_EQ(copy->EnableMenuItem(101, 0), MF_MENU_GRAYED);
    EXPECT_EQ(copy->CheckMenuItem(999, MF_MENU_CHECKED), 0xFFFFFFFFu);
}

TEST(PopupMenu, TrackedChoiceReachesTheOwner)
{
    CTestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(9999, "Frame"));
    auto menu = sampleMenu();
    menu->GetSubMenu(0)->EnableMenuItem(300, MF_MENU_GRAYED);

    struct Case
    {
        UINT chosen;
        UINT flags;
        // Without TPM_RETURNCMD this is TRUE or FALSE for whether something was chosen; with it,
        // the chosen id or 0.
        UINT result;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {100, TPM_RIGHTBUTTON, TRUE, {100}},
        {100, TPM_RETURNCMD, 100, {}}, // the caller acts on the choice itself
        {300, TPM_RETURNCMD, 0, {}},   // a grayed item cannot be chosen
        {0, TPM_RIGHTBUTTON, FALSE, {}},
        {4242, TPM_RETURNCMD, 0, {}}, // not in the menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The frame is shared by the cases, so commands left from the one before would spoil the
        // comparison.
        frame.m_commands.clear();
        // Must exist before the call below, because TrackPopupMenu returns only after the choice
        // has been made; this object plays the user meanwhile.
        kx::test::PopupMenuUser user;
        user.pick = c.chosen;
        EXPECT_EQ(TrackPopupMenu(*menu, c.flags, 40, 50, &frame), c.result);
        // The menu is shown once even when nothing valid gets picked, so a result of 0 does not
        // come from a menu that stayed closed.
        EXPECT_EQ(user.shown, 1);
        EXPECT_EQ(user.items, (std::vector<UINT>{100, 101, 300, 200}));
        EXPECT_EQ(user.at, QPoint(40, 50));
        EXPECT_EQ(frame.m_commands, c.commands);
    }
}

TEST(Frame, MenuUpdatesRunBeforeTheMenuOpensAndCommandsRouteByRange)
{
    CTestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(9999, "Frame"));
    frame.SetMenu(sampleMenu());
    // The CMenu has become real Qt menus; from here on the test looks at what a user would see.
    const auto menus = frame.GetMainWindow()->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    QMenu* file = menus[0]->menu();
    QMenu* view = menus[1]->menu();

    // Changed after SetMenu, so the graying below shows that the frame is asked when the menu
    // opens and not when it is built.
    frame.m_bDeleteEnabled = FALSE;
    // Emitting the signal stands in for opening the menu, which is the moment the updates run.
    emit file->aboutToShow();
    EXPECT_TRUE(findAction(file, 100)->isEnabled());  // a range takes it: enabled
    EXPECT_FALSE(findAction(file, 101)->isEnabled()); // its update says no
    EXPECT_FALSE(findAction(file, 300)->isEnabled()); // nobody takes it
    emit view->aboutToShow();
    EXPECT_TRUE(findAction(view, 200)->isChecked());
    EXPECT_TRUE(findAction(view, 200)->isEnabled()); // its update answered

    frame.m_bDeleteEnabled = TRUE;
    // Opening it again asks afresh, so the item grayed a moment ago is enabled and can be
    // triggered.
    emit file->aboutToShow();
    EXPECT_TRUE(findAction(file, 101)->isEnabled());
    findAction(file, 101)->trigger();
    // 150 is in no menu but inside the range, so it is delivered; 300 is outside both ranges and
    // is dropped. With the triggered 101 that leaves {101, 150}.
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(150, 0), 0);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(300, 0), 0);
    EXPECT_EQ(frame.m_commands, (std::vector<UINT>{101, 150}));
}

TEST(TreeCtrl, ItemsOrderAndNotifications)
{
    QWidget parent;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 1));
    tree.GetWidget()->resize(200, 200);
    std::vector<NMTREEVIEW> seen;
    // Captured by reference, so the lines below can change what the handler returns without
    // installing a new one.
    LRESULT answer = 0;
    tree.SetNotifyHandler([&](NMTREEVIEW& nm) {
        seen.push_back(nm);
        return answer;
    });

    int a = 3, b = 1, c = 2, d = 1;
    HTREEITEM root = tree.InsertItem("Root", {}, nullptr, TVI_ROOT, TreeInsert::Last);
    tree.InsertItem("beta", {}, &a, root, TreeInsert::Sort);
    tree.InsertItem("Alpha", {}, &b, root, TreeInsert::Sort);
    tree.InsertItem("gamma", {}, &c, root, TreeInsert::Sort);
    // First puts the item in front without regard to sorting, while Sort ignores case and sets
    // Alpha before beta. The result is delta, Alpha, beta, gamma.
    HTREEITEM first = tree.InsertItem("delta", {}, &d, root, TreeInsert::First);
    tree.Expand(root, TVE_EXPAND);
    auto texts = [&] {
        std::vector<std::string> out;
        // Goes from the first child along its siblings until there is none, so it checks the links
        // between the items as well as their texts.
        for (HTREEITEM i = tree.GetChildItem(root); i; i = tree.GetNextSiblingItem(i))
            out.push_back(tree.GetItemText(i));
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"delta", "Alpha", "beta", "gamma"}));
    EXPECT_TRUE(root->isExpanded());

    parent.show();
    // Drops whatever building and expanding the tree reported, so that the count of 1 below
    // belongs to SelectItem.
    seen.clear();
    // Selecting from code tells the owner just as a click does.
    tree.SelectItem(first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, TVN_SELCHANGED);
    EXPECT_EQ(seen[0].itemNew, first);
    EXPECT_EQ(tree.GetSelectedItem(), first);

    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        WORD vk;
        bool shift;
    };
    const Key keys[] = {{Qt::Key_Tab, Qt::NoModifier, VK_TAB, false},
                        {Qt::Key_Return, Qt::NoModifier, VK_RETURN, false},
                        {Qt::Key_F10, Qt::ShiftModifier, VK_F10, true},
                        {Qt::Key_Menu, Qt::NoModifier, VK_APPS, false}};
    answer = 1;
    for (const Key& k : keys) {
        seen.clear();
        QTest::keyClick(tree.GetWidget(), k.key, k.modifiers);
        // One notification for one key press: neither the release nor a change of selection may
        // add another.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, TVN_KEYDOWN);
        EXPECT_EQ(seen[0].wVKey, k.vk);
        EXPECT_EQ(seen[0].bShift, k.shift);
        // idFrom is the control id given to Create.
        EXPECT_EQ(seen[0].idFrom, 1u);
    }
    answer = 0;

    // A right click names the clicked item as the drop highlight while the owner is told.
    HTREEITEM gamma = tree.GetNextSiblingItem(tree.GetNextSiblingItem(first));
    // Item rectangles are in viewport coordinates, so the mouse events below go to viewport() and
    // not to the tree widget.
    const QPoint at = tree.GetItemRect(gamma).center();
    HTREEITEM highlighted = nullptr;
    tree.SetNotifyHandler([&](NMTREEVIEW& nm) {
        seen.push_back(nm);
        if (nm.code == NM_RCLICK)
            highlighted = tree.GetDropHilightItem();
        return LRESULT(0);
    });
    seen.clear();
    QTest::mouseClick(tree.GetWidget()->viewport(), Qt::RightButton, {}, at);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, NM_RCLICK);
    EXPECT_EQ(highlighted, gamma);
    // The highlight lasts for the notification alone; an owner that needs the item later must keep
    // it.
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    EXPECT_EQ(tree.HitTest(at), gamma);

    // Press and move start a drag of the pressed item; the owner's capture gets the rest.
    seen.clear();
    QTest::mousePress(tree.GetWidget()->viewport(), Qt::LeftButton, {}, at);
    // Cleared again because the press may itself change the selection; the first entry checked
    // below must be the start of the drag.
    seen.clear();
    std::vector<UINT> captured;
    tree.SetNotifyHandler([&](NMTREEVIEW& nm) {
        seen.push_back(nm);
        // The owner takes the capture from inside the notification, so the move that starts the
        // drag is already past and is not passed on.
        if (nm.code == TVN_BEGINDRAG)
            tree.SetCapture([&](UINT message, QPoint, bool) { captured.push_back(message); });
        return LRESULT(0);
    });
    // Built by hand to say that no button changed while the left one is still held. The 30 pixels
    // are more than Qt's default drag distance of 10.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 30)),
                     QPointF(tree.GetWidget()->viewport()->mapToGlobal(at + QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.GetWidget()->viewport(), &move);
    // The first move starts the drag and sets the capture, the second arrives as WM_MOUSEMOVE, and
    // the release below as WM_LBUTTONUP.
    QApplication::sendEvent(tree.GetWidget()->viewport(), &move);
    QTest::mouseRelease(tree.GetWidget()->viewport(), Qt::LeftButton, {}, at + QPoint(0, 30));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].code, TVN_BEGINDRAG);
    EXPECT_EQ(seen[0].itemNew, gamma);
    EXPECT_EQ(captured, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
    // Ends the capture so that the clicks that follow reach the tree again.
    tree.ReleaseCapture();

    // A left click: when the owner hears of the change, the clicked item is the selected one.
    HTREEITEM selectedWhenTold = nullptr;
    tree.SetNotifyHandler([&](NMTREEVIEW& nm) {
        if (nm.code == TVN_SELCHANGED)
            selectedWhenTold = tree.GetSelectedItem();
        return LRESULT(0);
    });
    // Going from one item to the other makes each click a real change. A click on the selected
    // item would send no TVN_SELCHANGED and leave the old value in selectedWhenTold.
    for (HTREEITEM clicked : {first, gamma}) {
        SCOPED_TRACE(tree.GetItemText(clicked));
        QTest::mouseClick(tree.GetWidget()->viewport(), Qt::LeftButton, {},
                          tree.GetItemRect(clicked).center());
        EXPECT_EQ(selectedWhenTold, clicked);
        EXPECT_EQ(tree.GetSelectedItem(), clicked);
    }
}

TEST(TreeCtrl, ADoubleClickSelectsTheItemUnderItBeforeTheOwnerIsTold)
{
    QWidget parent;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 1));
    tree.GetWidget()->resize(200, 200);
    HTREEITEM root = tree.InsertItem("Inbox", {}, nullptr, TVI_ROOT, TreeInsert::Last);
    HTREEITEM message = tree.InsertItem("Message", {}, nullptr, root, TreeInsert::Last);
    HTREEITEM part = tree.InsertItem("3 pages", {}, nullptr, message, TreeInsert::Last);
    // Both levels are opened so that the innermost item is visible and has a rectangle to click
    // on.
    tree.Expand(root, TVE_EXPAND);
    tree.Expand(message, TVE_EXPAND);
    parent.show();
    std::vector<int> codes;
    HTREEITEM selectedWhenTold = nullptr;
    tree.SetNotifyHandler([&](NMTREEVIEW& nm) {
        // Recorded in order of arrival, so the cases can require the change of selection to come
        // before the double click.
        codes.push_back(nm.code);
        if (nm.code != NM_DBLCLK)
            return LRESULT(0);
        selectedWhenTold = tree.GetSelectedItem();
        return LRESULT(1);
    });

    // The second press of a double click arrives alone, as a double-click event; whatever the
    // first press selected (or a refill of the tree selected since), the item under it counts.
    const QPoint onPart = tree.GetItemRect(part).center();
    // Still inside the 200-pixel widget but under the last row, where there is no item.
    const QPoint belowAll = onPart + QPoint(0, 100);
    struct Case
    {
        const char* name;
        HTREEITEM selected;
        QPoint at;
        HTREEITEM told;
        std::vector<int> codes;
    };
    // With Message selected and a double click on "3 pages", the selection moves first and the
    // owner then reads the new item. On the selected item there is no change to report. Below the
    // items the old selection stays, and the owner is still told.
    const Case cases[] = {
        {"on an item not selected", message, onPart, part, {TVN_SELCHANGED, NM_DBLCLK}},
        {"on the selected item", part, onPart, part, {NM_DBLCLK}},
        {"below the items", message, belowAll, message, {NM_DBLCLK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting may notify as well, so the recordings are reset after it and not before.
        tree.SelectItem(c.selected);
        codes.clear();
        selectedWhenTold = nullptr;
        QTest::mouseDClick(tree.GetWidget()->viewport(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(selectedWhenTold, c.told);
    }
}

TEST(TreeCtrl, AnItemFilledApartJoinsWithItsChildrenExpansionsAndOrder)
{
    QWidget parent;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 1));
    parent.show();
    int notified = 0;
    tree.SetNotifyHandler([&](NMTREEVIEW&) {
        ++notified;
        return LRESULT(0);
    });
    tree.InsertItem("Other", {}, nullptr, TVI_ROOT, TreeInsert::Last);

    std::vector<int> values{5, 3, 9, 1};
    // Made outside the tree; its children are added to it there, and AttachItem brings in the
    // whole branch at once.
    HTREEITEM root = tree.CreateItem("Folder", {}, nullptr);
    std::vector<HTREEITEM> items;
    // By reference, because the address of the vector's element becomes the item's data. The
    // vector must not grow while the items point into it.
    for (int& value : values) {
        items.push_back(tree.InsertItem(std::to_string(value), {}, &value, root, TreeInsert::Sort));
        tree.InsertItem("part", {}, nullptr, items.back(), TreeInsert::Last);
    }
    // Expanded before the item is in the tree: the expansion waits for it.
    tree.Expand(items[0], TVE_EXPAND);
    tree.Expand(items[2], TVE_EXPAND);
    // The branch is still apart: the tree holds "Other" alone at its top level.
    EXPECT_EQ(tree.GetWidget()->topLevelItemCount(), 1);
    tree.AttachItem(root, TreeInsert::First);
    tree.Expand(root, TVE_EXPAND);

    EXPECT_EQ(tree.GetRootItem(), root);
    std::vector<std::string> order;
    std::vector<bool> expanded;
    for (HTREEITEM i = tree.GetChildItem(root); i; i = tree.GetNextSiblingItem(i)) {
        order.push_back(tree.GetItemText(i));
        expanded.push_back(i->isExpanded());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "5", "9"}));
    // Expanded were items[0] and items[2], with the texts 5 and 9. Sorted, they stand third and
    // fourth.
    EXPECT_EQ(expanded, (std::vector<bool>{false, false, true, true}));
    // Attached in front, the folder pushes "Other" to index 1.
    EXPECT_EQ(tree.GetNextSiblingItem(root), tree.GetWidget()->topLevelItem(1));
    // Other and Folder, four numbers and a "part" under each of them: 2 + 4 + 4 = 10.
    EXPECT_EQ(tree.GetCount(), 10);
    EXPECT_GT(notified, 0); // the tree tells its owner of what the expansions did

    // Found by its data anywhere in the tree; a walk over siblings stays right when the tree
    // changes between its steps.
    EXPECT_EQ(tree.FindItem(&values[3]), items[3]);
    // The address of a variable that no item carries gives nullptr.
    EXPECT_EQ(tree.FindItem(&notified), nullptr);
    HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(root));
    EXPECT_EQ(tree.GetItemText(second), "3");
    tree.DeleteItem(tree.GetChildItem(root));
    // With "1" gone and two items put in front, the order is 00, 0, 3, 5, 9. The item "3" has
    // moved from index 1 to 2, and its next sibling must still be "5".
    tree.InsertItem("0", {}, nullptr, root, TreeInsert::First);
    tree.InsertItem("00", {}, nullptr, root, TreeInsert::First);
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(second)), "5");
    // "9" is the last child, so there is no next sibling.
    EXPECT_EQ(tree.GetNextSiblingItem(items[2]), nullptr);
}

TEST(TreeCtrl, ACallbackItemAsksForItsTextWhenFirstNeededAndKeepsIt)
{
    QWidget parent;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 1));
    std::vector<std::string> names{"Anna", "Bert", "Carl"};
    std::vector<std::string> asked;
    bool bReadable = true;
    tree.SetTextCallback([&](void* data) -> std::optional<std::string> {
        if (!bReadable)
            return std::nullopt;
        // Noted just when a text is really given, so the list shows which items were asked and how
        // often. The pointer is the one passed to InsertCallbackItem.
        asked.push_back(*static_cast<std::string*>(data));
        return asked.back();
    });
    HTREEITEM root = tree.CreateItem("Folder", {}, nullptr);
    std::vector<HTREEITEM> items;
    // The items keep pointers into names, so the strings may change, as below, but the vector must
    // not grow.
    for (std::string& name : names)
        items.push_back(tree.InsertCallbackItem({}, &name, root, TreeInsert::Last));
    tree.AttachItem(root, TreeInsert::First);
    EXPECT_TRUE(asked.empty()); // nothing made until it is needed

    EXPECT_EQ(tree.GetItemText(items[1]), "Bert");
    names[1] = "Berta";
    // The first answer is kept with the item, so a later change in the data does not show by
    // itself.
    EXPECT_EQ(tree.GetItemText(items[1]), "Bert"); // kept, not asked again
    EXPECT_EQ(asked, (std::vector<std::string>{"Bert"}));

    // While the data cannot be read the item shows no text, and asks again later.
    bReadable = false;
    EXPECT_EQ(tree.GetItemText(items[0]), "");
    bReadable = true;
    // The failed attempt was not kept as an empty text; otherwise the name could not appear now.
    EXPECT_EQ(tree.GetItemText(items[0]), "Anna");

    // A text set from outside stays; without a callback an item not yet asked shows none.
    tree.SetItemText(items[1], "Fixed");
    EXPECT_EQ(tree.GetItemText(items[1]), "Fixed");
    tree.SetTextCallback(nullptr);
    // This item was never asked before the callback went away, while "Anna" had already been kept.
    EXPECT_EQ(tree.GetItemText(items[2]), "");
    EXPECT_EQ(tree.GetItemText(items[0]), "Anna");
    EXPECT_FALSE(tree.HasTextCallback());
}

TEST(TreeCtrl, AnItemShowsWhatTheControlGaveItAndWhatIsSetOnItLater)
{
    QWidget parent;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 1));
    parent.show();
    auto swatch = [](Qt::GlobalColor color) {
        QPixmap pixmap(16, 16);
        pixmap.fill(color);
        return QIcon(pixmap);
    };
    // One pixel at the centre is enough to tell the plain swatches apart.
    auto colourOf = [](const QVariant& icon) {
        return qvariant_cast<QIcon>(icon).pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    int a = 1, b = 2;
    HTREEITEM root = tree.CreateItem("Folder", swatch(Qt::red), &a);
    HTREEITEM bold = tree.InsertItem("bold", swatch(Qt::green), &b, root, TreeInsert::Last);
    HTREEITEM plain = tree.InsertItem("plain", {}, nullptr, root, TreeInsert::Last);
    // Set before the item is in the tree, so the checks below also show that the mark survives
    // AttachItem.
    tree.SetItemBold(bold, true);
    tree.AttachItem(root, TreeInsert::First);
    const QAbstractItemModel* model = tree.GetWidget()->model();
    // Taken after the branch is attached, and usable because no rows are added or removed
    // afterwards.
    const QModelIndex boldIndex = tree.GetWidget()->indexFromItem(bold);
    const QModelIndex plainIndex = tree.GetWidget()->indexFromItem(plain);

    // What the view reads is what the control was given.
    EXPECT_EQ(tree.GetItemData(root), &a);
    EXPECT_EQ(tree.GetItemData(bold), &b);
    EXPECT_EQ(model->data(boldIndex, Qt::DisplayRole).toString(), "bold");
    EXPECT_EQ(colourOf(model->data(boldIndex, Qt::DecorationRole)), QColor(Qt::green));
    EXPECT_TRUE(tree.IsItemBold(bold));
    EXPECT_FALSE(tree.IsItemBold(plain));
    EXPECT_FALSE(model->data(plainIndex, Qt::FontRole).isValid()); // the tree's own font

    // The bold rows follow the tree's font, however it changes.
    struct FontCase
    {
        const char* how;
        bool bThroughControl;
        int pointSize;
    };
    // The font is changed once through the control and once behind its back on the widget. The
    // sizes differ, so a font kept from the first round would fail the second.
    for (const FontCase& c :
         {FontCase{"SetFont", true, 17}, FontCase{"the widget's own font", false, 11}}) {
        SCOPED_TRACE(c.how);
        QFont font = tree.GetWidget()->font();
        font.setPointSize(c.pointSize);
        if (c.bThroughControl)
            tree.SetFont(font);
        else
            tree.GetWidget()->setFont(font);
        // The row's font is the tree's current font made bold, so both the new size and the weight
        // must show.
        const QFont shown = qvariant_cast<QFont>(model->data(boldIndex, Qt::FontRole));
        EXPECT_EQ(shown.pointSize(), c.pointSize);
        EXPECT_TRUE(shown.bold());
    }

    // A change in the tree tells the view, which repaints the row.
    int changed = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top) { changed += top == boldIndex ? 1 : 0; });
    tree.SetItemBold(bold, false);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(tree.IsItemBold(bold));
    EXPECT_FALSE(model->data(boldIndex, Qt::FontRole).isValid());

    // Values set on the item through Qt's item interface replace the control's.
    bold->setIcon(0, swatch(Qt::blue));
    EXPECT_EQ(colourOf(model->data(boldIndex, Qt::DecorationRole)), QColor(Qt::blue));
    QFont large = tree.GetWidget()->font();
    large.setPointSize(30);
    large.setBold(true);
    bold->setFont(0, large);
    // The mark was taken off above, so this TRUE comes from the bold font set on the item itself.
    EXPECT_TRUE(tree.IsItemBold(bold));
    EXPECT_EQ(qvariant_cast<QFont>(model->data(boldIndex, Qt::FontRole)).pointSize(), 30);
    // Replacing the icon and the font leaves the item's data pointer alone.
    EXPECT_EQ(tree.GetItemData(bold), &b);
}

TEST(LogFontConversion, BytesAndFonts)
{
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfFaceName = "DejaVu Sans";
    const auto bytes = lf.ToBytes();
    // As 32 bits -13 is 0xFFFFFFF3, so the lowest byte F3 comes first and the upper three are FF.
    EXPECT_EQ(bytes[0], 0xF3); // -13, little-endian
    EXPECT_EQ(bytes[3], 0xFF);
    // Four 32-bit fields come first, so the weight starts at byte 16. 700 is 0x02BC, and its low
    // byte is BC.
    EXPECT_EQ(bytes[16], 0xBC); // 700
    EXPECT_EQ(bytes[20], 1);
    // Eight single-byte fields fill bytes 20 to 27, starting with the italic flag; the face name
    // begins after them.
    EXPECT_EQ(bytes[28], 'D');
    const LOGFONT back = LOGFONT::FromBytes(bytes);
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfFaceName, "DejaVu Sans");

    const auto font = QFontFromLogFont(back);
    ASSERT_TRUE(font);
    // A negative height gives the size of the characters themselves, so -13 becomes 13 pixels, and
    // the way back restores the sign.
    EXPECT_EQ(font->pixelSize(), 13);
    EXPECT_TRUE(font->bold());
    EXPECT_TRUE(font->italic());
    EXPECT_EQ(LogFontFromQFont(*font).lfHeight, -13);
    EXPECT_EQ(LogFontFromQFont(*font).lfFaceName, "DejaVu Sans");

    EXPECT_FALSE(QFontFromLogFont(LOGFONT::FromBytes({})));
    LOGFONT longName;
    longName.lfHeight = 10;
    longName.lfFaceName = std::string(40, 'x');
    // The name field has 32 bytes including its terminating zero, so 31 of the 40 characters
    // remain.
    EXPECT_EQ(LOGFONT::FromBytes(longName.ToBytes()).lfFaceName, std::string(31, 'x'));
}
