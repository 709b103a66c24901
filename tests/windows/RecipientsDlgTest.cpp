// The recipient dialog on real mailboxes and a real phone book: sender and source choices, adding
// and checking recipients, the chosen entry of a person, and the outgoing message it addresses.
#include "DialogTestSupport.h"
#include "WindowsFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "store/CStoreContext.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "windows/AddressTreeItems.h"
#include "windows/CNoteDlg.h"
#include "windows/CRecipientsDlg.h"
#include "windows/CWindowsStoreUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

namespace L = AddrRecordLayout;

// One phone entry for person() to write into a record. It has no area code field because person()
// gives every entry the area 206.
struct Phone
{
    const char* label;
    const char* number;
    DWORD kind;
};

// Builds a phone book record for a new person: kNewPerson stands in the id field, and the phones
// are written one after another at a stride of kPhoneEntrySize. The first phone is left as the
// selected entry, which is what the entry list is expected to start on once the person is a
// recipient.
ADDR_RECORD person(std::string_view first, std::string_view last, std::vector<Phone> phones)
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
    SetRecordText(record, L::kNamePart2, L::kNameWidth, last);
    for (std::size_t i = 0; i < phones.size(); ++i) {
        // The field offsets below are relative to this start of the entry. The second phone, i =
        // 1, starts at kPhoneEntries + kPhoneEntrySize.
        const std::size_t at = L::kPhoneEntries + i * L::kPhoneEntrySize;
        SetRecordText(record, at + L::kPhoneArea, L::kPhoneAreaWidth, "206");
        SetRecordText(record, at + L::kPhoneNumber, L::kPhoneNumberWidth, phones[i].number);
        SetRecordText(record, at + L::kPhoneText, L::kPhoneTextWidth, phones[i].label);
        record.SetDword(at + L::kPhoneKind, phones[i].kind);
    }
    // The selection is kept as an offset into the record, not as an index, so this value means the
    // first entry.
    record.dwSelectedEntry = static_cast<DWORD>(L::kPhoneEntries);
    return record;
}

// Collects the top-level items only, in the order the tree shows them, so comparing the result
// with a list checks the order as well as the texts.
std::vector<std::string> rootTexts(CTreeCtrl& tree)
{
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

// Gives null when the id is missing or belongs to another kind of control. Callers use the result
// unchecked, so the id must name a combo box.
QComboBox* combo(CDialog& dlg, int id)
{
    return qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
}

// Clicks a button the way a user could. The enabled check matters because Qt ignores click() on a
// disabled button, and the test would go on as if the press had worked. A failed ASSERT leaves
// only this helper, not the test that called it.
void click(CDialog& dlg, int id)
{
    auto* button = qobject_cast<QPushButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

// Selects the first top-level source item with exactly this text. It finds only what the current
// source kind lists. Without a match it records a failure and leaves the selection as it was, so
// the test continues with the old item.
void selectSource(CRecipientsDlg& dlg, const std::string& text)
{
    CTreeCtrl& source = dlg.GetSourceTree();
    for (HTREEITEM item = source.GetRootItem(); item; item = source.GetNextSiblingItem(item)) {
        if (source.GetItemText(item) == text) {
            source.SelectItem(item);
            return;
        }
    }
    ADD_FAILURE() << "no source item " << text;
}

// Gives each test a telephony line, a location in area 206 and two mailboxes, 1 "Alice" and 2
// "Bert". The tests below rely on these ids and names.
class RecipientsDlgTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Test", "Filename", "testskin.kxr"));
        // The virtual line, which translates numbers and keeps the toll list.
        ASSERT_TRUE(m_app->StartTelephony());
        // The same area that person() writes into its entries, so the people in the book have
        // numbers local to this location.
        SetCurrentLocation(1, "206");
        MakeMailbox(1, "Alice");
        MakeMailbox(2, "Bert");
    }
    // Adds a record to the phone book and returns the person's id. The parameter is a copy, and
    // the id is read from that copy after the add, because before it the field holds only
    // kNewPerson.
    DWORD add(ADDR_RECORD record)
    {
        EXPECT_TRUE(CAddressBook::Process().AddToPhoneBook({}, record).ok());
        return record.GetDword(L::kEntryId);
    }
};

