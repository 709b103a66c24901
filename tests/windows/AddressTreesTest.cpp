// The address trees of the address dialogs: the phone book's source tree kept current by its
// notifications, and recipient trees filled from and read back into address lists, with the
// pictures of the image lists the window lends.
#include "WindowsFixture.h"
#include "app/CAppImageLists.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/win/ui/CMenu.h"
#include "uisupport/CImageList.h"
#include "windows/AddressTreeItems.h"
#include "windows/CAddressBookTreeCtrl.h"
#include "windows/SpeedDialMenu.h"

#include <QTreeWidget>
#include <QWidget>

namespace L = AddrRecordLayout;

namespace {

ADDR_RECORD person(std::string_view first, std::string_view last, std::string_view number = {})
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
    SetRecordText(record, L::kNamePart2, L::kNameWidth, last);
    const std::size_t phone = L::kPhoneEntries;
    SetRecordText(record, phone + L::kPhoneNumber, L::kPhoneNumberWidth, number);
    SetRecordText(record, phone + L::kPhoneText, L::kPhoneTextWidth, "Work");
    record.dwSelectedEntry = static_cast<DWORD>(phone);
    return record;
}

std::vector<std::string> rootTexts(const CTreeCtrl& tree)
{
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

// Image lists of the test's own: image n of every list is a square whose red is n.
class LentImages : public CAppImageLists
{
public:
    LentImages()
    {
        QImage strip(16 * 40, 16, QImage::Format_ARGB32);
        for (int n = 0; n < 40; ++n)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    strip.setPixel(16 * n + x, y, qRgb(n, 0x40, 0x80));
        m_list = CImageList::FromStrip(strip, 16, qRgb(0xFF, 0, 0xFF));
    }
    const CImageList* GetImageList(int) const override { return &m_list; }

    // The image an item shows, by its red.
    static int ImageOf(HTREEITEM item)
    {
        return qRed(item->icon(0).pixmap(16, 16).toImage().pixel(8, 8));
    }

private:
    CImageList m_list;
};

std::vector<std::string> childTexts(const CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

class AddressTreesTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(book().IsOpen());
    }
    static CAddressBook& book() { return CAddressBook::Process(); }
    DWORD add(ADDR_RECORD record)
    {
        EXPECT_TRUE(book().AddToPhoneBook({}, record).ok());
        return record.GetDword(L::kEntryId);
    }

    QWidget m_parent;
};

TEST_F(AddressTreesTest, SourceTreeFollowsTheBook)
{
    const DWORD dwSmith = add(person("Anna", "Smith", "1234"));
    const DWORD dwBrown = add(person("Zoe", "Brown", "5678"));
    const auto group = book().AddGroup("Team", {dwSmith, dwBrown});
    ASSERT_TRUE(group.ok());

    CAddressBookTreeCtrl tree(*m_app);
    ASSERT_TRUE(tree.Create(&m_parent, 1453));
    ASSERT_NE(tree.Register(book(), {}), 0);
    // A mailbox item of the dialog's own stays behind the book's entries and outlives a clear.
    tree.InsertItem("Main", {}, CAddressBookTreeCtrl::ItemData(CAddressBookTreeCtrl::kMailboxItem),
                    TVI_ROOT, TreeInsert::Last);
    ASSERT_TRUE(tree.InsertEntries(CAddressBook::SortPreference::LastName));
    EXPECT_EQ(rootTexts(tree),
              (std::vector<std::string>{"Zoe Brown", "Anna Smith", "Team", "Main"}));
    HTREEITEM team = tree.FindEntry(group.value());
    EXPECT_EQ(childTexts(tree, team), (std::vector<std::string>{"Zoe Brown", "Anna Smith"}));
    EXPECT_TRUE(tree.IsAddressable(team));
    EXPECT_TRUE(tree.IsAddressable(tree.FindEntry(dwSmith)));
    EXPECT_FALSE(tree.IsAddressable(tree.GetRootItem()->treeWidget()->topLevelItem(3)));

    // A new person goes to its sorted place and becomes the selection.
    const DWORD dwMiller = add(person("Max", "Miller", "999"));
    EXPECT_EQ(rootTexts(tree),
              (std::vector<std::string>{"Zoe Brown", "Max Miller", "Anna Smith", "Team", "Main"}));
    EXPECT_EQ(tree.GetSelectedItem(), tree.FindEntry(dwMiller));

    // A changed person changes in every item that shows it, and moves with its new key.
    ADDR_RECORD changed;
    changed.SetDword(L::kEntryId, dwSmith);
    ASSERT_TRUE(book().GetPerson(changed).ok());
    SetRecordText(changed, L::kNamePart2, L::kNameWidth, "Adams");
    ASSERT_TRUE(book().UpdatePerson(changed).ok());
    EXPECT_EQ(rootTexts(tree),
              (std::vector<std::string>{"Anna Adams", "Zoe Brown", "Max Miller", "Team", "Main"}));
    EXPECT_EQ(childTexts(tree, tree.FindEntry(group.value())),
              (std::vector<std::string>{"Zoe Brown", "Anna Adams"}));

    // A deleted person leaves the root and the group.
    ASSERT_TRUE(book().DeleteEntry(dwBrown).ok());
    EXPECT_EQ(rootTexts(tree),
              (std::vector<std::string>{"Anna Adams", "Max Miller", "Team", "Main"}));
    EXPECT_EQ(childTexts(tree, tree.FindEntry(group.value())),
              (std::vector<std::string>{"Anna Adams"}));

    // A notification for another registration changes nothing; a clear keeps the mailbox.
    AB_NOTIFICATION stray{AB_ENTRIES_CLEARED, {}};
    EXPECT_EQ(CAddressBookTreeCtrl::OnAddressBookChange(
                  &tree, stray, static_cast<WORD>(tree.GetRegistrationId() + 1)),
              0);
    EXPECT_EQ(tree.GetCount(), 5);
    tree.DeleteEntries();
    EXPECT_EQ(rootTexts(tree), (std::vector<std::string>{"Main"}));
}

