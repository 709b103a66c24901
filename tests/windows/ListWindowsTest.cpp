// The phone panel's list windows: the selection messages, the painted rows, the click, the
// message list's double click on real mailboxes and the address list's texts.
#include "windows/ListWindows.h"

#include "WindowsFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/CWnd.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgComponent.h"
#include "windows/CAddressTreeObject.h"
#include "windows/CAddressTreeWnd.h"
#include "windows/CMessageWnd.h"

#include <QFont>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace {

// The owner of a list: counts the selection notices.
class RecordingOwner : public CWnd
{
public:
    // The tests set it back to 0 before a step, so the number read afterwards belongs to that step
    // alone.
    int m_nNotices = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notice is counted and then still handed to CWnd, so the sender gets the same result
        // as from an owner that does not count.
        if (message == WM_TREEWND_SELCHANGED)
            ++m_nNotices;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Holds the owner and the three entries for the whole test. The list windows are locals of the
// test bodies, so they are gone before TearDown and before the entries, the list and the font they
// were given.
class ListWindowsTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(m_owner.CreateHidden());
        // The id is worked out from the size before the insertion, so Ann, Bob and Cid get the ids
        // 1, 2 and 3.
        for (const char* name : {"Ann", "Bob", "Cid"})
            m_entries.push_back(
                std::make_unique<CAddressTreeObject>(m_entries.size() + 1, name, name));
        for (const auto& entry : m_entries)
            m_list.push_back(entry.get());
    }
    void TearDown() override
    {
        // The owner's window goes before the base fixture is taken down, the reverse of the order
        // in SetUp.
        m_owner.DestroyWindow();
        WindowsTest::TearDown();
    }
    // A list window of the rectangle's size showing the three entries.
    void Make(CTreeWnd& wnd, int height = 3 * 16 + 6)
    {
        // The default height is 3 * 16 + 6 = 54: three rows of 16 pixels and 6 left over. Tests
        // passing 48 or 64 get whole rows with nothing to spare, and their click positions count
        // on that.
        ASSERT_TRUE(wnd.Create(QRect(0, 0, 120, height), {}, 5046));
        // Pixels and clicks are checked straight after a message returns, so the rows must not
        // still be scrolling to their place.
        wnd.SetSmoothScrolling(FALSE);
        // Pure white and black let the row test compare exact colours: an inverted row turns its
        // background into the text colour.
        wnd.SetBackColor(RGB(255, 255, 255));
        wnd.SetTextColor(RGB(0, 0, 0));
        wnd.SetFont(&m_font, FALSE);
        // The selection notices go to this window; without it m_nNotices would stay 0.
        wnd.SetOwner(&m_owner);
    }
    QImage Grab(CTreeWnd& wnd) { return wnd.GetWidget()->grab().toImage(); }

    RecordingOwner m_owner;
    // Owns the entries. m_list below holds plain pointers to them and, being declared later, is
    // destroyed first.
    std::vector<std::unique_ptr<CAddressTreeObject>> m_entries;
    CTreeWnd::ItemList m_list;
    QFont m_font{"Sans Serif", 8};
};