// A fixed sender that exists wins over the preferred one and locks the combo box. Otherwise the
// preferred mailbox is shown and the user may change it, and with neither the first mailbox is
// shown.
TEST_F(RecipientsDlgTest, SenderStartsOnTheFixedOrThePreferredMailbox)
{
    struct Case
    {
        LONG fixed;
        LONG preferred;
        const char* shown;
        bool enabled;
    };
    // In these rows -1 means that no mailbox is given. In the last one the fixed mailbox 7 does
    // not exist, so the preferred 2 decides and the box stays enabled, just as with -1 and 2.
    const Case cases[] = {
        {2, -1, "Bert", false},  {2, 1, "Bert", false}, {-1, 2, "Bert", true},
        {-1, -1, "Alice", true}, {7, 2, "Bert", true}, // a fixed mailbox that does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixed) + "/" + std::to_string(c.preferred));
        CRecipientsDlg dlg(WindowsAppOf(*m_app));
        // Both values have to be in place before RunModal, as the script checks what the dialog
        // made of them when it opened.
        dlg.m_lSender = c.fixed;
        dlg.m_lPreferredSender = c.preferred;
        RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
            EXPECT_EQ(combo(d, IDC_RCP_SENDER)->currentText().toStdString(), c.shown);
            EXPECT_EQ(combo(d, IDC_RCP_SENDER)->isEnabled(), c.enabled);
        });
    }
}

TEST_F(RecipientsDlgTest, SourceKindsListTheBookAndTheMailboxes)
{
    add(person("Carl", "Young", {{"Work", "5550001", 1}}));
    struct Case
    {
        WORD kind;
        std::vector<std::string> shown;
    };
    // The first two kinds are expected to list the mailboxes before the person. The kinds 1, 4 and
    // 5 leave the mailboxes out.
    const Case cases[] = {
        {CRecipientsDlg::kSourceAll, {"Alice", "Bert", "Carl Young"}},
        {CRecipientsDlg::kSourceBookAndMailboxes, {"Alice", "Bert", "Carl Young"}},
        {1, {"Carl Young"}},
        {4, {"Carl Young"}},
        {5, {"Carl Young"}},
    };
    CRecipientsDlg dlg(WindowsAppOf(*m_app));
    RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
        QComboBox* kinds = combo(d, IDC_RCP_SOURCE_KIND);
        // Starts on "everything", the last of the list.
        EXPECT_EQ(kinds->currentIndex(), kinds->count() - 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            // Looks the kind up by the data stored with the list item, so the test does not depend
            // on the position of a kind in the list.
            kinds->setCurrentIndex(kinds->findData(int(c.kind)));
            EXPECT_EQ(rootTexts(d.GetSourceTree()), c.shown);
            // A change of kind refills the tree, and the first item of the new content has to
            // become the current one.
            EXPECT_EQ(d.GetCurrentTree(), IDC_RCP_SOURCE);
            EXPECT_EQ(d.GetCurrentItem(), d.GetSourceTree().GetRootItem());
        }
    });
}

