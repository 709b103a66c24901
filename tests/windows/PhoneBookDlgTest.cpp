// The phone-book window on the process's real phone book: finding, adding, editing, deleting,
// speed dial and picking a person to call, also from the recipient dialog.
#include "DialogTestSupport.h"
#include "WindowsFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "resources/module/WindowsIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "windows/AddressDialer.h"
#include "windows/CPersonDlg.h"
#include "windows/CPhoneBookDlg.h"
#include "windows/CRecipientsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

namespace L = AddrRecordLayout;

// Works the phone-book window through its buttons and search field, then checks the tree, the
// message boxes and the records in the process-wide address book. The fixture adds two people
// built as raw records and keeps their entry ids, by which the tests find them again. Clicking a
// button that opens another dialog does not return until that dialog closes, so whenOpen must
// queue the script for it before the click. Dialling is caught by a replacement dialer that notes
// the name.
ADDR_RECORD person(std::string_view first, std::string_view last, std::string_view number)
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
    SetRecordText(record, L::kNamePart2, L::kNameWidth, last);
    // A phone field is found by adding its offset within an entry to the start of the entries, so
    // this fills the first entry.
    SetRecordText(record, L::kPhoneEntries + L::kPhoneNumber, L::kPhoneNumberWidth, number);
    SetRecordText(record, L::kPhoneEntries + L::kPhoneText, L::kPhoneTextWidth, "Work");
    // The editing test reads this kind back at the end to show that the person dialog kept a value
    // it was not asked to change.
    record.SetDword(L::kPhoneEntries + L::kPhoneKind, 3);
    record.dwSelectedEntry = static_cast<DWORD>(L::kPhoneEntries);
    return record;
}

// The button must be enabled, because Qt ignores a click on a disabled one and the test would then
// fail later with a less clear message. A failed ASSERT leaves just this helper, not the test that
// called it.
void click(CDialog& dlg, int id)
{
    auto* button = qobject_cast<QPushButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

// Plays the script in the next dialog of that title that opens, then cancels it if still open.
void whenOpen(const QString& title, std::function<void(QWidget&)> script)
{
    // Title and script are captured by value, since this function has returned by the time the
    // timer fires.
    QTimer::singleShot(0, [title, script] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != title)
                continue;
            script(*w);
            if (w->isVisible())
                QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        // Reports a dialog that did not open; otherwise the checks inside the script would be
        // skipped without a trace.
        ADD_FAILURE() << "no dialog " << title.toStdString();
    });
}

// Finds a control by id from the bare widget, which is all that a whenOpen script is given.
QWidget* control(QWidget& dlg, int id)
{
    return CDialogControls::FindControl(&dlg, static_cast<WORD>(id));
}

// Walks the top-level items in tree order without going into children, so a comparison with a list
// checks the sorting as well as the contents.
std::vector<std::string> names(CTreeCtrl& tree)
{
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

class PhoneBookDlgTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Test", "Filename", "testskin.kxr"));
        ASSERT_TRUE(m_app->StartTelephony());
        SetCurrentLocation(1, "206");
        m_dwAnn = add(person("Ann", "Lee", "5550001"));
        m_dwBob = add(person("Bob", "Marsh", "5550002"));
    }
    // Takes the record by value and reads the id after the call, when the book has replaced the
    // new-person marker with the real entry id.
    static DWORD add(ADDR_RECORD record)
    {
        EXPECT_TRUE(CAddressBook::Process().AddToPhoneBook({}, record).ok());
        return record.GetDword(L::kEntryId);
    }
    DWORD m_dwAnn = 0;
    DWORD m_dwBob = 0;
};