// Runs all cases on one window, so each starts from the selection the one before it left.
// Reordering or removing a case changes what the next ones must expect.
TEST_F(ListWindowsTest, SelectionMessagesTable)
{
    CTreeWnd wnd(*m_app, m_app->GetResources());
    Make(wnd);
    wnd.SetItems(&m_list);
    // An object of the same type as the rows but absent from m_list, so it can be refused only for
    // not being in the list.
    CAddressTreeObject stranger(9, "Zed", "Zed");
    struct Case
    {
        const char* name;
        // Goes out as wParam and decides how lParam is read: as a row index, as an object pointer,
        // or not at all.
        WPARAM how;
        LPARAM lParam;
        LRESULT result;
        // The selection asked for afterwards with WM_TREEWND_GETSEL. It differs from the result
        // where a request is refused: the message returns -1 and the selection stays at 1.
        int selected;
        int notices;
    };
    // Setting the items has selected row 0, so the first "next" gives 1. From there the selection
    // runs 2, 2, 1, 2, 0, 1 and then stays at 1. A step that cannot move sends no notice, while a
    // re-select sends one although nothing changed.
    const Case cases[] = {
        {"next", TREEWND_NEXT, 0, 1, 1, 1},
        {"next", TREEWND_NEXT, 0, 2, 2, 1},
        {"next at the end", TREEWND_NEXT, 0, 2, 2, 0},
        {"previous", TREEWND_PREVIOUS, 0, 1, 1, 1},
        {"index clamped", TREEWND_INDEX, 7, 2, 2, 1},
        {"index below", TREEWND_INDEX, -3, 0, 0, 1},
        {"object", TREEWND_OBJECT, reinterpret_cast<LPARAM>(m_entries[1].get()), 1, 1, 1},
        // An object that is no row changes nothing.
        {"stranger", TREEWND_OBJECT, reinterpret_cast<LPARAM>(&stranger), -1, 1, 0},
        {"null object", TREEWND_OBJECT, 0, -1, 1, 0},
        {"re-select", TREEWND_RESELECT, 0, 1, 1, 1},
        {"unknown", 9, 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_owner.m_nNotices = 0;
        EXPECT_EQ(wnd.SendMessage(WM_TREEWND_MOVESEL, c.how, c.lParam), c.result);
        EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), c.selected);
        EXPECT_EQ(m_owner.m_nNotices, c.notices);
    }
    // wParam names what is wanted and lParam the row; row 2 is Cid, the last one.
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, 2),
              reinterpret_cast<LRESULT>(m_entries[2].get()));
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_TYPE, 0),
              static_cast<LRESULT>(CAddressTreeObject::kType));
    // Row 3 is the first index past the three rows, and 0 is the answer for it as for the unknown
    // request 7 below.
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, 3), 0);
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETITEM, 7, 0), 0);

    // Hidden entries are no rows; an empty list has nothing to select.
    m_entries[0]->m_bShown = FALSE;
    // The flag was changed with no new SetItems, and still the count falls from 3 to 2 and row 0
    // becomes Bob. Row numbers therefore count shown entries, not places in m_list.
    EXPECT_EQ(wnd.CountRows(), 2);
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, 0),
              reinterpret_cast<LRESULT>(m_entries[1].get()));
    const CTreeWnd::ItemList empty;
    // SetItems gives back the list that was set before, which lets a caller put it back later.
    EXPECT_EQ(wnd.SetItems(&empty), &m_list);
    // With rows an index is clamped to the nearest one; with none there is nothing to clamp to, so
    // even index 0 gives -1.
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 0), -1);
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_MOVESEL, TREEWND_RESELECT, 0), -1);

    wnd.SetOwner(nullptr);
    EXPECT_EQ(wnd.NotifyOwner(WM_TREEWND_SELCHANGED, 0), -1);
}

TEST_F(ListWindowsTest, RowsAreCentredAndTheSelectionInvertedAndAClickHitsTheDrawnRow)
{
    CTreeWnd wnd(*m_app, m_app->GetResources());
    Make(wnd); // three rows of 16 and 6 pixels to spare: 3 above the rows
    wnd.SetItems(&m_list);
    // The middle row is selected so that a plain row lies on either side of the inverted one.
    wnd.SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 1);
    QImage image = Grab(wnd);
    const int x = 110; // right of the texts
    EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(x, 3 + 8), QColor(Qt::white));      // row 0
    // Row 1 covers y 19 to 34. The samples at 20 and 34 lie just inside its edges and the one at
    // 36 just inside row 2, so rows drawn from y 0 instead of y 3 would fail here.
    EXPECT_EQ(image.pixelColor(x, 3 + 16 + 1), QColor(Qt::black)); // row 1, inverted
    EXPECT_EQ(image.pixelColor(x, 3 + 32 - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(x, 3 + 32 + 1), QColor(Qt::white)); // row 2

    // The top pixels of row 1 as drawn select row 1, not row 0.
    QTest::mouseClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, 3 + 16 + 1));
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), 1);
    // This click tells whether the 3 pixels above the rows are counted: y is 18, and (18 - 3) / 16
    // is row 0, while 18 / 16 would be row 1.
    QTest::mouseClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, 3 + 15));
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), 0);
    // A click on the selected row still tells the owner.
    m_owner.m_nNotices = 0;
    QTest::mouseClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, 3 + 4));
    EXPECT_EQ(m_owner.m_nNotices, 1);
}