// Each row brings one kind of bad recipient list to OK and expects one message box, a dialog that
// stays open, and the offending recipient made current.
TEST_F(RecipientsDlgTest, OkChecksEveryRecipientAndStays)
{
    const DWORD dwNoNumber = add(person("Dora", "Blank", {{"Work", "", 1}}));
    const DWORD dwFine = add(person("Eve", "Fine", {{"Fax", "5550002", 1}}));
    // The order of the members matters. Eve passes the check, so the refusal can only come from
    // Dora, which shows that the check goes past the first member.
    ASSERT_TRUE(CAddressBook::Process().AddGroup("Club", {dwFine, dwNoNumber}).ok());
    struct Case
    {
        const char* name;
        std::function<void(CRecipientsDlg&)> fill;
        std::vector<UINT> boxes; // string ids; 0 for a formatted text
        std::string selected;    // the recipient made current
        int focused;
    };
    // A recipient whose address names mailbox 9, while the fixture made only 1 and 2.
    auto mailboxGone = [this](CRecipientsDlg& d) {
        auto gone = std::make_unique<CMsgAddress>();
        gone->m_strName = "Old Box";
        gone->m_strAddress = FormatMailboxAddress(m_app->GetStoreContext(), 9);
        gone->m_dwType = CMsgAddress::kTypeMailbox;
        d.m_list1.push_back(std::move(gone));
    };
    // An e-mail recipient with a name but no address set.
    auto noEmail = [](CRecipientsDlg& d) {
        auto mail = std::make_unique<CMsgAddress>();
        mail->m_strName = "Mail Less";
        mail->m_dwType = CMsgAddress::kTypeMailboxEmail;
        d.m_list1.push_back(std::move(mail));
    };
    const Case cases[] = {
        {"empty", [](CRecipientsDlg&) {}, {IDS_NO_RECIPIENT}, "", 0},
        {"mailbox gone", mailboxGone, {0}, "Old Box", 0},
        {"e-mail without address", noEmail, {IDS_RECIPIENT_NO_EMAIL}, "Mail Less", 0},
        // A group is checked member by member: its second member has nothing to dial.
        {"group",
         [](CRecipientsDlg&) {},
         {IDS_RECIPIENT_NOT_DIALABLE},
         "Dora Blank",
         IDC_RCP_NUMBER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedMessageBoxes boxes;
        CRecipientsDlg dlg(WindowsAppOf(*m_app));
        // Fills the list before the dialog opens, so the recipient is already there when the trees
        // are built. The group row adds nothing here, since its recipient is added through the
        // controls in the script.
        c.fill(dlg);
        std::string selected;
        int focused = 0;
        const INT_PTR result = RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
            // The name is turned into a std::string because comparing two char pointers would
            // compare addresses, not texts.
            if (std::string(c.name) == "group") {
                selectSource(d, "Club");
                click(d, IDC_RCP_ADD_1);
            }
            click(d, IDOK);
            EXPECT_FALSE(d.IsEnded());
            // When the current tree is not the first recipient list, the text stays empty, which
            // is what the row without recipients expects.
            if (d.GetCurrentTree() == IDC_RCP_LIST_1)
                selected = d.GetRecipientTree(1).GetItemText(d.GetCurrentItem());
            // Becomes -1 when some other control has the focus, so a wrong focus cannot pass for
            // the expected id. Rows with 0 do not compare it.
            if (QWidget* focus = d.GetWidget()->focusWidget())
                focused = d.GetDlgItem(c.focused) == focus ? c.focused : -1;
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(boxes.ShownIds(), c.boxes);
        // This box has a formatted text and so reports no string id, only 0. Looking for the name
        // in its text shows that the right recipient was reported.
        if (c.name == std::string("mailbox gone")) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_NE(boxes.Shown()[0].strText.find("Old Box"), std::string::npos);
        }
        EXPECT_EQ(selected, c.selected);
        if (c.focused != 0) {
            EXPECT_EQ(focused, c.focused);
        }
    }
}

// Both entries carry the label "Work" and differ only in their number. A lookup by label would
// find 5550010 first, so getting 5550020 proves that the position was used.
TEST_F(RecipientsDlgTest, TheChosenEntryIsTakenByItsPlaceNotItsLabel)
{
    add(person("Fay", "Twin", {{"Work", "5550010", 1}, {"Work", "5550020", 1}}));
    CScriptedMessageBoxes boxes;
    CRecipientsDlg dlg(WindowsAppOf(*m_app));
    const INT_PTR result = RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
        selectSource(d, "Fay Twin");
        click(d, IDC_RCP_ADD_1);
        ASSERT_EQ(d.GetCurrentTree(), IDC_RCP_LIST_1);
        QComboBox* entries = combo(d, IDC_RCP_ENTRY);
        ASSERT_EQ(entries->count(), 2);
        EXPECT_EQ(entries->currentIndex(), 0);
        entries->setCurrentIndex(1);
        EXPECT_EQ(d.GetDlgItemText(IDC_RCP_NUMBER).find("5550020") != std::string::npos, true)
            << d.GetDlgItemText(IDC_RCP_NUMBER);
        click(d, IDOK);
    });
    // Prints the text of the first box on failure, so a refused OK shows its reason in the test
    // output.
    ASSERT_EQ(result, IDOK) << (boxes.Shown().empty() ? "" : boxes.Shown()[0].strText);
    ASSERT_EQ(dlg.m_list1.size(), 1u);
    EXPECT_NE(dlg.m_list1[0]->m_strAddress.find("5550020"), std::string::npos)
        << dlg.m_list1[0]->m_strAddress;
    // The test sets neither a fixed nor a preferred sender, so Alice's mailbox 1 is the one that
    // sends.
    EXPECT_EQ(dlg.m_lSender, 1);
}

