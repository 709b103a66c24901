// What the setup command writes after Finish, and nothing after Cancel: the configuration, new
// mailboxes with fresh ids beside the existing ones, the owner record and the number length.
#include "WizardFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "resources/module/SetupIds.h"
#include "settings/CSetupWizardCommand.h"
#include "settings/SystemName.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"

#include <QFile>

namespace {

constexpr const char* kRegistration = "SOFTWARE\\Marbek Corporation\\User Registration";

// Keeps the order of the index, which need not be ascending; tests compare that order too.
std::vector<DWORD> IndexIds(CKexApp& app)
{
    std::vector<DWORD> ids;
    for (const auto& entry : app.GetMailboxIndex()->GetEntries())
        ids.push_back(entry->m_dwMailboxId);
    return ids;
}

// The marker tells a value that was never written from one written as empty text.
std::string Registration(const char* value)
{
    return kxhelpGetRegistryString(HKEY_LOCAL_MACHINE, kRegistration, value).value_or("<none>");
}

// -1 stands for a missing entry, so a stored 0 can still be recognised.
int ConfigInt(const char* key)
{
    int value = -1;
    kxhelpGetConfigInt("", key, -1, value);
    return value;
}

int LineInt(const char* key)
{
    int value = -1;
    kxhelpGetConfigLineInt("", 1, key, -1, value);
    return value;
}

} // namespace

// Five mailboxes are asked for where three exist, so two are new. Their ids follow the largest in
// use, which is 2, and become 3 and 4. Counting on from the last entry, mailbox 1, would give 2
// and take over Carl's mailbox with its files.
TEST_F(WizardTest, FinishMakesFreshMailboxesBesideTheIndexAndWritesTheResults)
{
    // The index holds 0, 2 and 1 in that order: the last record's id + 1 would be mailbox 2's.
    MakeMailbox(0, "Ann");
    MakeMailbox(2, "Carl");
    MakeMailbox(1, "Bob");
    const QString marker = QString::fromStdString(m_app->GetMailboxPath(2)) + "/kept.wav";
    {
        // The block closes the file, so its content is on disk before the wizard runs.
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("carl's greeting");
    }
    std::vector<long> ids;
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        // Supplies the choices for panel and voice mail; the function below adds the texts for
        // single pages.
        const PageInput advanced = Advanced(5);
        ASSERT_TRUE(WalkToFinish(sheet, wizard, [&](WORD id, CPropertyPage& page, CKxWizard& w) {
            advanced(id, page, w);
            if (id == IDD_WIZ_SYSNAME)
                page.SetDlgItemText(IDC_WIZ_SYSNAME, "Front desk");
            if (id == IDD_WIZ_ANSWERING) {
                page.SetDlgItemText(IDC_WIZ_ANSWER_RINGS, "5");
                page.SetDlgItemText(IDC_WIZ_TOLLSAVER_RINGS, "3");
            }
            // m_iMBIndex counts the wizard's mailboxes from 0 and is not an id. The owner and
            // address pages come up for several mailboxes, so the index picks the one to fill in.
            if (id == IDD_WIZ_OWNER && w.m_iMBIndex == 0) {
                page.SetDlgItemText(IDC_WIZ_FIRST_NAME, "Ann");
                page.SetDlgItemText(IDC_WIZ_LAST_NAME, "van Lee");
                page.SetDlgItemText(IDC_WIZ_COMPANY, "Acme");
            }
            if (id == IDD_WIZ_ADDRESS && w.m_iMBIndex == 0)
                page.SetDlgItemText(IDC_WIZ_CITY, "Springfield");
            // Position 3 is the first new mailbox, which here also gets id 3.
            if (id == IDD_WIZ_MBNAME && w.m_iMBIndex == 3)
                page.SetDlgItemText(IDC_WIZ_MBNAME, "Dora");
        }));
        // Collected before Finish: the new ids are already settled in the wizard and must be the
        // same ones that the index holds afterwards.
        for (int i = 0; i < wizard.GetMBCount(); ++i)
            ids.push_back(wizard.GetMBInfo(i)->m_lMailboxId);
        Click(sheet, ID_WIZFINISH);
    });
    EXPECT_EQ(ids, (std::vector<long>{0, 2, 1, 3, 4}));
    EXPECT_EQ(IndexIds(*m_app), (std::vector<DWORD>{0, 2, 1, 3, 4}));
    // Mailbox 2 is the one it was, with its files.
    EXPECT_TRUE(QFile::exists(marker));
    // Each mailbox opened for a check is closed again before the next.
    CMailboxDoc* carl = m_app->OpenMailbox(2, FALSE);
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(carl->GetRecordPtr()->strUserName, "Carl");
    m_app->CloseMailbox(2);
    CMailboxDoc* dora = m_app->OpenMailbox(3, FALSE);
    ASSERT_NE(dora, nullptr);
    EXPECT_EQ(dora->GetRecordPtr()->strUserName, "Dora");
    m_app->CloseMailbox(3);
    CMailboxDoc* ann = m_app->OpenMailbox(0, FALSE);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetOwner().strName, "Ann van Lee");
    EXPECT_EQ(ann->GetOwner().strCompany, "Acme");
    EXPECT_EQ(ann->GetOwner().strCity, "Springfield");
    m_app->CloseMailbox(0);

    EXPECT_EQ(kxhelpGetConfigString("", "LocalSystemName", ""), "Front desk");
    EXPECT_EQ(LineInt("AnswerRings"), 5);
    EXPECT_EQ(LineInt("TollSaverRings"), 3);
    EXPECT_EQ(LineInt("CallerIdDisplay"), 1);
    // 1 is stored for a setup with voice mail; the answering machine stores 2.
    EXPECT_EQ(ConfigInt("OperationMode"), 1);
    EXPECT_EQ(ConfigInt("SingleMailbox"), 0);
    EXPECT_EQ(ConfigInt("FirstTimeAdvancedCPI"), 0);
    EXPECT_EQ(kxhelpGetConfigLineString("", 1, "Greeting", ""),
              DataDir() + "Default System Greeting.wav");
    // The largest id is 4, so one digit is enough.
    EXPECT_EQ(m_app->GetMailboxData()->GetMailboxNumberLength(), 1);
    // The owner record, from the first mailbox, its name split at the first blank.
    EXPECT_EQ(Registration("FirstName"), "Ann");
    EXPECT_EQ(Registration("LastName"), "van Lee");
    EXPECT_EQ(Registration("Company"), "Acme");
    EXPECT_EQ(Registration("City"), "Springfield");
    EXPECT_TRUE(m_user.m_questions.empty());
    // A single notice, and without "line": the host was not told of a changed line.
    EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"SettingsApplied"});
}

