// The forward-address dialog on the shipped templates with the real phone book, the mailbox
// index and a location with a toll list: it opens on the caller's own address, its layouts follow
// the address shown, typing marks the address as entered by hand, of two entries with one label
// the one picked is taken, and OK takes only a usable address.
#include "DialogTestSupport.h"
#include "WindowsFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/win/WinMessages.h"
#include "resources/module/WindowsIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "windows/AddressEntries.h"
#include "windows/CForwardRecipients.h"

#include <QComboBox>
#include <QTreeWidget>

namespace L = AddrRecordLayout;

namespace {

// Plays a user's steps in the forward-address dialog and compares the address it holds with the
// choice made. RunModal starts the dialog and runs the script inside its loop; picking a tree
// item, choosing an entry or typing a number updates m_address, and the layout changes with it.
// SetUp gives every test a current location and the mailboxes 12 and 13, while phone book persons
// are added by the tests before the dialog is created. The last test opens no dialog and asks the
// usability check directly.
class ForwardRecipientsTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(m_app->StartTelephony());
        SetCurrentLocation(1, "206");
        MakeMailbox(12, "Anna");
        MakeMailbox(13, "Ben");
    }
    // Looks the control up on each call, because the set of controls depends on the current layout
    // and a pointer kept over a change could be stale.
    static QTreeWidget* Tree(CForwardRecipients& d)
    {
        return qobject_cast<QTreeWidget*>(d.GetDlgItem(IDC_RCP_SOURCE));
    }
    static QString Selected(CForwardRecipients& d)
    {
        const auto items = Tree(d)->selectedItems();
        return items.isEmpty() ? QString() : items.front()->text(0);
    }
    static void Pick(CForwardRecipients& d, const QString& text)
    {
        // Matches by the start of the text and takes the first hit, so test names must not be
        // prefixes of one another. A failed assertion leaves Pick only; the script goes on with
        // the old selection.
        const auto found = Tree(d)->findItems(text, Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        Tree(d)->setCurrentItem(found.front());
    }
    static QComboBox* Entries(CForwardRecipients& d)
    {
        return qobject_cast<QComboBox*>(d.GetDlgItem(IDC_RCP_ENTRY));
    }
};

} // namespace