// Typing over the number of a person cuts the recipient loose from the phone book entry. The typed
// text must then survive a change of selection and OK without being reformatted.
TEST_F(RecipientsDlgTest, ATypedNumberIsKeptAndShownAsTyped)
{
    add(person("Gus", "Hand", {{"Work", "5550030", 1}}));
    CRecipientsDlg dlg(WindowsAppOf(*m_app));
    RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
        selectSource(d, "Gus Hand");
        click(d, IDC_RCP_ADD_2);
        auto* number = DialogEdit(d, IDC_RCP_NUMBER);
        ASSERT_NE(number, nullptr);
        // Without this the keys would add to the number already shown for Gus.
        number->clear();
        QTest::keyClicks(number, "5557777");
        QComboBox* entries = combo(d, IDC_RCP_ENTRY);
        // The data -1 marks the entry choice for a typed number, as opposed to one of the person's
        // own entries.
        EXPECT_EQ(entries->currentData().toInt(), -1);
        // Shown again later, the recipient still says it was typed, with the typed text.
        d.GetRecipientTree(2).SelectItem(nullptr);
        d.GetRecipientTree(2).SelectItem(d.GetRecipientTree(2).GetRootItem());
        EXPECT_EQ(d.GetDlgItemText(IDC_RCP_NUMBER), "5557777");
        EXPECT_EQ(entries->currentData().toInt(), -1);
        EXPECT_NE(d.GetDlgItemText(IDC_RCP_DIALED).find("555"), std::string::npos);
        // Gus is added to the first list as well, while the typed recipient has to remain the only
        // one in the second.
        click(d, IDC_RCP_ADD_1);
        click(d, IDOK);
    });
    ASSERT_EQ(dlg.m_list2.size(), 1u);
    EXPECT_EQ(dlg.m_list2[0]->m_strAddress, "5557777");
    // The top bit of the kind marks a typed number. Only that bit is tested, so the others may
    // hold anything.
    EXPECT_TRUE(dlg.m_list2[0]->m_dwKind & 0x80000000);
}