TEST_F(ListWindowsTest, EmptyListsSayWhy)
{
    // Looks for a single dark pixel where a line of text would start. The background is white, so
    // one pixel under half lightness is enough to prove that something was written.
    const auto darkInTopLeft = [](const QImage& image) {
        for (int y = 0; y < 14; ++y)
            for (int x = 2; x < 60; ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    CTreeWnd plain(*m_app, m_app->GetResources());
    Make(plain, 48);
    const CTreeWnd::ItemList empty;
    plain.SetItems(&empty);
    EXPECT_TRUE(darkInTopLeft(Grab(plain)));

    CAddressTreeWnd addresses(m_app->GetMailboxes(), *m_app, *m_app, m_app->GetResources());
    Make(addresses, 48);
    addresses.SetItems(&m_list);
    // Ann, Bob and Cid all fall outside the range from X to Y, so the window has entries but no
    // rows.
    addresses.ApplyFilter("X", "Y");
    EXPECT_EQ(addresses.CountRows(), 0);
    const QImage filtered = Grab(addresses);
    addresses.SetItems(&empty);
    // Both images come from one window of one size with no rows in it, so a difference between
    // them can only be the text.
    const QImage none = Grab(addresses);
    EXPECT_TRUE(darkInTopLeft(filtered));
    EXPECT_TRUE(darkInTopLeft(none));
    EXPECT_NE(filtered, none); // "no names in this range" against "the phone book is empty"
}

TEST_F(ListWindowsTest, AddressListKeepsTheSelectedPersonsNumber)
{
    namespace L = AddrRecordLayout;
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, "Ann");
    for (std::size_t i = 0; i < 2; ++i) {
        // Each phone entry is a block of kPhoneEntrySize bytes behind kPhoneEntries: block 0 is
        // Work with 5550001, block 1 is Home with 5550002.
        const std::size_t at = L::kPhoneEntries + i * L::kPhoneEntrySize;
        SetRecordText(record, at + L::kPhoneNumber, L::kPhoneNumberWidth,
                      i ? "5550002" : "5550001");
        SetRecordText(record, at + L::kPhoneText, L::kPhoneTextWidth, i ? "Home" : "Work");
    }
    // The record itself points at the first number while the list entry below chooses the second.
    // Finding 5550002 in the address shows that the entry's choice wins.
    record.dwSelectedEntry = static_cast<DWORD>(L::kPhoneEntries);
    ASSERT_TRUE(CAddressBook::Process().AddToPhoneBook({}, record).ok());
    // The id is read after AddToPhoneBook, as until then the field holds kNewPerson. The entry
    // carries no number itself, so the window has to find the person by this id.
    CAddressTreeObject entry(record.GetDword(L::kEntryId), "Ann", "Ann");
    entry.m_nPhoneIndex = 1; // the panel chose the second number
    const CTreeWnd::ItemList list{&entry};

    CAddressTreeWnd wnd(m_app->GetMailboxes(), *m_app, *m_app, m_app->GetResources());
    Make(wnd, 48);
    wnd.SetItems(&list);
    wnd.UpdateSelection();
    EXPECT_NE(wnd.GetAddress().m_strAddress.find("5550002"), std::string::npos)
        << wnd.GetAddress().m_strAddress;
    // No entry selected: the address is cleared.
    wnd.SendMessage(WM_TREEWND_MOVESEL, TREEWND_RESELECT, 0);
    const CTreeWnd::ItemList empty;
    wnd.SetItems(&empty);
    wnd.UpdateSelection();
    EXPECT_FALSE(wnd.GetAddress().m_bHasRecord);
    EXPECT_TRUE(wnd.GetAddress().m_strAddress.empty());
}

TEST_F(ListWindowsTest, TheFactoryMakesBothListKinds)
{
    // The window comes back in a temporary owner, so it is destroyed as soon as the comparison is
    // done.
    EXPECT_NE(dynamic_cast<CMessageWnd*>(
                  CreateListWindow(m_app->GetMailboxes(), *m_app, *m_app, m_app->GetResources(),
                                   "KexoraMessageWindow", QRect(0, 0, 50, 50), {}, 5046)
                      .get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CAddressTreeWnd*>(
                  CreateListWindow(m_app->GetMailboxes(), *m_app, *m_app, m_app->GetResources(),
                                   "KexoraAddressWindow", QRect(0, 0, 50, 50), {}, 5095)
                      .get()),
              nullptr);
    // A class name that is neither of the two list kinds gives an empty pointer, not a default
    // window.
    EXPECT_EQ(CreateListWindow(m_app->GetMailboxes(), *m_app, *m_app, m_app->GetResources(),
                               "HaldenText", QRect(0, 0, 50, 50), {}, 5000),
              nullptr);
}

TEST_F(ListWindowsTest, MessageListShowsMessagesAndPartsAndOpensNothingForAGoneMessage)
{
    CMailboxDoc& mailbox = MakeMailbox(1, "Alice");
    CIncoming* unread = Receive(mailbox, "Unread", 2000, true);
    AddFax(mailbox, *unread);
    Receive(mailbox, "Read", 1000, false);
    CTreeWnd::ItemList list;
    for (const auto& child : mailbox.GetFolder(CFolder::kInbox)->GetChildList())
        list.push_back(child.get());
    TREE_VIEW_OPTIONS flat{TRUE, TRUE, TRUE};

    CMessageWnd wnd(m_app->GetMailboxes(), *m_app, m_app->GetResources());
    Make(wnd, 64);
    wnd.SetItems(&list);
    EXPECT_EQ(wnd.CountRows(), 3); // two messages and the fax part
    // The flat options drop the row of the fax part, so 3 rows become 2 without setting the items
    // again.
    wnd.SetDisplayOptions(&flat);
    EXPECT_EQ(wnd.CountRows(), 2);
    EXPECT_FALSE(Grab(wnd).isNull());

    // A press tells the owner before the list moves its selection.
    const LRESULT before = wnd.SendMessage(WM_TREEWND_GETSEL);
    // The click below goes to row 1. Had row 1 been selected already, the handler would record 1
    // whether it ran before or after the move.
    ASSERT_NE(before, 1);
    std::vector<LRESULT> pressed;
    wnd.SetPressHandler([&] { pressed.push_back(wnd.SendMessage(WM_TREEWND_GETSEL)); });
    // The height of 64 is four whole rows with no space above them, so y 24 lies in row 1.
    QTest::mouseClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, 16 + 8));
    EXPECT_EQ(pressed, std::vector<LRESULT>{before});
    EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), 1);
    // The handler refers to pressed, which is declared after wnd and so is destroyed before it.
    wnd.SetPressHandler(nullptr);

    // A message gone from its mailbox since the list was made: reported, nothing opened.
    CIncoming gone;
    // Mailbox 1 exists, but no message with this id was ever put into it, so the lookup fails at
    // the message and not at the mailbox.
    gone.GetHeader()->dwMailboxId = 1;
    gone.GetHeader()->dwMessageId = 999999;
    const CTreeWnd::ItemList stale{&gone};
    wnd.SetItems(&stale);
    m_user.m_boxes.clear();
    QTest::mouseDClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, 8));
    ASSERT_EQ(m_user.m_boxes.size(), 1u);
    // With double clicks off nothing happens.
    wnd.SetDoubleClick(FALSE);
    QTest::mouseDClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(m_user.m_boxes.size(), 1u);
}

