// The reply-address dialog on the shipped template, with a real location and its toll list, and
// the store's question answered by it.
#include "DialogTestSupport.h"
#include "WindowsFixture.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "windows/CReplyAddressDlg.h"
#include "windows/CWindowsStoreUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Starts each test with a telephony line and a current location in area 206, so that numbers with
// this area count as local and those with 415 do not.
class ReplyAddressDlgTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // The virtual line, which translates numbers and keeps the toll list.
        ASSERT_TRUE(m_app->StartTelephony());
        SetCurrentLocation(1, "206", "+1 (206) 555-1234");
    }
};

// Each row opens the dialog with the given name and number and presses Return. A refusal must show
// one box, keep the dialog open and lead the user to the field at fault.
TEST_F(ReplyAddressDlgTest, OkNeedsANameAndSomethingToDial)
{
    struct Case
    {
        const char* name;
        const char* number;
        std::vector<UINT> boxes;
        int focused;
    };
    // The number "---" is not empty but has no digit, so it is refused like an empty one. A focus
    // of 0 stands for a row that is accepted.
    const Case cases[] = {
        {"Ann", "2065551234", {}, 0},
        {"", "2065551234", {IDS_NAME_REQUIRED}, IDC_REPLY_NAME},
        {"Ann", "", {IDS_NOTHING_TO_DIAL}, IDC_REPLY_NUMBER},
        {"Ann", "---", {IDS_NOTHING_TO_DIAL}, IDC_REPLY_NUMBER},
        // The name is checked first.
        {"", "", {IDS_NAME_REQUIRED}, IDC_REPLY_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.number);
        CScriptedMessageBoxes boxes;
        CReplyAddressDlg dlg(*m_app);
        dlg.m_strName = c.name;
        dlg.m_strNumber = c.number;
        int focused = 0;
        QString selected;
        const INT_PTR result = RunModal<CReplyAddressDlg>(dlg, [&](CReplyAddressDlg& d) {
            QTest::keyClick(DialogEdit(d, IDC_REPLY_NAME), Qt::Key_Return);
            // An accepted dialog leaves nothing to look at, and the focus stays 0 as its row
            // expects.
            if (d.IsEnded())
                return;
            focused = CDialogControls::ControlId(d.GetWidget()->focusWidget());
            // The field at fault should have its whole text selected, so that typing replaces it.
            // The row with "---" is the one that shows this, since an empty field has nothing to
            // select.
            selected = DialogEdit(d, focused)->selectedText();
        });
        EXPECT_EQ(result, c.boxes.empty() ? IDOK : IDCANCEL);
        EXPECT_EQ(boxes.ShownIds(), c.boxes);
        EXPECT_EQ(focused, c.focused);
        if (c.focused != 0) {
            EXPECT_EQ(selected.toStdString(), c.focused == IDC_REPLY_NAME ? c.name : c.number);
        }
    }
}

// The run without typing shows that filling the fields when the dialog opens does not count as a
// change by the user.
TEST_F(ReplyAddressDlgTest, OnlyTheUsersOwnChangesMarkTheAddressAsTyped)
{
    for (bool bType : {false, true}) {
        SCOPED_TRACE(bType ? "typed" : "as given");
        CReplyAddressDlg dlg(*m_app);
        dlg.m_strName = "Ann";
        dlg.m_strNumber = "2065551234";
        EXPECT_EQ(RunModal<CReplyAddressDlg>(
                      dlg,
                      [&](CReplyAddressDlg& d) {
                          if (bType) {
                              // Moves the caret behind "Ann" and drops any selection, so the keys
                              // add to the name instead of replacing it.
                              QTest::keyClick(DialogEdit(d, IDC_REPLY_NAME), Qt::Key_End);
                              QTest::keyClicks(DialogEdit(d, IDC_REPLY_NAME), " Lee");
                          }
                          QTest::keyClick(DialogEdit(d, IDC_REPLY_NAME), Qt::Key_Return);
                      }),
                  IDOK);
        EXPECT_EQ(dlg.m_bModified, bType ? TRUE : FALSE);
        EXPECT_EQ(dlg.m_strName, bType ? "Ann Lee" : "Ann");
    }
}

// Takes four snapshots of the long distance box while the number changes, and checks them once the
// dialog has closed.
TEST_F(ReplyAddressDlgTest, TheLongDistanceBoxFollowsTheNumberAndTheTollList)
{
    CScriptedMessageBoxes boxes;
    CReplyAddressDlg dlg(*m_app);
    dlg.m_strName = "Ann";
    dlg.m_strNumber = "+1 (206) 555-1234";
    struct Seen
    {
        bool bEnabled;
        bool bChecked;
        QString dialString;
    };
    std::vector<Seen> seen;
    RunModal<CReplyAddressDlg>(dlg, [&](CReplyAddressDlg& d) {
        auto* pBox = qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_LONG_DISTANCE));
        const auto look = [&] {
            // The values are copied because the controls can only be read while the dialog is
            // open.
            seen.push_back({pBox->isEnabled(), pBox->isChecked(),
                            CDialogControls::GetText(d.GetDlgItem(IDC_DIAL_STRING))});
        };
        look(); // a local number with its prefix on the list
        DialogEdit(d, IDC_REPLY_NUMBER)->setText("+1 (415) 555-1234");
        look(); // another area
        DialogEdit(d, IDC_REPLY_NUMBER)->setText("+1 (206) 444-1234");
        look(); // local, prefix not on the list
        // The box is enabled at this point, as the third snapshot confirms, so the click takes
        // effect and puts the prefix 444 on the list.
        pBox->click();
        look(); // now on the list
    });
    // Stops here if a snapshot is missing, because the lines below index up to seen[3].
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].bEnabled);
    EXPECT_TRUE(seen[0].bChecked);
    EXPECT_FALSE(seen[0].dialString.isEmpty());
    // For the number in area 415 the box is both disabled and cleared, although it was checked for
    // the number before.
    EXPECT_FALSE(seen[1].bEnabled);
    EXPECT_FALSE(seen[1].bChecked);
    EXPECT_TRUE(seen[2].bEnabled);
    EXPECT_FALSE(seen[2].bChecked);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(seen[3].bChecked);
    // A fresh location object reads the list, which shows that the click changed the location
    // itself and not only the box.
    CTapiLocation location;
    ASSERT_TRUE(location.FindLocationCurrent());
    EXPECT_TRUE(location.DoesContainTollPrefix("+1 (206) 444-1234"));
}

TEST_F(ReplyAddressDlgTest, TheStoresReplyQuestionIsAnsweredByTheDialog)
{
    CWindowsStoreUser user(WindowsAppOf(*m_app));
    // Scheduled before the question is asked, since ChooseReplyAddress() returns only after the
    // dialog has closed.
    QTimer::singleShot(0, [] {
        auto* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        auto* pName = qobject_cast<QLineEdit*>(
            CDialogControls::FindControl(pDialog, static_cast<WORD>(IDC_REPLY_NAME)));
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->text(), "Ann");
        pName->setText("Ann Lee");
        QTest::keyClick(pName, Qt::Key_Return);
    });
    const auto chosen = user.ChooseReplyAddress(nullptr, {"Ann", "+1 (206) 555-1234", FALSE});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->strName, "Ann Lee");
    // The number was not touched, so it comes back in the form it was given, with its punctuation.
    EXPECT_EQ(chosen->strNumber, "+1 (206) 555-1234");
    // The question went in with FALSE, and the changed name turns the answer to TRUE.
    EXPECT_TRUE(chosen->bChecked);
}

} // namespace
