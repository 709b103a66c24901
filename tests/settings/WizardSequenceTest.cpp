// The setup wizard's sequence on the real sheet, opened by the setup command: the step codes
// Next shows up to Finish and Back shows down to the introduction, for each kind of setup.
#include "WizardFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertyPage.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/SetupIds.h"

#include <array>

namespace {

// Drives the wizard once for each kind of setup and compares the step codes it records with two
// expected lists. The test prepares mailboxes, registry values, the default printer and the host
// from a row before RunWizard opens the sheet. Inside the callback it clicks Next until Finish
// shows, then Back until that button is disabled, reading m_nLastStep after each click. It then
// cancels, and the lists are compared once the sheet has closed. A second, disabled test makes a
// similar walk forward to save pictures.
struct Sequence
{
    const char* name;
    bool bAdvanced;
    int nMailboxes; // 0: answering machine
    bool bCallerId;
    bool bFaxPrinterDefault;
    bool bTutorial;
    bool bSecondMailboxLocked; // the index's second mailbox has a password the user does not give
    // The first entry is read before any click, so a list of n codes stands for n - 1 clicks:
    // Basic has 8 codes and takes 7.
    std::vector<int> forward;
    // Holds one code per click of Back, the first read after leaving the Finish page, so 21 does
    // not appear here.
    std::vector<int> back;
    // The rows are filled by position. Being last and having a default lets most rows leave this
    // out; a field added before it would shift the lists in each row.
    bool bVideoPhone = false; // the panel's video phone runs on the second-generation stack
};

// Has to be defined before kSequences, which copies it during initialization; within one source
// file that runs in order of definition.
const std::vector<int> kBasicBack = {6, 5, 4, 3, 2, 1, 0};

// A repeated code is a further page that left m_nLastStep unchanged. Each mailbox adds the group
// 12, 11, 16, 16, so three mailboxes show it three times. VoiceMailRefusedPassword asks for two
// mailboxes but expects the group once, because the locked one is passed over.
const Sequence kSequences[] = {
    {"Basic", false, 0, true, false, false, false, {0, 1, 2, 3, 4, 5, 6, 21}, kBasicBack},
    {"BasicWithoutCallerId",
     false,
     0,
     false,
     false,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 21},
     {5, 4, 3, 2, 1, 0}},
    {"BasicWithTutorial",
     false,
     0,
     true,
     false,
     true,
     false,
     {0, 1, 2, 3, 4, 5, 6, 20, 21},
     {20, 6, 5, 4, 3, 2, 1, 0}},
    {"AnsweringMachine",
     true,
     0,
     true,
     false,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 16, 17, 21},
     {17, 16, 16, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"AnsweringMachineFaxPrinterDefault",
     true,
     0,
     true,
     true,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 16, 21},
     {16, 16, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"VoiceMailOneMailbox",
     true,
     1,
     true,
     false,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 11, 16, 16, 17, 21},
     {17, 16, 16, 11, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"VoiceMailThreeMailboxes",
     true,
     3,
     true,
     false,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 11, 16, 16, 12, 11, 16, 16, 12, 11, 16, 16, 17, 21},
     {17, 16, 16, 11, 12, 16, 16, 11, 12, 16, 16, 11, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    // The video steps: the introduction records no step of its own.
    {"AnsweringMachineWithVideoPhone",
     true,
     0,
     true,
     false,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 16, 17, 17, 19, 21},
     {19, 19, 17, 16, 16, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
     true},
    {"AnsweringMachineFaxPrinterDefaultWithVideoPhone",
     true,
     0,
     true,
     true,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 16, 18, 19, 21},
     {19, 19, 16, 16, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
     true},
    {"BasicWithVideoPhone",
     false,
     0,
     true,
     false,
     false,
     false,
     {0, 1, 2, 3, 4, 5, 6, 21},
     kBasicBack,
     true},
    {"VoiceMailRefusedPassword",
     true,
     2,
     true,
     false,
     false,
     true,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 11, 16, 16, 17, 21},
     {17, 16, 16, 11, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
};

// WizardTest already brings testing::Test, so the row comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class WizardSequenceTest : public WizardTest, public testing::WithParamInterface<Sequence>
{
};

// Looks the name up in the module that is current at the time of the call, and gives an empty
// string if it has none.
std::string FaxPrinterName()
{
    return CResourceModuleStack::Process().Current().LoadString(IDS_FAX_PRINTER_NAME).value_or("");
}

} // namespace

TEST_P(WizardSequenceTest, NextWalksToFinishAndBackToTheStart)
{
    const Sequence& row = GetParam();
    MakeMailbox(0, "Ann");
    if (row.bSecondMailboxLocked)
        MakeMailbox(1, "Bob", true);
    if (!row.bCallerId) {
        // The value is stored as four bytes, low byte first, so these read as 1. With it set, step
        // 6 drops out of both lists.
        const std::array<BYTE, 4> on{1, 0, 0, 0};
        ASSERT_TRUE(kxhelpSetRegistryUserBinary("\\ControlPanel", "DisableCallerID", on));
    }
    if (row.bFaxPrinterDefault) {
        // Must be done before the wizard opens: compared with AnsweringMachine, step 17 is then
        // missing from both lists.
        ASSERT_TRUE(kxhelpSetDefaultPrinter(FaxPrinterName()));
    }
    if (row.bVideoPhone) {
        m_host.m_bVideoPhone = TRUE;
        m_host.m_videoUser =
            CSetupWizardHost::VideoUser{"Ann", "Lee", "1", "555", "0142", "", "ann@example.org"};
    }
    if (row.bTutorial) {
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "TutorialPath",
                                                 m_dirs.Root().toStdString()));
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "TutorialEXE", "/bin/true"));
    }

    std::vector<int> forward;
    std::vector<int> back;
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        forward.push_back(wizard.m_nLastStep);
        // The limit turns a wizard that stops advancing into a failed comparison instead of an
        // endless loop. The longest row needs 23 clicks each way.
        for (int moves = 0; !IsFinishShown(sheet) && moves < 60; ++moves) {
            CPropertyPage* page = sheet.GetActivePage();
            // The choice has to be on the page before Next is clicked, since the steps that follow
            // depend on it.
            if (ShownTemplate(sheet) == IDD_WIZ_PANEL)
                page->CheckRadioButton(IDC_WIZ_BASIC, IDC_WIZ_ADVANCED,
                                       row.bAdvanced ? IDC_WIZ_ADVANCED : IDC_WIZ_BASIC);
            if (ShownTemplate(sheet) == IDD_WIZ_VOICEMAIL) {
                page->CheckRadioButton(IDC_WIZ_TAM, IDC_WIZ_VOICEMAIL,
                                       row.nMailboxes > 0 ? IDC_WIZ_VOICEMAIL : IDC_WIZ_TAM);
                page->SetDlgItemText(IDC_WIZ_MAILBOX_COUNT, std::to_string(row.nMailboxes));
            }
            Click(sheet, ID_WIZNEXT);
            forward.push_back(wizard.m_nLastStep);
        }
        for (int moves = 0; IsBackEnabled(sheet) && moves < 60; ++moves) {
            Click(sheet, ID_WIZBACK);
            back.push_back(wizard.m_nLastStep);
        }
        // Cancel asks, and the default answer leaves.
        Click(sheet, IDCANCEL);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(forward, row.forward);
    EXPECT_EQ(back, row.back);
    // Nothing of a cancelled run is written.
    int mode = 0;
    // Only the return value counts: after a cancelled run there must be no stored mode to read.
    EXPECT_FALSE(kxhelpGetConfigInt("", "OperationMode", 0, mode));
    // Both sides are true or false: the locked row must ask for a password at least once, and the
    // other rows must not ask.
    EXPECT_EQ(m_user.m_nPasswordAsked > 0, row.bSecondMailboxLocked);
}

