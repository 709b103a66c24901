// The add-to-phone-book dialog on the shipped template, its person record and the real address
// book that takes it.
#include "DialogTestSupport.h"
#include "WindowsFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "windows/CAddToPhoneBookDlg.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

namespace L = AddrRecordLayout;

// Exercises the dialog at two levels. Some tests run it modally through RunModal, whose callback
// works on the open dialog as a user would; others set its members and call BuildRecord() without
// opening it. The fixture sets the skin's file name and a current location with country 1 and area
// 206, and BuildRecord() falls back on those codes when the dialog has none. The last test hands
// such a record to a real address book and looks it up by number.
class AddToPhoneBookDlgTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Test", "Filename", "testskin.kxr"));
        SetCurrentLocation(1, "206");
    }
};

TEST_F(AddToPhoneBookDlgTest, OkNeedsANameAndANumber)
{
    struct Case
    {
        const char* first;
        const char* last;
        const char* number; // typed
        // The messages expected on OK, in order; none means that the dialog accepts and closes.
        std::vector<UINT> boxes;
        // The control that has the focus after a refusal, or 0 when the dialog has closed.
        int focused;
    };
    const Case cases[] = {
        {"Ann", "", "5551234", {}, 0},
        {"", "Lee", "5551234", {}, 0},
        {"", "", "5551234", {IDS_PERSON_NAME_REQUIRED}, IDC_AB_FIRST_NAME},
        {"Ann", "", "", {IDS_NUMBER_REQUIRED}, IDC_AB_NUMBER},
        // Characters outside the number set cannot be typed, so the number stays empty.
        {"Ann", "", "abc", {IDS_NUMBER_REQUIRED}, IDC_AB_NUMBER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.last + "/" + c.number);
        CScriptedMessageBoxes boxes;
        CAddToPhoneBookDlg dlg(WindowsAppOf(*m_app));
        dlg.m_strFirstName = c.first;
        dlg.m_strLastName = c.last;
        int focused = 0;
        const INT_PTR result = RunModal<CAddToPhoneBookDlg>(dlg, [&](CAddToPhoneBookDlg& d) {
            // Typed as keys rather than set through m_strNumber, so that the edit's character
            // filter takes part: "abc" leaves the field empty.
            QTest::keyClicks(DialogEdit(d, IDC_AB_NUMBER), c.number);
            QTest::keyClick(DialogEdit(d, IDC_AB_NUMBER), Qt::Key_Return);
            // Read only while the dialog is still open; after an accepted OK the variable keeps
            // its 0.
            if (!d.IsEnded())
                focused = CDialogControls::ControlId(d.GetWidget()->focusWidget());
        });
        // Nothing in the callback presses Cancel. IDCANCEL is how a run ends whose dialog was
        // still open after the Return key, so it stands for a refused OK.
        EXPECT_EQ(result, c.boxes.empty() ? IDOK : IDCANCEL);
        EXPECT_EQ(boxes.ShownIds(), c.boxes);
        EXPECT_EQ(focused, c.focused);
    }
}

TEST_F(AddToPhoneBookDlgTest, TheChoicePairShowsOnlyWhenTheCallerAsks)
{
    for (bool bAsk : {true, false}) {
        SCOPED_TRACE(bAsk);
        CAddToPhoneBookDlg dlg(WindowsAppOf(*m_app));
        dlg.m_bChoiceFirst = bAsk;
        bool bShown = false;
        RunModal<CAddToPhoneBookDlg>(dlg, [&](CAddToPhoneBookDlg& d) {
            // Has to be read inside the callback: Qt reports a control as visible only while the
            // window around it is shown.
            bShown = d.GetDlgItem(IDC_AB_CHOICE_FIRST)->isVisible() &&
                     d.GetDlgItem(IDC_AB_CHOICE_SECOND)->isVisible() &&
                     d.GetDlgItem(IDC_AB_CHOICE_LABEL)->isVisible();
        });
        EXPECT_EQ(bShown, bAsk);
    }
}

