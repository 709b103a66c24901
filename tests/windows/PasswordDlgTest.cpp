// The password dialog on the shipped template with the test skin's password characters, and the
// store's password check answered by it on a real mailbox.
#include "WindowsFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "resources/module/StoreIds.h"
#include "store/MailboxPassword.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/EditRecord.h"
#include "windows/CPasswordDlg.h"
#include "windows/CWindowsStoreUser.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Types passwords into the running dialog with key events and checks the prompts, the message
// boxes and the resulting hash, both for the dialog alone and for a mailbox's own password check.
// Because a modal call does not return until the dialog ends, the typing is queued on a zero timer
// beforehand and runs inside the modal loop. The dialog takes and returns the password as a hash
// in m_strPassword, which the tests compare through ComparePassword or a freshly made hash.
class PasswordDlgTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // The skin supplies the password characters, so it has to be named before a test builds
        // its dialog.
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Test", "Filename", "testskin.kxr"));
    }
};

// Types each entry into the running dialog's edit and presses OK, recording the prompt and the
// edit's text after every OK; ends the dialog with Cancel when the entries did not.
struct Script
{
    explicit Script(std::vector<QString> list) : entries(std::move(list)) {}

    std::vector<QString> entries;
    std::vector<QString> prompts;
    std::vector<QString> editAfterOk;

    // Call this before DoModal. The queued lambda refers to both the script and the dialog, so
    // both must still exist when the modal loop runs it.
    void Play(CDialog& dlg)
    {
        QTimer::singleShot(0, [this, &dlg] {
            auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_PASSWORD_EDIT));
            for (const QString& entry : entries) {
                // Key events pass through the field's character filter; setting the text directly
                // would skip it.
                QTest::keyClicks(pEdit, entry);
                QTest::keyClick(pEdit, Qt::Key_Return);
                // Recorded before the check for the end, so the entry that closes the dialog
                // leaves its prompt and text too, one of each per entry played.
                prompts.push_back(CDialogControls::GetText(dlg.GetDlgItem(IDC_PASSWORD_PROMPT)));
                editAfterOk.push_back(pEdit->text());
                if (dlg.IsEnded())
                    return;
            }
            // Without this, DoModal would go on waiting when the entries run out before the dialog
            // is satisfied.
            dlg.EndDialog(IDCANCEL);
        });
    }
};

TEST_F(PasswordDlgTest, ChangeModeTakesTwoEqualEntriesAndStartsOverOnADifference)
{
    CScriptedMessageBoxes boxes;
    CPasswordDlg dlg(m_app->GetSettings(), m_app->GetResources(), nullptr,
                     CPasswordDlg::Mode::Change);
    // The '?' is no password character and never reaches the field.
    Script script({"ab12", "ab13", "ab?12", "ab12"});
    script.Play(dlg);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_PASSWORDS_DIFFER});
    // One prompt per OK. "ab12" asks for the repeat, "ab13" differs and goes back to the start,
    // "ab?12" arrives as "ab12" and asks for the repeat, and the last "ab12" ends the dialog with
    // its prompt unchanged.
    EXPECT_EQ(script.prompts,
              (std::vector<QString>{
                  "Type the new &password again to confirm it:", "Type the new &password:",
                  "Type the new &password again to confirm it:",
                  "Type the new &password again to confirm it:"}));
    EXPECT_EQ(script.editAfterOk, std::vector<QString>(4, QString()));

    // Saved and read back, the hash takes the typed and the keyed form and nothing else.
    CMailboxDoc& mailbox = MakeMailbox(0x5001, "Ann");
    EditRecord(mailbox, [&](MAILBOX_RECORD& r) {
        r.strPassword = dlg.m_strPassword;
        r.bPasswordLocal = TRUE;
    });
    mailbox.SetModifiedFlag();
    const std::string stored = Reload(0x5001).GetRecordPtr()->strPassword;
    EXPECT_TRUE(IsPasswordHash(stored));
    // Letters match in either case, or as the digits of their phone keys: a and b are both on key
    // 2, so "ab12" can be keyed as 2212.
    for (const char* typed : {"ab12", "AB12", "2212"}) {
        SCOPED_TRACE(typed);
        EXPECT_TRUE(ComparePassword(stored, typed));
    }
    for (const char* typed : {"ab13", "2213", ""}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(ComparePassword(stored, typed));
    }
}