TEST_F(AddressTreesTest, ATreeThatIsGoneHearsNothingMore)
{
    WORD wId = 0;
    {
        CAddressBookTreeCtrl tree(*m_app);
        ASSERT_TRUE(tree.Create(&m_parent, 1453));
        wId = tree.Register(book(), {});
        ASSERT_NE(wId, 0);
    }
    // The registration went with the control: the book tells nobody and refuses the old id.
    add(person("Ann", "Lee", "1"));
    EXPECT_FALSE(book().InsertKXEntries(wId));
}

TEST_F(AddressTreesTest, RecipientTreeRoundTripKeepsGroupsTogether)
{
    auto address = [](const char* name, const char* group, DWORD type) {
        auto a = std::make_unique<CMsgAddress>();
        a->m_strName = name;
        a->m_strGroup = group;
        a->m_dwType = type;
        a->m_strAddress = std::string("addr-") + name + group;
        return a;
    };
    CAddressList list;
    list.push_back(address("Zed", "", CMsgAddress::kTypeFax));
    list.push_back(address("", "Friends", 0));
    list.push_back(address("Bob", "Friends", CMsgAddress::kTypeFax));
    list.push_back(address("Al", "Friends", CMsgAddress::kTypeVoice));
    list.push_back(address("Orphan", "Nobody", CMsgAddress::kTypeFax)); // a member without head
    list.push_back(address("", "", CMsgAddress::kTypeFax));             // neither name
    list.push_back(address("Amy", "", CMsgAddress::kTypeMailbox));

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&m_parent, 1454));
    tree.InsertItem("stale", {}, nullptr, TVI_ROOT, TreeInsert::Last);
    const LentImages images;
    FillTreeWithAddresses(images, list, tree, TRUE);
    EXPECT_EQ(rootTexts(tree), (std::vector<std::string>{"Amy", "Friends", "Zed"}));
    // Each item shows its address's picture from the lent lists; a group head the group's.
    HTREEITEM amy = tree.GetRootItem();
    EXPECT_EQ(LentImages::ImageOf(amy), list[6]->GetImageIndex());
    EXPECT_EQ(LentImages::ImageOf(tree.GetNextSiblingItem(amy)), kGroupImage);
    EXPECT_NE(list[6]->GetImageIndex(), list[0]->GetImageIndex());
    EXPECT_EQ(LentImages::ImageOf(tree.GetNextSiblingItem(tree.GetNextSiblingItem(amy))),
              list[0]->GetImageIndex());
    EXPECT_EQ(childTexts(tree, tree.GetRootItem()->treeWidget()->topLevelItem(1)),
              (std::vector<std::string>{"Al", "Bob"}));
    // The items carry copies: the list can go.
    DeleteAddressList(list);

    CAddressList back;
    back.push_back(address("old", "", 0));
    GetAddressesFromTree(back, tree, TRUE);
    std::vector<std::string> names;
    for (const auto& a : back)
        names.push_back(a->m_strName.empty() ? "[" + a->m_strGroup + "]" : a->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"Amy", "[Friends]", "Al", "Bob", "Zed"}));
    EXPECT_EQ(back[2]->m_strAddress, "addr-AlFriends");
    EXPECT_EQ(back[2]->m_dwType, CMsgAddress::kTypeVoice);

    DeleteAddressItem(tree, tree.GetRootItem()->treeWidget()->topLevelItem(1));
    EXPECT_EQ(rootTexts(tree), (std::vector<std::string>{"Amy", "Zed"}));
    DeleteTreeAddresses(tree);
    EXPECT_EQ(tree.GetCount(), 0);
}

TEST_F(AddressTreesTest, SpeedDialMenuListsTheMarkedPersonsInOrder)
{
    const DWORD dwSmith = add(person("Anna", "Smith & Sons", "1"));
    add(person("Bea", "Adams", "2"));
    const DWORD dwBrown = add(person("Zoe", "Brown", "3"));
    ASSERT_TRUE(book().SetSpeedDial(dwSmith, TRUE).ok());
    ASSERT_TRUE(book().SetSpeedDial(dwBrown, TRUE).ok());
    CMenu menu;
    std::vector<DWORD> ids{77};
    EXPECT_EQ(GenerateSpeedDialListMenu(book(), kSpeedDialFirstCommand, menu, ids,
                                        CAddressBook::SortPreference::LastName),
              2);
    EXPECT_EQ(ids, (std::vector<DWORD>{dwBrown, dwSmith}));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetItem(0)->nID, kSpeedDialFirstCommand);
    EXPECT_EQ(menu.GetItem(1)->nID, kSpeedDialFirstCommand + 1);
    EXPECT_EQ(menu.GetItem(0)->text, "Zoe Brown");
    EXPECT_EQ(menu.GetItem(1)->text, "Anna Smith && Sons");
}

} // namespace