TEST_F(PhoneBookDlgTest, FindsAddsEditsDeletesAndMarksForSpeedDial)
{
    CScriptedMessageBoxes boxes;
    CPhoneBookDlg dlg(*m_app, m_app->GetResources(), m_dwBob);
    RunModal<CPhoneBookDlg>(dlg, [&](CPhoneBookDlg& d) {
        CAddressBookTreeCtrl& tree = d.GetTree();
        EXPECT_EQ(names(tree), (std::vector<std::string>{"Ann Lee", "Bob Marsh"}));
        EXPECT_EQ(tree.GetSelectedItem(), tree.FindEntry(m_dwBob));
        // Typing "le" finds Ann by her last name, Lee, and moves the selection away from Bob, who
        // was preselected through the constructor.
        QTest::keyClicks(DialogEdit(d, IDC_PB_FIND), "le");
        EXPECT_EQ(tree.GetSelectedItem(), tree.FindEntry(m_dwAnn));

        // New: the person dialog refuses a person without a name, then takes one.
        whenOpen("Person", [](QWidget& person) {
            // The first OK comes with the name still empty, so the dialog has to show its message
            // and stay open for the fields filled in below.
            qobject_cast<QPushButton*>(control(person, IDOK))->click();
            EXPECT_TRUE(person.isVisible());
            qobject_cast<QLineEdit*>(control(person, IDC_PS_FIRST))->setText("Cara");
            qobject_cast<QLineEdit*>(control(person, IDC_PS_PHONE_NUMBER_0))->setText("5550003");
            qobject_cast<QLineEdit*>(control(person, IDC_PS_PHONE_LABEL_0))->setText("Home");
            qobject_cast<QPushButton*>(control(person, IDOK))->click();
        });
        click(d, IDC_PB_NEW);
        // Cara has no last name and is sorted by her first name, ahead of Lee and Marsh.
        EXPECT_EQ(names(tree), (std::vector<std::string>{"Cara", "Ann Lee", "Bob Marsh"}));

        // Edit: a new last name moves the person; the kind the dialog did not touch stays.
        tree.SelectItem(tree.FindEntry(m_dwBob));
        whenOpen("Person", [](QWidget& person) {
            qobject_cast<QLineEdit*>(control(person, IDC_PS_LAST))->setText("Adams");
            qobject_cast<QPushButton*>(control(person, IDOK))->click();
        });
        click(d, IDC_PB_EDIT);
        // Adams comes before Cara, which confirms that a missing last name is replaced by the
        // first name; sorted as empty, Cara would still be at the top.
        EXPECT_EQ(names(tree), (std::vector<std::string>{"Bob Adams", "Cara", "Ann Lee"}));

        // Speed dial.
        tree.SelectItem(tree.FindEntry(m_dwAnn));
        // Clicked directly, because the click helper accepts only a QPushButton and this control
        // is looked up as a more general button.
        qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_PB_SPEED_DIAL))->click();

        // Delete, after Yes.
        boxes.Answer({IDYES});
        click(d, IDC_PB_DELETE);
        EXPECT_EQ(names(tree), (std::vector<std::string>{"Bob Adams", "Cara"}));
    });
    // The refused empty name comes first, then the delete question, which is recorded with id 0.
    EXPECT_EQ(boxes.ShownIds(), (std::vector<UINT>{IDS_PERSON_NAME_REQUIRED, 0}));
    ADDR_RECORD bob;
    // Only the entry id is set; GetPerson uses it to find the person and fills in the rest.
    bob.SetDword(L::kEntryId, m_dwBob);
    ASSERT_TRUE(CAddressBook::Process().GetPerson(bob).ok());
    EXPECT_EQ(bob.GetText(L::kNamePart2, L::kNameWidth), "Adams");
    EXPECT_EQ(bob.GetDword(L::kPhoneEntries + L::kPhoneKind), 3u);
    EXPECT_FALSE(CAddressBook::Process().GetEntry(m_dwAnn).has_value());
    EXPECT_TRUE(CAddressBook::Process()
                    .SpeedDialEntries(CAddressBook::SortPreference::LastName)
                    .empty()); // Ann was marked, then deleted
}

TEST_F(PhoneBookDlgTest, APersonPickedFromTheRecipientDialogIsDialled)
{
    std::vector<std::string> dialled;
    // The recorder refers to the local list, so it is removed below before that list goes out of
    // scope.
    SetAddressDialer([&](const CMsgAddress& address) { dialled.push_back(address.m_strName); });
    CRecipientsDlg dlg(WindowsAppOf(*m_app));
    RunModal<CRecipientsDlg>(dlg, [&](CRecipientsDlg& d) {
        whenOpen("Phone Book", [&](QWidget& book) {
            auto* tree = qobject_cast<QTreeWidget*>(control(book, IDC_PB_LIST));
            // The Dial button acts on the current item, so Bob is made current before the click.
            tree->setCurrentItem(tree->findItems("Bob Marsh", Qt::MatchExactly).front());
            qobject_cast<QPushButton*>(control(book, IDC_PB_DIAL))->click();
        });
        click(d, IDC_RCP_ADDRESS_BOOK);
        // Picking calls; it adds nobody.
        EXPECT_EQ(d.GetRecipientTree(1).GetCount(), 0);
    });
    SetAddressDialer({});
    // Exactly one call is expected, which also rules out dialling the same person twice.
    EXPECT_EQ(dialled, (std::vector<std::string>{"Bob Marsh"}));
}

} // namespace
