// The dial dialog on the shipped template with the real phone book and a location with a toll
// list: a typed number against a person, the entries of a person (two with one label each taken),
// the long-distance box, Dial's enabling, a person added while the dialog is open, and one picked
// in the phone-book window.
#include "DialogTestSupport.h"
#include "WindowsFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "resources/module/WindowsIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "windows/AddressDialer.h"
#include "windows/CDialDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace L = AddrRecordLayout;

namespace {

// Runs the dial dialog against the real phone book and checks which person, entry and number it
// settles on. Each test hands RunModal a callback that works the controls through the helpers
// below and compares them with the dialog's m_address. Persons are added before the dialog opens
// or while it is running, depending on the test. SetUp has to start telephony and set the location
// before a dialog is built, as the long-distance cases are measured against that location.
class DialDlgTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(m_app->StartTelephony());
        // Country 1, area 206: numbers in 206 count as the location's own area, and those in 312
        // do not.
        SetCurrentLocation(1, "206");
    }
    void TearDown() override
    {
        // The pointer is static and would otherwise carry over into the next test.
        CDialDlg::s_pDialParent = nullptr;
        WindowsTest::TearDown();
    }
    // Finds a person's row by the start of its text and returns null when there is none, which a
    // test uses to show that a person is not listed yet.
    static QTreeWidgetItem* Item(CDialDlg& dlg, const QString& text)
    {
        auto* tree = qobject_cast<QTreeWidget*>(dlg.GetDlgItem(IDC_DIAL_PERSONS));
        const auto found = tree->findItems(text, Qt::MatchStartsWith);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Makes the row current, and the dialog reacts to the change of selection as it would to a
    // user's choice. The person must already be in the list.
    static void Pick(CDialDlg& dlg, const QString& text)
    {
        auto* tree = qobject_cast<QTreeWidget*>(dlg.GetDlgItem(IDC_DIAL_PERSONS));
        tree->setCurrentItem(Item(dlg, text));
    }
    static QComboBox* Entries(CDialDlg& dlg)
    {
        return qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_DIAL_ENTRIES));
    }
    static bool Enabled(CDialDlg& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }
};

} // namespace

TEST_F(DialDlgTest, ATypedNumberDropsThePersonAndAPersonGivesItsEntry)
{
    AddPhoneBookPerson(
        "Bob", {{"Work", "206", "5550100"}, {"", "206", "5550101"}, {"Home", "312", "5550102"}});
    CDialDlg dlg(WindowsAppOf(*m_app));
    const INT_PTR result = RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
        // Nothing typed: nothing to dial.
        EXPECT_FALSE(Enabled(d, IDOK));
        Pick(d, "Bob");
        // The entry without a label is left out.
        ASSERT_EQ(Entries(d)->count(), 2);
        EXPECT_TRUE(Entries(d)->isEnabled());
        // The first entry is taken without any choice by the user.
        EXPECT_EQ(Entries(d)->currentText(), "Work");
        EXPECT_EQ(d.m_address.m_strName.empty(), false);
        // Looks for the digits anywhere in the text, so an area code in front of them does not
        // matter.
        EXPECT_NE(d.GetDlgItemText(IDC_DIAL_NUMBER).find("5550100"), std::string::npos);
        EXPECT_TRUE(Enabled(d, IDOK));
        // The dialog's own rewrite of the number kept the person.
        ADDR_RECORD record;
        EXPECT_TRUE(d.m_address.GetPersonRecord(record));
        // The top bit of m_dwKind is clear for a person's entry and set for a number typed by
        // hand.
        EXPECT_EQ(d.m_address.m_dwKind & 0x80000000, 0u);

        // Changing the text from outside counts as typing: the person, the name, the entries and
        // the selection in the list all go, and only the typed digits remain.
        DialogEdit(d, IDC_DIAL_NUMBER)->setText("5557777");
        EXPECT_FALSE(d.m_address.GetPersonRecord(record));
        EXPECT_EQ(d.m_address.m_strAddress, "5557777");
        EXPECT_TRUE(d.m_address.m_strName.empty());
        EXPECT_NE(d.m_address.m_dwKind & 0x80000000, 0u);
        EXPECT_EQ(Entries(d)->count(), 0);
        EXPECT_FALSE(Entries(d)->isEnabled());
        auto* tree = qobject_cast<QTreeWidget*>(d.GetDlgItem(IDC_DIAL_PERSONS));
        EXPECT_TRUE(tree->selectedItems().isEmpty());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    // The address outlives the modal loop, so the caller can read the number after OK.
    EXPECT_EQ(dlg.m_address.m_strAddress, "5557777");
}

