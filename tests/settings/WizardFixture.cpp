/*
 * Runs the setup wizard through the application's own command and drives it from inside its modal
 * loop. RunWizard queues a timer, sends the command, and the timer then finds the visible sheet
 * and hands it to the test's script. Scripts usually go through WalkToFinish, which fills in each
 * page and presses Next, and then click Finish or Cancel. SetUp installs the command on top of the
 * recording tests' application; TearDown undoes this in reverse order.
 */
#include "WizardFixture.h"

#include "app/main/AppInterfaces.h"
#include "platform/win/CWindowTable.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizardPage.h"
#include "settings/CSetupWizardCommand.h"
#include "store/MailboxPassword.h"
#include "store/MailboxRecord.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

CPropertySheet* ShownSheet()
{
    for (HWND window : CWindowTable::Instance().TopLevelWindows())
        if (auto* sheet = dynamic_cast<CPropertySheet*>(CWindowTable::Instance().Find(window));
            sheet && sheet->IsWindowVisible())
            return sheet;
    return nullptr;
}

} // namespace

void WizardTest::SetUp()
{
    RecordingTest::SetUp();
    ASSERT_TRUE(m_app->OpenMessageStore());
    m_app->SetStoreUser(&m_user);
    m_app->SetSetupWizard([this] {
        CSetupWizardCommand(SettingsAppOf(*m_app), m_app->GetSkins(), *m_app, &m_host).Run();
    });
}

void WizardTest::TearDown()
{
    // The installed function refers to this fixture, so it is removed before anything it uses is
    // closed.
    m_app->SetSetupWizard({});
    m_app->CloseMessageStore();
    RecordingTest::TearDown();
}

void WizardTest::MakeMailbox(DWORD id, const char* name, bool bPassword)
{
    MAILBOX_RECORD record;
    record.idMailbox = id;
    ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
    record.strUserName = name;
    if (bPassword) {
        record.bPasswordLocal = TRUE;
        // The record gets the hash, never the plain text.
        record.strPassword = MakePasswordHash("secret");
    }
    ASSERT_EQ(m_app->AddMailbox(record), 0);
    m_app->CloseMailbox(id);
}

void WizardTest::RunWizard(const std::function<void(CPropertySheet&, CKxWizard&)>& script)
{
    bool bRan = false;
    QTimer::singleShot(0, [&] {
        CPropertySheet* sheet = ShownSheet();
        ASSERT_NE(sheet, nullptr);
        auto* page = dynamic_cast<CKxWizardPage*>(sheet->GetActivePage());
        ASSERT_NE(page, nullptr);
        // Set before the script runs: it says that sheet and page were found, even if an assertion
        // ends the script early.
        bRan = true;
        script(*sheet, page->GetWizard());
        // A sheet left open would keep the command from returning. EndDialog ends it directly,
        // without the question that a click on Cancel raises.
        if (!sheet->IsEnded())
            sheet->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(m_app->OnCommand(CKexApp::kSetupWizardCommand));
    EXPECT_TRUE(bRan);
}

void WizardTest::Click(CPropertySheet& sheet, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(sheet.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    button->click();
}

WORD WizardTest::ShownTemplate(CPropertySheet& sheet)
{
    return sheet.GetActivePage() ? sheet.GetActivePage()->GetTemplateId() : 0;
}

bool WizardTest::IsFinishShown(CPropertySheet& sheet)
{
    QWidget* finish = sheet.GetDlgItem(ID_WIZFINISH);
    return finish && finish->isVisible();
}

bool WizardTest::IsBackEnabled(CPropertySheet& sheet)
{
    QWidget* back = sheet.GetDlgItem(ID_WIZBACK);
    return back && back->isEnabled();
}

bool WizardTest::WalkToFinish(CPropertySheet& sheet, CKxWizard& wizard, const PageInput& input)
{
    // The bound ends the walk if a page keeps refusing Next, which would otherwise loop forever.
    for (int moves = 0; moves < 60; ++moves) {
        if (IsFinishShown(sheet))
            return true;
        // Input comes before Next, since leaving the page is what takes it over. An empty function
        // walks through with the pages as they are.
        if (input)
            input(ShownTemplate(sheet), *sheet.GetActivePage(), wizard);
        Click(sheet, ID_WIZNEXT);
    }
    return false;
}

WizardTest::PageInput WizardTest::Advanced(int nMailboxes)
{
    return [nMailboxes](WORD templateId, CPropertyPage& page, CKxWizard&) {
        if (templateId == IDD_WIZ_PANEL)
            page.CheckRadioButton(IDC_WIZ_BASIC, IDC_WIZ_ADVANCED, IDC_WIZ_ADVANCED);
        if (templateId == IDD_WIZ_VOICEMAIL) {
            // 0 picks the answering machine, any positive number voice mail with that many
            // mailboxes.
            page.CheckRadioButton(IDC_WIZ_TAM, IDC_WIZ_VOICEMAIL,
                                  nMailboxes > 0 ? IDC_WIZ_VOICEMAIL : IDC_WIZ_TAM);
            page.SetDlgItemText(IDC_WIZ_MAILBOX_COUNT, std::to_string(nMailboxes));
        }
    };
}