TEST_F(ListWindowsTest, DoubleClickOpensThePartOrTheMessageTable)
{
    RecordingViews views(*m_app, m_views.get());
    CMailboxDoc& mailbox = MakeMailbox(1, "Alice");
    CIncoming* message = Receive(mailbox, "Offer", 2000, false);
    // The text expected wherever the part is opened; a message opened as a whole is recorded as
    // "message Offer" instead.
    const std::string part = RecordingViews::Shown(*AddFax(mailbox, *message));
    // The system mailbox holds a reference copy of the message.
    CMailboxDoc& system = MakeMailbox(0, "System");
    const std::vector<BYTE> on{1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "SystemReferences", on));
    CMailboxDoc::SyncSystemReferences(m_app->GetStoreContext(), 1);
    CMessage* reference = system.FindMessage(message->GetHeader()->dwMessageId);
    // The copy is found in the system mailbox under the original's id. IsHeldByOwner being false
    // confirms that it is a reference copy, which the flat list case depends on.
    ASSERT_NE(reference, nullptr);
    ASSERT_FALSE(reference->IsHeldByOwner());
    TREE_VIEW_OPTIONS flat{TRUE, TRUE, TRUE};
    struct Case
    {
        const char* name;
        CTreeObject* item;
        bool bFlat;
        int y; // the row clicked
        std::string shown;
        // Filled again between the click and the double click: its second press alone selects.
        bool bRefilled = false;
    };
    // With parts shown, the row clicked decides what opens. In the flat list a message stands for
    // its part as well, so its row opens the fax, except for a reference copy, which opens the
    // message.
    const Case cases[] = {
        {"part row", message, false, 16 + 8, part},
        {"message row", message, false, 8, "message Offer"},
        {"message row, flat list", message, true, 8, part},
        {"reference copy, flat list", reference, true, 8, "message Offer"},
        {"part row, the list filled again after the first press", message, false, 16 + 8, part,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        views.m_shown.clear();
        const CTreeWnd::ItemList list{c.item};
        // A new window for each case keeps the selection and the options of one case out of the
        // next.
        CMessageWnd wnd(m_app->GetMailboxes(), *m_app, m_app->GetResources());
        Make(wnd, 64);
        wnd.SetDisplayOptions(c.bFlat ? &flat : nullptr);
        wnd.SetItems(&list);
        QTest::mouseClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, c.y));
        EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), c.y / 16);
        // The same item in a second list object, so the window is given a different list and
        // starts again at row 0.
        const CTreeWnd::ItemList again = list;
        if (c.bRefilled) {
            wnd.SetItems(&again);
            EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), 0);
        }
        QTest::mouseDClick(wnd.GetWidget(), Qt::LeftButton, {}, QPoint(20, c.y));
        // After a refill the selection stood at 0, so for y 24 the double click itself must bring
        // it back to row 24 / 16 = 1.
        EXPECT_EQ(wnd.SendMessage(WM_TREEWND_GETSEL), c.y / 16);
        // The whole vector is compared, so opening the right thing twice fails as well.
        EXPECT_EQ(views.m_shown, std::vector<std::string>{c.shown});
    }
}

} // namespace