TEST_F(PasswordDlgTest, ChangeModeAcceptsTwoEmptyEntriesAsNoPassword)
{
    CPasswordDlg dlg(m_app->GetSettings(), m_app->GetResources(), nullptr,
                     CPasswordDlg::Mode::Change);
    Script script({"", ""});
    script.Play(dlg);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // An empty password is still stored as a hash, not as an empty string. The minimum length that
    // refuses "ab1" in the next test does not apply to it.
    EXPECT_EQ(dlg.m_strPassword, MakePasswordHash(""));
    EXPECT_TRUE(ComparePassword(dlg.m_strPassword, ""));
}

TEST_F(PasswordDlgTest, ChangeModeRefusesAPasswordACallerCouldGuessAndAsksAgain)
{
    CScriptedMessageBoxes boxes;
    CPasswordDlg dlg(m_app->GetSettings(), m_app->GetResources(), nullptr,
                     CPasswordDlg::Mode::Change);
    Script script({"ab1", "ab12", "ab12"});
    script.Play(dlg);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Three characters are refused and four accepted. The refused "ab1" does not count as a first
    // entry; otherwise the following "ab12" would be reported as different.
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_PASSWORD_TOO_SHORT});
    EXPECT_TRUE(ComparePassword(dlg.m_strPassword, "ab12"));
    // An older, shorter password still verifies.
    EXPECT_TRUE(ComparePassword(MakePasswordHash("12"), "12"));
}

TEST_F(PasswordDlgTest, TheMailboxCheckAsksUntilTheTypedOrKeyedPasswordMatches)
{
    CMailboxDoc& mailbox = MakeMailbox(0x5002, "Bob");
    EditRecord(mailbox, [&](MAILBOX_RECORD& r) {
        r.strPassword = MakePasswordHash("pass");
        r.bPasswordLocal = TRUE;
    });
    CWindowsStoreUser user(WindowsAppOf(*m_app));
    // The user object lives on this test's stack, so the fixture's own user is put back at the
    // end, before this one is destroyed.
    m_app->SetStoreUser(&user);
    struct Case
    {
        std::vector<QString> entries;
        BOOL result;
        // The boxes expected, one per wrong entry. The row with "pas" and "9999" also needs the
        // field cleared after each failure, or the next entry would be added to the old text.
        std::vector<UINT> boxes;
    };
    const Case cases[] = {
        {{"pass"}, TRUE, {}},
        {{"7277"}, TRUE, {}},
        {{"pas", "9999", "PASS"}, TRUE, {IDS_WRONG_PASSWORD, IDS_WRONG_PASSWORD}},
        {{"wrong"}, FALSE, {IDS_WRONG_PASSWORD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.back().toStdString());
        // Made anew for each case, so the ids of one case do not run into the next.
        CScriptedMessageBoxes boxes;
        QTimer::singleShot(0, [&] {
            // The dialog is the active modal window once the check runs.
            auto* pDialog = QApplication::activeModalWidget();
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(pDialog->windowTitle().toStdString(), "Password for Bob");
            auto* pEdit = pDialog->findChild<QLineEdit*>();
            for (const QString& entry : c.entries) {
                QTest::keyClicks(pEdit, entry);
                QTest::keyClick(pEdit, Qt::Key_Return);
                // A hidden dialog means that the entry was accepted, so the rest is not typed.
                if (!pDialog->isVisible())
                    return;
            }
            // Reached when no entry matched. Cancelling lets CheckPassword return FALSE instead of
            // waiting for more input.
            QTest::keyClick(pEdit, Qt::Key_Escape);
        });
        EXPECT_EQ(mailbox.CheckPassword(), c.result);
        EXPECT_EQ(boxes.ShownIds(), c.boxes);
    }
    m_app->SetStoreUser(&m_user);
}

TEST_F(PasswordDlgTest, VerifyModeWithoutAMessageOnlyClearsTheEntry)
{
    CScriptedMessageBoxes boxes;
    CPasswordDlg dlg(m_app->GetSettings(), m_app->GetResources(), nullptr,
                     CPasswordDlg::Mode::Verify);
    // In this mode the member is an input: the hash that the entries are checked against.
    dlg.m_strPassword = MakePasswordHash("1234");
    Script script({"12", "1234"});
    script.Play(dlg);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(boxes.Shown().empty());
    // The wrong "12" is wiped without a box, and "1234" then ends the dialog with OK.
    EXPECT_EQ(script.editAfterOk.front(), "");
}

} // namespace