TEST_F(DialDlgTest, OfTwoEntriesWithOneLabelTheOnePickedIsTaken)
{
    AddPhoneBookPerson("Carl", {{"Office", "206", "5550200"}, {"Office", "206", "5550299"}});
    CDialDlg dlg(WindowsAppOf(*m_app));
    RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
        Pick(d, "Carl");
        ASSERT_EQ(Entries(d)->count(), 2);
        struct Case
        {
            int index;
            const char* number;
        };
        // Index 1 comes first because the dialog starts on entry 0, and a combo box reports no
        // change when it is set to the index it already has.
        for (const Case& c : {Case{1, "5550299"}, Case{0, "5550200"}}) {
            SCOPED_TRACE(c.index);
            Entries(d)->setCurrentIndex(c.index);
            // Both entries read "Office", so only their position tells them apart; a search by
            // label would give the same number twice.
            EXPECT_NE(d.m_address.m_strAddress.find(c.number), std::string::npos)
                << d.m_address.m_strAddress;
        }
    });
}

TEST_F(DialDlgTest, NumberPresetDialableCharactersAndTheLongDistanceBox)
{
    AddPhoneBookPerson("Dora", {{"Near", "206", "5550300"}, {"Far", "312", "5550301"}});
    struct Case
    {
        const char* preset;
        bool bDial;
        bool bToll;
    };
    // "abc" holds nothing that can be dialled, so OK stays off. +1 (206) matches the location's
    // area and enables the long-distance box, while +1 (312) can be dialled but leaves the box
    // off.
    const Case cases[] = {
        {"", false, false},
        {"abc", false, false},
        {"5551234", true, true}, // a local number is in the location's own area
        {"+1 (206) 555-1234", true, true},
        {"+1 (312) 555-1234", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        CDialDlg dlg(WindowsAppOf(*m_app));
        // Set before the dialog runs, so the controls have to show the right state from the start.
        dlg.SetNumber(c.preset);
        RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
            EXPECT_EQ(Enabled(d, IDOK), c.bDial);
            EXPECT_EQ(Enabled(d, IDC_DIAL_TOLL), c.bToll);
            // A preset number is taken as typed.
            if (*c.preset) {
                EXPECT_NE(d.m_address.m_dwKind & 0x80000000, 0u);
            }
        });
    }

    // A person's entry: the box only for an entry of the location's own area; a click puts the
    // number's prefix on the toll list.
    CDialDlg dlg(WindowsAppOf(*m_app));
    RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
        Pick(d, "Dora");
        // Entry 1 is the 312 number, outside the location's area; entry 0 below is the 206 one.
        Entries(d)->setCurrentIndex(1);
        EXPECT_FALSE(Enabled(d, IDC_DIAL_TOLL));
        Entries(d)->setCurrentIndex(0);
        ASSERT_TRUE(Enabled(d, IDC_DIAL_TOLL));
        auto* box = qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_DIAL_TOLL));
        // Nothing has put this prefix on the toll list yet, so the click is what adds it.
        EXPECT_FALSE(box->isChecked());
        box->click();
        EXPECT_TRUE(box->isChecked());
        // The location is looked up anew, so the check sees the toll list itself and not just the
        // state of the box.
        CTapiLocation location;
        ASSERT_TRUE(location.FindLocationCurrent());
        EXPECT_TRUE(location.DoesContainTollPrefix(d.m_address.m_strAddress));
    });
}

TEST_F(DialDlgTest, APersonAddedWhileTheDialogIsOpenAppearsSelected)
{
    CDialDlg dlg(WindowsAppOf(*m_app));
    RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
        // Shows that the row found below comes from the addition.
        EXPECT_EQ(Item(d, "Erin"), nullptr);
        AddPhoneBookPerson("Erin", {{"Mobile", "206", "5550400"}});
        // No events are processed in between, so the dialog must have updated its list before
        // AddPhoneBookPerson returned.
        ASSERT_NE(Item(d, "Erin"), nullptr);
        EXPECT_TRUE(Item(d, "Erin")->isSelected());
        EXPECT_EQ(Entries(d)->currentText(), "Mobile");
        EXPECT_TRUE(Enabled(d, IDOK));
    });
}