TEST_F(AddToPhoneBookDlgTest, TheRecordTakesTheFieldsAndTheLocationsCodes)
{
    // The first group of strings goes into the dialog's members, the want group is what the record
    // must hold.
    struct Case
    {
        const char* name;
        std::string first, last, country, area, number;
        std::string wantCountry, wantArea, wantNumber, wantFirst;
    };
    const std::string longNumber(30, '5');
    // A name of 70 bytes whose cut at 64 would split the two-byte character at 63.
    const std::string longName = std::string(63, 'a') + "\xc3\xa9" + "bbbbb";
    // In the last row the country goes from 7 characters to 5, the area from 8 to 6 and the number
    // from 30 to 21. The first name goes from 70 bytes to 63, one less than the limit, because a
    // character is dropped whole rather than split.
    const Case cases[] = {
        {"codes given", "Ann", "Lee", "44", "20", "79460000", "44", "20", "79460000", "Ann"},
        {"codes from the location", "Ann", "Lee", "", "", "5551234", "1", "206", "5551234", "Ann"},
        {"cut to the entry's widths", longName, "Lee", "1234567", "12345678", longNumber, "12345",
         "123456", longNumber.substr(0, 21), std::string(63, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAddToPhoneBookDlg dlg(WindowsAppOf(*m_app));
        dlg.m_strFirstName = c.first;
        dlg.m_strLastName = c.last;
        dlg.m_strCountryCode = c.country;
        dlg.m_strAreaCode = c.area;
        dlg.m_strNumber = c.number;
        const ADDR_RECORD record = dlg.BuildRecord();
        // The byte offset of the first phone entry. The kPhone... offsets count from the start of
        // an entry, so each is added to it.
        const std::size_t entry = L::kPhoneEntries;
        // Marks a person the book does not hold yet; the book puts the real id in its place when
        // the record is added.
        EXPECT_EQ(record.GetDword(L::kEntryId), L::kNewPerson);
        EXPECT_EQ(record.GetText(L::kNamePart1, L::kNameWidth), c.wantFirst);
        EXPECT_EQ(record.GetText(L::kNamePart2, L::kNameWidth), c.last);
        EXPECT_EQ(record.GetText(entry + L::kPhoneCountry, L::kPhoneCountryWidth), c.wantCountry);
        EXPECT_EQ(record.GetText(entry + L::kPhoneArea, L::kPhoneAreaWidth), c.wantArea);
        EXPECT_EQ(record.GetText(entry + L::kPhoneNumber, L::kPhoneNumberWidth), c.wantNumber);
        // A fax entry, named as its kind is.
        EXPECT_EQ(record.GetText(entry + L::kPhoneText, L::kPhoneTextWidth), "Fax");
        EXPECT_EQ(record.GetDword(entry + L::kPhoneKind), 1u);
        // The selection is kept as the entry's byte offset in the record, not as an index.
        EXPECT_EQ(record.dwSelectedEntry, entry);
    }
}

TEST_F(AddToPhoneBookDlgTest, ARecordAddedToTheBookIsFoundByItsNumber)
{
    // A book of the test's own in a fresh directory, apart from the one that
    // CAddressBook::Process() returns.
    CAddressBook book;
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("book")));
    ASSERT_TRUE(book.InitInstance(m_dir.Path("book").toStdString()).ok());
    CAddToPhoneBookDlg dlg(WindowsAppOf(*m_app));
    dlg.m_strFirstName = "Ann";
    // No area code is set, so BuildRecord() takes 206 from the location. The search below finds
    // the person under "206" for that reason.
    dlg.m_strNumber = "5551234";
    // Not const, because AddToPhoneBook writes the new id into it.
    ADDR_RECORD record = dlg.BuildRecord();
    const auto added = book.AddToPhoneBook({}, record);
    ASSERT_TRUE(added.ok()) << CAddressBook::toString(added.error());
    // A separate record, so the name checked below comes from the book and not from the dialog.
    ADDR_RECORD found;
    ASSERT_TRUE(book.FindPersonByPhone("206", "5551234", found));
    EXPECT_EQ(found.GetText(L::kNamePart1, L::kNameWidth), "Ann");
}

} // namespace