INSTANTIATE_TEST_SUITE_P(Sequences, WizardSequenceTest, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& row) {
                             // The name becomes the last part of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return std::string(row.param.name);
                         });

// Not part of the suite: writes a picture of each page for a person to look at
// (--gtest_also_run_disabled_tests, KX_SCREENSHOT_DIR naming the folder).
TEST_F(WizardTest, DISABLED_SaveScreenshots)
{
    MakeMailbox(0, "Ann");
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "TutorialPath", "/"));
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "TutorialEXE", "/bin/true"));
    m_host.m_bVideoPhone = TRUE;
    m_host.m_videoUser =
        CSetupWizardHost::VideoUser{"Ann", "Lee", "1", "555", "0142", "", "ann@example.org"};
    const QByteArray out = qgetenv("KX_SCREENSHOT_DIR");
    const QString folder = QString::fromUtf8(out.isEmpty() ? "." : out);
    RunWizard([&](CPropertySheet& sheet, CKxWizard&) {
        for (int moves = 0; moves < 40; ++moves) {
            CPropertyPage* page = sheet.GetActivePage();
            // The move number is padded to two digits, as in wizard-03, so the files sort in the
            // order of the walk. The picture is taken before the Finish check so that the last
            // page is saved too.
            sheet.GetWidget()->grab().save(QStringLiteral("%1/wizard-%2-%3.png")
                                               .arg(folder)
                                               .arg(moves, 2, 10, QChar('0'))
                                               .arg(ShownTemplate(sheet)));
            if (IsFinishShown(sheet))
                break;
            if (ShownTemplate(sheet) == IDD_WIZ_PANEL)
                page->CheckRadioButton(IDC_WIZ_BASIC, IDC_WIZ_ADVANCED, IDC_WIZ_ADVANCED);
            if (ShownTemplate(sheet) == IDD_WIZ_VOICEMAIL) {
                page->CheckRadioButton(IDC_WIZ_TAM, IDC_WIZ_VOICEMAIL, IDC_WIZ_VOICEMAIL);
                page->SetDlgItemText(IDC_WIZ_MAILBOX_COUNT, "1");
            }
            Click(sheet, ID_WIZNEXT);
        }
    });
}