TEST_F(DialDlgTest, APersonChangedWhileChosenIsReadAgain)
{
    const DWORD dwGwen = AddPhoneBookPerson("Gwen", {{"Work", "206", "5550600"}});
    const DWORD dwHal = AddPhoneBookPerson("Hal", {{"Home", "206", "5550700"}});
    CDialDlg dlg(WindowsAppOf(*m_app));
    RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
        Pick(d, "Gwen");
        ASSERT_NE(d.GetDlgItemText(IDC_DIAL_NUMBER).find("5550600"), std::string::npos);
        ADDR_RECORD record;
        // The id selects the person, and GetPerson then fills in the rest of the record. The later
        // update writes this full record back with only the changed fields different.
        record.SetDword(L::kEntryId, dwGwen);
        ASSERT_TRUE(CAddressBook::Process().GetPerson(record).ok());
        // Another person's change leaves the choice alone; a change of the chosen one's
        // numbers is read again: the new first entry is the one taken.
        ADDR_RECORD hal;
        hal.SetDword(L::kEntryId, dwHal);
        ASSERT_TRUE(CAddressBook::Process().GetPerson(hal).ok());
        // The offsets add up to the number field of the first phone entry, so nothing else in the
        // record changes.
        SetRecordText(hal, L::kPhoneEntries + L::kPhoneNumber, L::kPhoneNumberWidth, "5550777");
        ASSERT_TRUE(CAddressBook::Process().UpdatePerson(hal).ok());
        // The dialog still shows Gwen's number, so Hal's new one has not displaced it.
        EXPECT_NE(d.GetDlgItemText(IDC_DIAL_NUMBER).find("5550600"), std::string::npos);

        // Label and number change together, to show that both the entry list and the number field
        // are read again.
        SetRecordText(record, L::kPhoneEntries + L::kPhoneText, L::kPhoneTextWidth, "Office");
        SetRecordText(record, L::kPhoneEntries + L::kPhoneNumber, L::kPhoneNumberWidth, "5550666");
        ASSERT_TRUE(CAddressBook::Process().UpdatePerson(record).ok());
        EXPECT_TRUE(Item(d, "Gwen")->isSelected());
        // Still one entry: the list was rebuilt and not added to.
        ASSERT_EQ(Entries(d)->count(), 1);
        EXPECT_EQ(Entries(d)->currentText(), "Office");
        EXPECT_NE(d.GetDlgItemText(IDC_DIAL_NUMBER).find("5550666"), std::string::npos);
        ADDR_RECORD chosen;
        ASSERT_TRUE(d.m_address.GetPersonRecord(chosen));
        // The choice still refers to the same person, now with the new data.
        EXPECT_EQ(chosen.GetDword(L::kEntryId), dwGwen);
    });
}

TEST_F(DialDlgTest, APersonPickedInThePhoneBookIsCalledAndChosen)
{
    AddPhoneBookPerson("Fay", {{"Work", "206", "5550500"}});
    std::vector<std::string> dialled;
    // Records the numbers in place of a real call. It captures a local vector by reference, so it
    // has to be removed before the test ends.
    SetAddressDialer([&](const CMsgAddress& address) { dialled.push_back(address.m_strAddress); });
    CDialDlg dlg(WindowsAppOf(*m_app));
    RunModal<CDialDlg>(dlg, [&](CDialDlg& d) {
        // The phone-book window runs modally inside: pick Fay there and dial.
        QTimer::singleShot(0, [] {
            for (QWidget* book : QApplication::topLevelWidgets()) {
                // Hidden windows and the dial dialog itself are also top-level widgets, so both
                // visibility and title are checked.
                if (!book->isVisible() || book->windowTitle() != "Phone Book")
                    continue;
                auto* tree = qobject_cast<QTreeWidget*>(
                    CDialogControls::FindControl(book, static_cast<WORD>(IDC_PB_LIST)));
                // front() needs a match, which holds because Fay was added before the dialog
                // opened.
                tree->setCurrentItem(tree->findItems("Fay", Qt::MatchStartsWith).front());
                qobject_cast<QPushButton*>(
                    CDialogControls::FindControl(book, static_cast<WORD>(IDC_PB_DIAL)))
                    ->click();
            }
        });
        // Returns only after the phone-book window has closed, which is why the timer that works
        // that window is queued first.
        qobject_cast<QPushButton*>(d.GetDlgItem(IDC_DIAL_PHONE_BOOK))->click();
        EXPECT_TRUE(Item(d, "Fay")->isSelected());
        EXPECT_EQ(Entries(d)->currentText(), "Work");
    });
    SetAddressDialer({});
    // One click on the phone book's dial button makes exactly one call, and choosing Fay in the
    // dial dialog afterwards adds no second.
    ASSERT_EQ(dialled.size(), 1u);
    EXPECT_NE(dialled.front().find("5550500"), std::string::npos);
}