// Follows the system name through the wizard: the one typed on its page turns up whole in the
// first-name field of the first owner, while the second mailbox's owner starts out empty.
TEST_F(WizardTest, TheSystemNameIsTheFirstOwnersAndTheMailboxesCountFromOne)
{
    // Stays like this if the page never comes up, so the comparison below fails visibly.
    std::string offered = "<not shown>";
    std::vector<std::string> owners;
    std::vector<std::string> headings;
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        const PageInput advanced = Advanced(2);
        ASSERT_TRUE(WalkToFinish(sheet, wizard, [&](WORD id, CPropertyPage& page, CKxWizard& w) {
            advanced(id, page, w);
            if (id == IDD_WIZ_SYSNAME) {
                // Read before the next line overwrites what the wizard offered.
                offered = page.GetDlgItemText(IDC_WIZ_SYSNAME);
                page.SetDlgItemText(IDC_WIZ_SYSNAME, "Ann Lee");
            }
            if (id == IDD_WIZ_OWNER)
                owners.push_back(page.GetDlgItemText(IDC_WIZ_FIRST_NAME));
            if (id == IDD_WIZ_MBNAME)
                headings.push_back(page.GetDlgItemText(IDC_WIZ_MBNAME_HEADING));
        }));
        Click(sheet, ID_WIZFINISH);
    });
    // Never the product's name; the account's full name, where it has one.
    EXPECT_EQ(offered, DefaultSystemName());
    EXPECT_EQ(offered.find("Kexora"), std::string::npos);
    EXPECT_EQ(owners, (std::vector<std::string>{"Ann Lee", ""}));
    // The mailboxes being set up count from one.
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Name of mailbox 1 of 2", "Name of mailbox 2 of 2"}));
}