TEST_F(ForwardRecipientsTest, OpensOnTheCallersOwnAddress)
{
    const DWORD dora = AddPhoneBookPerson("Dora", {{"Work", "206", "5550100"}});
    // Added after Dora, yet expected as the first item in the "none" case, so the order of the
    // list is not the order of entry.
    AddPhoneBookPerson("Abe", {{"Work", "206", "5550111"}});
    CMsgAddress mailbox;
    mailbox.SetFromMailboxId(m_app->GetStoreContext(), 13, CMsgAddress::kTypeMailbox);
    CMsgAddress person;
    ADDR_RECORD record;
    // The id alone goes into the record; GetPerson uses it to find the person and fills in the
    // rest.
    record.SetDword(L::kEntryId, dora);
    ASSERT_TRUE(CAddressBook::Process().GetPerson(record).ok());
    person.SetPersonRecord(m_app->GetStoreContext(), &record);
    CMsgAddress unlisted;
    // Put together by hand and found neither among the mailboxes nor in the phone book, yet the
    // dialog must show it as the selected item.
    unlisted.m_strName = "Zed";
    unlisted.m_strAddress = "5559999";
    unlisted.m_dwType = CMsgAddress::kTypeFax;
    unlisted.m_wReserved = 1;
    struct Case
    {
        const char* name;
        const CMsgAddress* given;
        QString selected;
    };
    const Case cases[] = {
        {"mailbox", &mailbox, "Ben"},
        {"person", &person, "Dora"},
        {"unlisted", &unlisted, "Zed"},
        {"none", nullptr, "Abe"}, // the first item, as nothing matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CForwardRecipients dlg(WindowsAppOf(*m_app));
        // The address has to be in place before the modal run, since the dialog picks its opening
        // selection from it.
        if (c.given)
            dlg.m_address.Copy(*c.given);
        const INT_PTR result = RunModal<CForwardRecipients>(dlg, [&](CForwardRecipients& d) {
            EXPECT_EQ(Selected(d), c.selected);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        // Without a given address there is nothing to compare with, so only the selection is
        // checked for that case.
        if (!c.given)
            continue;
        // OK right away keeps the caller's address.
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_address.m_strAddress, c.given->m_strAddress);
        EXPECT_EQ(dlg.m_address.m_dwType, c.given->m_dwType);
    }
}

TEST_F(ForwardRecipientsTest, LayoutsEntriesAndTypedNumbers)
{
    // Both telephone entries carry the label "Office" and differ only in the number, so a lookup
    // by label could not tell them apart.
    AddPhoneBookPerson("Carl", {{"Office", "206", "5550200"}, {"Office", "206", "5550299"}},
                       "carl@example.org");
    CForwardRecipients dlg(WindowsAppOf(*m_app));
    RunModal<CForwardRecipients>(dlg, [&](CForwardRecipients& d) {
        Pick(d, "Ben");
        EXPECT_EQ(d.GetLayoutId(), IDD_FORWARD_OTHER);
        Pick(d, "Carl");
        // The e-mail entry first, then the telephone entries; each gives its own address.
        ASSERT_EQ(Entries(d)->count(), 3);
        struct Case
        {
            int index;
            WORD layout;
            const char* address;
        };
        // The order 2, 1, 0 matters: each step really changes the index, which the combo box needs
        // to signal a change, and the loop ends on the e-mail entry that the checks after it
        // expect.
        for (const Case& c :
             {Case{2, IDD_FORWARD_PHONE, "5550299"}, Case{1, IDD_FORWARD_PHONE, "5550200"},
              Case{0, IDD_FORWARD_EMAIL, "carl@example.org"}}) {
            SCOPED_TRACE(c.index);
            Entries(d)->setCurrentIndex(c.index);
            EXPECT_EQ(d.GetLayoutId(), c.layout);
            // Searches for the number within the address, so the check holds whatever dialling
            // prefix stands before it.
            EXPECT_NE(d.m_address.m_strAddress.find(c.address), std::string::npos)
                << d.m_address.m_strAddress;
        }
        // The e-mail layout has no number field.
        EXPECT_EQ(d.GetDlgItem(IDC_RCP_NUMBER), nullptr);
        EXPECT_NE(d.GetDlgItem(IDC_RCP_EMAIL), nullptr);

        // Typing a number marks it as entered by hand and keeps the person.
        Entries(d)->setCurrentIndex(1);
        // The number field exists again only because entry 1 has just brought back the telephone
        // layout.
        DialogEdit(d, IDC_RCP_NUMBER)->setText("5551234");
        EXPECT_NE(d.m_address.m_dwKind & addressentries::kTypedByHand, 0u);
        // A typed number is taken over exactly as written, so this compares the whole text and not
        // a part of it.
        EXPECT_EQ(d.m_address.m_strAddress, "5551234");
        ADDR_RECORD record;
        EXPECT_TRUE(d.m_address.GetPersonRecord(record));
        // The entry box has left "Office" for the typed entry, while the person record is still
        // attached to the address.
        EXPECT_EQ(Entries(d)->currentData().toInt(), addressentries::kTypedEntry);
    });
}

TEST_F(ForwardRecipientsTest, OkRefusesAnAddressThatCannotBeUsed)
{
    AddPhoneBookPerson("Dora", {{"Work", "206", "5550100"}});
    CScriptedMessageBoxes boxes;
    CForwardRecipients dlg(WindowsAppOf(*m_app));
    const INT_PTR result = RunModal<CForwardRecipients>(dlg, [&](CForwardRecipients& d) {
        Pick(d, "Dora");
        // Dora's own number would be accepted; replacing it with letters leaves a telephone
        // address without a digit to dial.
        DialogEdit(d, IDC_RCP_NUMBER)->setText("abc");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The refusal keeps the dialog open, so RunModal ends it afterwards, and that is where the
        // IDCANCEL below comes from.
        EXPECT_FALSE(d.IsEnded());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_RECIPIENT_NOT_DIALABLE});
}

TEST_F(ForwardRecipientsTest, UsableAddressTable)
{
    struct Case
    {
        const char* name;
        DWORD type;
        std::string text;
        bool bUsable;
    };
    // The same text can pass or fail by type: an empty one is refused for e-mail (64) but accepted
    // for type 0. Mailbox 13 comes from SetUp, while 77 was never made, so its well-formed address
    // is refused.
    const Case cases[] = {
        {"mailbox", 1, FormatMailboxAddress(m_app->GetStoreContext(), 13), true},
        {"mailbox gone", 1, FormatMailboxAddress(m_app->GetStoreContext(), 77), false},
        {"number", 2, "5551234", true},
        {"letters", 2, "abc", false},
        {"voice", 4, "5551234", true},
        {"e-mail", 64, "a@b.org", true},
        {"no e-mail", 64, "", false},
        {"other", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgAddress address;
        address.m_dwType = c.type;
        address.m_strAddress = c.text;
        EXPECT_EQ(addressentries::IsUsable(m_app->GetMailboxes(), *m_app, address), c.bUsable);
    }
}
