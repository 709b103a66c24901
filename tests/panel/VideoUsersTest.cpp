// The video users' file, their checks and the video dialogs.
#include "PanelFixture.h"
#include "panel/CDirectDialDlg.h"
#include "panel/CForegroundDlg.h"
#include "panel/CPersistentDialStatusDlg.h"
#include "panel/CVPUserDirectoryDlg.h"
#include "panel/CVPUsers.h"
#include "panel/CVideoCallDlg.h"
#include "panel/CVideoPromptDlg.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/video/VPUserValidators.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelWindowIds.h"
#include "tests/support/WaitFor.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace kx::test {
namespace {

// Adds to the panel fixture what is needed to plant, read back and predict the bytes of the user
// file, so the tests can judge CVPUsers by what is on the disk and not only by what it holds in
// memory.
class VideoUsers : public PanelFixture
{
protected:
    std::string Path() const { return m_dir.Path("VPuser.log").toStdString(); }
    // Gives an empty array when the file cannot be opened, so a missing file shows up as a
    // mismatch in the caller's comparison.
    QByteArray Read() const
    {
        QFile file(QString::fromStdString(Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opening for writing alone truncates, so the bytes replace the old file whole. They are on
    // the disk once the QFile goes out of scope, before a test loads the file again.
    void Write(const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(Path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static CVPUserDetail::Fields Fields(const std::string& first)
    {
        return {first, "Lee", "1", "212", "5550100", "", first + "@example.com"};
    }
    static QByteArray Strings(const CVPUserDetail::Fields& f)
    {
        QByteArray bytes;
        // The archive puts one length byte before a string shorter than 255 characters, which all
        // of these are. "Bo" becomes 02 42 6f, and an empty field is the single byte 00. The
        // fields follow in array order without separators.
        for (const std::string& s : f) {
            bytes.append(char(s.size()));
            bytes.append(s.data(), qsizetype(s.size()));
        }
        return bytes;
    }
    // Saves the screenshot of a dialog next to the test's others.
    static void Shot(CDialog& dialog, const char* name)
    {
        const QString dir = qEnvironmentVariable("KX_SKIN_SHOTS", "skin-shots");
        QDir().mkpath(dir);
        dialog.GetWidget()->grab().save(dir + "/" + name + ".png");
    }
};

TEST_F(VideoUsers, TheFileHoldsTheUsersAsTheArchiveWritesThem)
{
    {
        CVPUsers users(m_app->GetSettings(), m_app->GetResources(), Path());
        ASSERT_EQ(users.GetCount(), 1); // the default user
        users.UpdateUser(0, Fields("Ann"));
        ASSERT_EQ(users.AppendUser(Fields("Bo")), 1);
    }
    // All words are little-endian. 0100 is the file's version and 0200 the count of users. ffff
    // announces a class not met before, followed by its schema 1, the name length 000d (13) and
    // the name. The second user names the class by reference: 0180 is 0x8001, the class bit 0x8000
    // plus index 1. The word 0100 stands before the strings of both users.
    QByteArray expected = QByteArray::fromHex("01000200ffff01000d00") + "CVPUserDetail" +
                          QByteArray::fromHex("0100") + Strings(Fields("Ann")) +
                          QByteArray::fromHex("01800100") + Strings(Fields("Bo"));
    // Compared as hex so that a failure prints readable bytes, with the zero bytes visible.
    EXPECT_EQ(Read().toHex(), expected.toHex());
    CVPUsers again(m_app->GetSettings(), m_app->GetResources(), Path());
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetUser(1)->GetFields(), Fields("Bo"));
}

TEST_F(VideoUsers, AFileThatCannotBeReadIsKeptAndTheUsersReadStay)
{
    {
        CVPUsers users(m_app->GetSettings(), m_app->GetResources(), Path());
        users.UpdateUser(0, Fields("Ann"));
        users.AppendUser(Fields("Bo"));
    }
    // A valid file with two users, Ann and Bo, from which the damaged ones below are derived.
    const QByteArray whole = Read();
    const struct
    {
        const char* what;
        QByteArray bytes;
        // Cut short by three bytes, Bo's last string is incomplete: Ann and the default user make
        // 2. With another version no user is read, which leaves 1. With a count of 5 both users
        // are read before the data ends, which makes 3.
        int users; // read before the damage, plus the default user
    } cases[] = {
        {"cut short", whole.left(whole.size() - 3), 2},
        {"other version", QByteArray::fromHex("0200") + whole.mid(2), 1},
        {"count beyond its data", whole.left(2) + QByteArray::fromHex("0500") + whole.mid(4), 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        CVPUsers users(m_app->GetSettings(), m_app->GetResources(), Path());
        EXPECT_EQ(users.GetCount(), c.users);
        // The default user comes after the users that were read, so it is at the last index.
        EXPECT_EQ(users.GetUser(c.users - 1)->GetFields(), users.DefaultUser());
        QFile kept(QString::fromStdString(Path()) + ".unreadable");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy must hold this round's bytes, so from the second round on it has to replace the
        // copy left by the round before.
        EXPECT_EQ(kept.readAll(), c.bytes);
        // The damaged file is moved away rather than copied, and loading alone does not write a
        // new one in its place.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Path())));
    }
}

TEST_F(VideoUsers, DeletingMovesTheCurrentUserAndKeepsTheLastOne)
{
    CVPUsers users(m_app->GetSettings(), m_app->GetResources(), Path());
    users.UpdateUser(0, Fields("A"));
    users.AppendUser(Fields("B"));
    users.AppendUser(Fields("C"));
    users.SetCurrentIndex(2);
    // An index past the end is refused without a message: the list of boxes checked further down
    // holds only the one for the last user.
    EXPECT_FALSE(users.DeleteUser(5, nullptr));
    ASSERT_TRUE(users.DeleteUser(0, nullptr));
    // C was current at index 2. With A gone it is at index 1, and the index has to follow it so
    // that the same user stays current.
    EXPECT_EQ(users.GetCurrentIndex(), 1);
    EXPECT_EQ(users.GetCurrentUser()->Get(CVPUserDetail::FirstName), "C");
    ASSERT_TRUE(users.DeleteUser(1, nullptr)); // the current one
    // Deleting the current user at the end of the list leaves B alone, so the index has to fall
    // back to 0 to stay in range.
    EXPECT_EQ(users.GetCurrentIndex(), 0);
    EXPECT_FALSE(users.DeleteUser(0, nullptr));
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_VIDEO_LAST_USER});
    EXPECT_EQ(users.GetCount(), 1);
    // Every change was saved at once.
    EXPECT_EQ(CVPUsers(m_app->GetSettings(), m_app->GetResources(), Path()).GetCount(), 1);
}

TEST(VideoUserChecks, NamesAndFieldsAreCheckedAsTheTableSays)
{
    EXPECT_EQ(CVPUsers::FormatUserName("  Ann  ", "Lee"), "Ann Lee");
    EXPECT_EQ(CVPUsers::FormatUserName("", "Lee"), "Lee");
    EXPECT_EQ(CVPUsers::FormatUserName("Ann", ""), "Ann");
    // Without either part there is no name at all, which is told apart from an empty string.
    EXPECT_EQ(CVPUsers::FormatUserName("", ""), std::nullopt);
    const struct
    {
        BOOL (*check)(std::string_view);
        const char* text;
        // A blank area code passes but a blank country code does not. Phone numbers may hold
        // blanks and hyphens, but no letters. An address needs text on both sides of exactly one
        // "@", and it may not end in a dot.
        bool valid;
    } cases[] = {{IsValidEmailAddress, "a@b.c", true},
                 {IsValidEmailAddress, "@b.c", false},
                 {IsValidEmailAddress, "ab.c@", false},
                 {IsValidEmailAddress, "a@b.", false},
                 {IsValidEmailAddress, "a b@c.d", false},
                 {IsValidEmailAddress, "a@b@c", false},
                 {IsValidEmailAddress, "abc", false},
                 {IsValidAreaCode, "   ", true},
                 {IsValidCountryCode, "   ", false},
                 {IsValidPhoneNumber, "555-12 34", true},
                 {IsValidPhoneNumber, "5551a", false},
                 {IsValidUserName, "a@b", false},
                 {IsValidUserName, "", false},
                 {IsValidCountryCode, "12345678901", false}};
    // The checks return a BOOL, so the result is compared with FALSE to get a bool that matches
    // the table.
    for (const auto& c : cases)
        EXPECT_EQ(c.check(c.text) != FALSE, c.valid) << c.text;
    // Well formed but 51 characters long (46 + 5), so only its length can make it fail.
    EXPECT_FALSE(IsValidEmailAddress(std::string(46, 'a') + "@b.cd"));
}

TEST_F(VideoUsers, DialogsEnableTheirButtonsOnlyForValidInput)
{
    // The video-call dialog: a network address with a blank, or an area code alone, is not
    // enough; a country code with a number is.
    CVideoCallDlg call(nullptr);
    ASSERT_TRUE(call.Create());
    call.ShowWindow(SW_SHOW);
    // The change notification is sent explicitly with the control's id in the low word.
    // SendMessage returns after the dialog has handled it, so the buttons can be checked at once.
    const auto type = [](CDialog& dialog, int id, const char* text) {
        dialog.SetDlgItemText(id, text);
        SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(WORD(id), EN_CHANGE), 0);
    };
    const auto enabled = [](CDialog& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); };
    type(call, IDC_VC_NETWORK, "host name");
    EXPECT_FALSE(enabled(call, IDOK));
    // The network address is emptied first, so that the next checks depend on the phone fields
    // alone.
    type(call, IDC_VC_NETWORK, "");
    type(call, IDC_VC_AREA, "30");
    EXPECT_FALSE(enabled(call, IDOK));
    type(call, IDC_VC_COUNTRY, "49");
    type(call, IDC_VC_NUMBER, "123456");
    EXPECT_TRUE(enabled(call, IDOK));
    EXPECT_TRUE(enabled(call, IDC_VIDEO_CALL_VIDEO));
    Shot(call, "video-call");

    // The direct-dial dialog: only a dialable number enables OK and the video button.
    CDirectDialDlg direct(nullptr, TRUE, TRUE);
    ASSERT_TRUE(direct.Create());
    direct.ShowWindow(SW_SHOW);
    type(direct, IDC_DIRECT_NUMBER, "");
    EXPECT_FALSE(enabled(direct, IDOK));
    // A blank is accepted within a number, unlike in the network address above.
    type(direct, IDC_DIRECT_NUMBER, "555 0100");
    EXPECT_TRUE(enabled(direct, IDOK));
    EXPECT_TRUE(direct.GetDlgItem(IDC_DIRECT_VIDEO)->isVisible());
    EXPECT_TRUE(enabled(direct, IDC_DIRECT_VIDEO));
    Shot(direct, "direct-dial");

    // The foreground question's Escape answers No.
    CForegroundDlg question(CForegroundDlg::Kind::Question, nullptr, "Accept the video call?");
    // DoModal blocks until the dialog ends, so the answer is queued beforehand and runs inside the
    // dialog's own event loop. The captured references stay valid because DoModal returns before
    // the scope is left.
    QTimer::singleShot(0, [&] {
        Shot(question, "foreground-question");
        SendMessage(question.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(question.DoModal(), IDNO);

    CVideoPromptDlg prompt(CVideoPromptDlg::Kind::Dial, nullptr);
    QTimer::singleShot(0, [&] {
        Shot(prompt, "video-dial-prompt");
        SendMessage(prompt.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_VIDEO_DIAL_VIDEO, BN_CLICKED),
                    0);
    });
    // The prompt returns the id of the button that was pressed, so the caller can tell the choices
    // apart.
    EXPECT_EQ(prompt.DoModal(), IDC_VIDEO_DIAL_VIDEO);

    CPersistentDialStatusDlg status(nullptr, m_app->GetSettings());
    // This dialog has its window right after construction, without a call to Create or DoModal.
    ASSERT_TRUE(status.IsWindow());
    status.SetReasonText("The line was busy.");
    status.SetStatusText("Waiting to redial.");
    status.SetAttempt(2);
    Shot(status, "redial-status");
}

TEST_F(VideoUsers, TheDirectoryUpdatesTheChosenUserOrAppendsANewName)
{
    CVPUsers users(m_app->GetSettings(), m_app->GetResources(), Path());
    users.UpdateUser(0, {"Ann", "Lee", "1", "212", "5550100", "", "ann@example.com"});
    users.AppendUser({"Bo", "Ray", "1", "212", "5550101", "", "bo@example.com"});
    {
        CVPUserDirectoryDlg directory(nullptr, users);
        QTimer::singleShot(0, [&] {
            auto* combo = qobject_cast<QComboBox*>(directory.GetDlgItem(IDC_VP_USER_COMBO));
            ASSERT_NE(combo, nullptr);
            // Choosing the user comes before typing the number, so that the edit applies to Bo at
            // index 1 and not to Ann.
            combo->setCurrentIndex(1);
            directory.SetDlgItemText(IDC_VP_NUMBER, "5559999");
            Shot(directory, "video-user-directory");
            SendMessage(directory.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(directory.DoModal(), IDOK);
    }
    EXPECT_EQ(users.GetCount(), 2);
    // OK also makes the edited user the current one. The name was left alone, so the entry is
    // updated in place and the count stays 2.
    EXPECT_EQ(users.GetCurrentIndex(), 1);
    EXPECT_EQ(users.GetUser(1)->Get(CVPUserDetail::PhoneNumber), "5559999");
    {
        CVPUserDirectoryDlg directory(nullptr, users);
        QTimer::singleShot(0, [&] {
            // The changed first name makes a name that no stored user has. OK therefore appends a
            // user at index 2 and makes it current, and the existing users are not renamed.
            directory.SetDlgItemText(IDC_VP_FIRST_NAME, "Cy");
            SendMessage(directory.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(directory.DoModal(), IDOK);
    }
    EXPECT_EQ(users.GetCount(), 3);
    EXPECT_EQ(users.GetCurrentIndex(), 2);
    EXPECT_EQ(users.GetCurrentUser()->Get(CVPUserDetail::FirstName), "Cy");
}

} // namespace
} // namespace kx::test