// The last entry's id is 1 and there are three mailboxes, either of which would suggest one digit.
// The id 10 needs two, wherever it stands in the index.
TEST_F(WizardTest, TheNumberLengthFitsTheLargestIdInUse)
{
    MakeMailbox(0, "Ann");
    MakeMailbox(10, "Kim");
    MakeMailbox(1, "Bob");
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToFinish(sheet, wizard, Advanced(3)));
        Click(sheet, ID_WIZFINISH);
    });
    EXPECT_EQ(m_app->GetMailboxData()->GetMailboxNumberLength(), 2);
}

// The first run asks for two mailboxes where three exist, and the store user declines the deletion
// of the surplus one. The second run switches to the answering machine while the panel shows
// mailbox 2.
TEST_F(WizardTest, FewerMailboxesAskAboutTheRestAndAnAnsweringMachineShowsTheDefaultOne)
{
    MakeMailbox(0, "Ann");
    MakeMailbox(2, "Carl");
    MakeMailbox(1, "Bob");
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToFinish(sheet, wizard, Advanced(2)));
        Click(sheet, ID_WIZFINISH);
    });
    // Mailbox 1, the third of the index, is asked about; declined, it stays.
    ASSERT_EQ(m_user.m_questions.size(), 1u);
    EXPECT_NE(m_user.m_questions[0].find("Bob"), std::string::npos);
    EXPECT_EQ(IndexIds(*m_app), (std::vector<DWORD>{0, 2, 1}));

    // The recorded host notes ShowNextMailbox without changing this value, so mailbox 0 never
    // appears and the command has to stop at its bound. With three mailboxes that makes three
    // calls.
    m_host.m_lShown = 2;
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToFinish(sheet, wizard, Advanced(0)));
        Click(sheet, ID_WIZFINISH);
    });
    // The panel's next-mailbox command runs until it shows mailbox 0, at most once a mailbox.
    EXPECT_EQ(std::count(m_host.m_calls.begin(), m_host.m_calls.end(), "ShowNextMailbox"), 3);
    EXPECT_EQ(ConfigInt("OperationMode"), 2);
}

// Cancel comes on the last page, when all input has been made and nothing but Finish is missing.
// None of it may have been written on the way.
TEST_F(WizardTest, AConfirmedCancelWritesNothing)
{
    MakeMailbox(0, "Ann");
    // The answers are used in order, one for each click on Cancel.
    m_boxes.Answer({IDNO, IDYES});
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToFinish(sheet, wizard, Advanced(3)));
        // No keeps the wizard, Yes leaves it.
        Click(sheet, IDCANCEL);
        EXPECT_FALSE(sheet.IsEnded());
        Click(sheet, IDCANCEL);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(m_boxes.ShownIds(), (std::vector<UINT>{IDS_WIZ_CANCEL_QUERY, IDS_WIZ_CANCEL_QUERY}));
    EXPECT_EQ(IndexIds(*m_app), std::vector<DWORD>{0});
    EXPECT_EQ(ConfigInt("OperationMode"), -1);
    EXPECT_EQ(LineInt("AnswerRings"), -1);
    EXPECT_EQ(Registration("FirstName"), "<none>");
    EXPECT_TRUE(m_host.m_calls.empty());
}

// Exactly one blank is dropped, the first; the rest stays as it is. "Ann  Lee" with two blanks
// therefore gives " Lee" as last name, and a leading blank leaves the first name empty. A name
// without a blank is all first name.
TEST(SetupWizardCommand, TheOwnersNameSplitsAtTheFirstBlank)
{
    struct Case
    {
        const char* name;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"Ann Lee", "Ann", "Lee"},
        {"Ann van Lee", "Ann", "van Lee"},
        {"Cher", "Cher", ""},
        {" Lee", "", "Lee"},
        {"", "", ""},
        {"Ann  Lee", "Ann", " Lee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start with content, so a result that should be empty shows that the function really
        // cleared it.
        std::string first = "x";
        std::string last = "x";
        CSetupWizardCommand::SplitUserName(c.name, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}