// Runs the store's own question twice on one message, first cancelled and then accepted, and reads
// the mailbox again to see what was stored.
TEST_F(RecipientsDlgTest, AddressingAnOutgoingMessageStoresTheChoiceAndCancelKeepsIt)
{
    add(person("Hal", "Ink", {{"Fax", "5550040", 1}}));
    CMailboxDoc& alice = Reload(1);
    COutgoing* outgoing = Outgoing(alice, CFolder::kDrafts, "Quarterly", 1000);
    // Kept as a plain number so that the message can be looked up again after the second Reload.
    const DWORD dwMessage = outgoing->GetHeader()->dwMessageId;
    CWindowsStoreUser user(WindowsAppOf(*m_app));
    m_app->SetStoreUser(&user);
    CScriptedMessageBoxes boxes;
    // The dialog the store opens, found by its title; its controls by their ids.
    const auto whenOpen = [](std::function<void(QWidget&)> script) {
        // Has to be scheduled before Address() is called, because that call returns only when the
        // dialog has ended. The zero timer fires once the event loop runs, and the script is
        // copied into it since the parameter is gone by then.
        QTimer::singleShot(0, [script] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->windowTitle() != "Recipients")
                    continue;
                script(*w);
                // A script that failed half-way leaves the dialog open: it is cancelled.
                if (w->isVisible())
                    QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            ADD_FAILURE() << "the recipient dialog did not open";
        });
    };
    const auto control = [](QWidget& dlg, int id) {
        return CDialogControls::FindControl(&dlg, static_cast<WORD>(id));
    };
    // Adds one source item to a recipient list through the controls. The text must match exactly
    // one top-level item, so a doubled entry fails here too.
    const auto take = [&](QWidget& dlg, const char* text, int button) {
        auto* source = qobject_cast<QTreeWidget*>(control(dlg, IDC_RCP_SOURCE));
        const auto found = source->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        source->setCurrentItem(found.front());
        qobject_cast<QPushButton*>(control(dlg, button))->click();
    };

    whenOpen([&](QWidget& dlg) {
        take(dlg, "Hal Ink", IDC_RCP_ADD_1);
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    // A cancelled dialog makes Address() return false. Hal, though added in the dialog, must not
    // reach the message, which still has only its first recipient.
    EXPECT_FALSE(outgoing->Address(nullptr, 1));
    ASSERT_EQ(outgoing->GetRecipients().size(), 1u);
    EXPECT_EQ(outgoing->GetRecipients()[0]->m_strName, "Bob Fax");

    whenOpen([&](QWidget& dlg) {
        // The message's own mailbox sends, and cannot be changed.
        auto* sender = qobject_cast<QComboBox*>(control(dlg, IDC_RCP_SENDER));
        EXPECT_EQ(sender->currentText(), "Alice");
        EXPECT_FALSE(sender->isEnabled());
        take(dlg, "Hal Ink", IDC_RCP_ADD_1);
        take(dlg, "Bert", IDC_RCP_ADD_2);
        qobject_cast<QPushButton*>(control(dlg, IDOK))->click();
    });
    EXPECT_TRUE(outgoing->Address(nullptr, 1));
    // Puts the fixture's user back, as the local one ends with this test.
    m_app->SetStoreUser(&m_user);
    EXPECT_TRUE(boxes.ShownIds().empty())
        << (boxes.Shown().empty() ? "" : boxes.Shown()[0].strText);

    CMailboxDoc& reloaded = Reload(1);
    auto* stored = dynamic_cast<COutgoing*>(reloaded.FindMessage(dwMessage));
    ASSERT_NE(stored, nullptr);
    std::vector<std::string> to, copies;
    for (const auto& a : stored->GetRecipients())
        to.push_back(a->m_strName);
    for (const auto& a : stored->GetCopyRecipients())
        copies.push_back(a->m_strName);
    // The new recipient is added behind the one the message already had. Hal stands here once,
    // although both runs picked him, because the first was cancelled.
    EXPECT_EQ(to, (std::vector<std::string>{"Bob Fax", "Hal Ink"}));
    EXPECT_EQ(copies, (std::vector<std::string>{"Bert"}));
    ASSERT_EQ(stored->GetCopyRecipients().size(), 1u);
    // Bert was picked from the mailboxes, so he is stored as a mailbox recipient whose address
    // leads back to mailbox 2.
    EXPECT_EQ(stored->GetCopyRecipients()[0]->m_dwType, CMsgAddress::kTypeMailbox);
    EXPECT_EQ(stored->GetCopyRecipients()[0]->GetMailboxId(m_app->GetStoreContext()), 2);
}

TEST_F(RecipientsDlgTest, TheNoteTakesAtMost255Characters)
{
    CNoteDlg dlg;
    dlg.m_strNote = "Hello";
    const INT_PTR result = RunModal<CNoteDlg>(dlg, [](CNoteDlg& d) {
        auto* edit = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(IDC_NOTE_TEXT));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), "Hello");
        // Pasted past the limit, ending in a character of two UTF-16 units across the limit.
        edit->setPlainText(QString(254, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail");
        // The 254 letters and the two units of the character make 256, one more than allowed. A
        // cut at 255 would leave half of the pair, so the whole character goes and 254 units
        // remain.
        EXPECT_EQ(edit->toPlainText(), QString(254, 'x'));
        click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_strNote, std::string(254, 'x'));
}

TEST_F(RecipientsDlgTest, EachRecipientKeepsItsSendDateAndTheCoverPageIsTheMessages)
{
    add(person("Ivy", "Near", {{"Fax", "5550050", 1}}));
    add(person("Jon", "Far", {{"Fax", "5550060", 1}}));
    CRecipientsDlg dlg(WindowsAppOf(*m_app));
    dlg.m_bCoverPage = FALSE;
    const INT_PTR result = RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
        selectSource(d, "Ivy Near");
        click(d, IDC_RCP_ADD_1);
        selectSource(d, "Jon Far");
        click(d, IDC_RCP_ADD_1);
        // Jon's date moves a year on; Ivy keeps hers.
        QTimer::singleShot(0, [] {
            // The date dialog is modal on top of the recipient dialog. The timer is set before the
            // click below because the click does not return until this dialog closes.
            QWidget* dates = QApplication::activeModalWidget();
            ASSERT_NE(dates, nullptr);
            auto* year = qobject_cast<QLineEdit*>(CDialogControls::FindControl(dates, IDC_DT_YEAR));
            ASSERT_NE(year, nullptr);
            year->setText(QString::number(year->text().toInt() + 1));
            QTest::keyClick(dates, Qt::Key_Return);
        });
        // Acts on the current recipient, which is Jon because he was added last.
        click(d, IDC_RCP_CHANGE_DATE);
        // The cover page is the whole message's: set from either recipient.
        qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_RCP_COVER))->click();
        EXPECT_TRUE(d.GetDlgItem(IDC_RCP_COVER_BROWSE)->isEnabled());
        click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(dlg.m_bCoverPage);
    ASSERT_EQ(dlg.m_list1.size(), 2u);
    // In the list's sorted order: Ivy, then Jon.
    EXPECT_EQ(dlg.m_list1[0]->m_strName, "Ivy Near");
    const std::int64_t now = CTime::GetCurrentTime().GetTime();
    // Ivy's date stays within one day, 86400 seconds, of now. Jon's is a year ahead, 365 or 366
    // days, so a bound of 300 days holds with room to spare.
    EXPECT_LT(dlg.m_list1[0]->GetSendTime().GetTime(), now + 86400);
    EXPECT_GT(dlg.m_list1[1]->GetSendTime().GetTime(), now + 300 * 86400);
}

} // namespace
