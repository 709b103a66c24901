// The setup wizard's video-user step on the real sheet, opened by the setup command over a
// recorded panel whose video phone runs: what the page shows of the panel's video user, the
// fields it refuses and where it leaves the focus, and what the panel is given.
#include "WizardFixture.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CPropertyPage.h"
#include "resources/module/PanelWindowIds.h"
#include "resources/module/SetupIds.h"

#include <QWidget>

namespace {

using VideoUser = CSetupWizardHost::VideoUser;

// Checks the video-user page both ways: what it shows of the panel's user in m_host, and what
// m_host receives when the page is left. WalkToVideoUser brings the sheet to the page, and Shown
// and Type copy a whole VideoUser from and to its controls through the kFields table. The recorded
// calls and m_videoUser then tell whether the panel was given anything. The cases start from this
// valid user and spoil one field, or two.
const VideoUser kValid{"Ann", "Lee", "1", "555", "014-2", "7", "ann@example.org"};

struct Field
{
    int id;
    std::string VideoUser::*text;
};

// Serves both reading and typing. A member of VideoUser missing here would be left empty by Shown
// and untouched by Type, so a new member needs its row.
constexpr Field kFields[] = {
    {IDC_WIZ_VP_FIRST_NAME, &VideoUser::firstName}, {IDC_WIZ_VP_LAST_NAME, &VideoUser::lastName},
    {IDC_WIZ_VP_COUNTRY, &VideoUser::countryCode},  {IDC_WIZ_VP_AREA, &VideoUser::areaCode},
    {IDC_WIZ_VP_NUMBER, &VideoUser::phoneNumber},   {IDC_WIZ_VP_SUFFIX, &VideoUser::numberSuffix},
    {IDC_WIZ_VP_EMAIL, &VideoUser::emailAddress},
};

// Gives an empty string when the current module has no such text.
std::string Text(UINT id)
{
    return CResourceModuleStack::Process().Current().LoadString(id).value_or("");
}

VideoUser Shown(CPropertyPage& page)
{
    VideoUser user;
    for (const Field& field : kFields)
        user.*field.text = page.GetDlgItemText(field.id);
    return user;
}

// Writes each field in the table, so a case does not inherit text typed for the one before.
void Type(CPropertyPage& page, const VideoUser& user)
{
    for (const Field& field : kFields)
        page.SetDlgItemText(field.id, user.*field.text);
}

// Asks the sheet for its own focus widget, which Qt remembers even while the window is not the
// active one.
int FocusId(CPropertySheet& sheet)
{
    return CDialogControls::ControlId(sheet.GetWidget()->focusWidget());
}

class WizardVideoTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // Set before a test opens the wizard; the video steps are part of the sequence only with a
        // video phone.
        m_host.m_bVideoPhone = TRUE;
    }

    // An advanced answering machine up to the video-user step, with the owner's details and
    // the local number typed on the way.
    static bool WalkToVideoUser(CPropertySheet& sheet, CKxWizard& wizard)
    {
        const PageInput advanced = Advanced(0);
        for (int moves = 0; moves < 40; ++moves) {
            // Read once, before the click, so the input and the checks below all refer to the same
            // page.
            const WORD shown = ShownTemplate(sheet);
            if (shown == IDD_WIZ_VIDEO_USER)
                return true;
            CPropertyPage& page = *sheet.GetActivePage();
            // The general answers come first, so the texts typed below replace whatever they put
            // in the same fields.
            advanced(shown, page, wizard);
            if (shown == IDD_WIZ_DIALING)
                page.SetDlgItemText(IDC_WIZ_LOCAL_NUMBER, "5550142");
            if (shown == IDD_WIZ_OWNER) {
                page.SetDlgItemText(IDC_WIZ_FIRST_NAME, "Ann");
                page.SetDlgItemText(IDC_WIZ_LAST_NAME, "van Lee");
                // Left empty on purpose, to show that an empty owner address does not replace the
                // placeholder.
                page.SetDlgItemText(IDC_WIZ_EMAIL, "");
            }
            Click(sheet, ID_WIZNEXT);
        }
        return false;
    }
};

} // namespace

TEST_F(WizardVideoTest, PlaceholdersTakeTheOwnersNameAndTheLocalNumberAndTheRestStays)
{
    MakeMailbox(0, "Ann");
    // A new user's placeholders, but a first name of the user's own.
    m_host.m_videoUser =
        VideoUser{"Bob", Text(IDS_VIDEO_DEFAULT_LAST), "000", "", Text(IDS_VIDEO_DEFAULT_NUMBER),
                  "",    Text(IDS_VIDEO_DEFAULT_EMAIL)};
    // Declared outside the callback because it is compared after the sheet has closed.
    VideoUser shown;
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToVideoUser(sheet, wizard));
        EXPECT_EQ(wizard.m_nLastStep, CKxWizard::kStepVideoUser);
        // Replacement goes field by field: Bob is no placeholder and stays although the owner is
        // Ann, while the default last name becomes van Lee and the default number becomes 5550142.
        shown = Shown(*sheet.GetActivePage());
    });
    // The owner left the e-mail address empty: its placeholder stays.
    EXPECT_EQ(shown, (VideoUser{"Bob", "van Lee", "000", "", "5550142", "",
                                Text(IDS_VIDEO_DEFAULT_EMAIL)}));
}

TEST_F(WizardVideoTest, ABadFieldKeepsThePageWithItsMessageAndGoodFieldsReachThePanel)
{
    struct Case
    {
        const char* what;
        VideoUser user;
        UINT message;
        int focus;
    };
    // Copies kValid and replaces the one member passed, so a refusal can only come from that
    // field.
    const auto with = [](std::string VideoUser::*field, std::string text) {
        VideoUser user = kValid;
        user.*field = std::move(text);
        return user;
    };
    // With both fields bad there is still one message, and the focus goes to the number, not the
    // country code.
    VideoUser badCountryAndNumber = with(&VideoUser::countryCode, "+1");
    badCountryAndNumber.phoneNumber = "0142x";
    // The three name cases expect the focus on the first name, even where the last name is the bad
    // one. A phone number of a single blank counts as missing.
    const Case cases[] = {
        {"no first name", with(&VideoUser::firstName, ""), IDS_WIZ_VIDEO_BAD_NAME,
         IDC_WIZ_VP_FIRST_NAME},
        {"an at sign in the last name", with(&VideoUser::lastName, "Lee@home"),
         IDS_WIZ_VIDEO_BAD_NAME, IDC_WIZ_VP_FIRST_NAME},
        {"a name of 31 characters", with(&VideoUser::lastName, std::string(31, 'n')),
         IDS_WIZ_VIDEO_BAD_NAME, IDC_WIZ_VP_FIRST_NAME},
        {"an e-mail address without its domain", with(&VideoUser::emailAddress, "ann@"),
         IDS_WIZ_VIDEO_BAD_EMAIL, IDC_WIZ_VP_EMAIL},
        {"a blank in the e-mail address", with(&VideoUser::emailAddress, "ann lee@example.org"),
         IDS_WIZ_VIDEO_BAD_EMAIL, IDC_WIZ_VP_EMAIL},
        {"a letter in the area code", with(&VideoUser::areaCode, "55a"),
         IDS_WIZ_VIDEO_BAD_AREA_CODE, IDC_WIZ_VP_AREA},
        {"a plus in the country code", with(&VideoUser::countryCode, "+1"),
         IDS_WIZ_VIDEO_BAD_NUMBER, IDC_WIZ_VP_COUNTRY},
        {"no phone number", with(&VideoUser::phoneNumber, " "), IDS_WIZ_VIDEO_BAD_NUMBER,
         IDC_WIZ_VP_NUMBER},
        {"both bad", badCountryAndNumber, IDS_WIZ_VIDEO_BAD_NUMBER, IDC_WIZ_VP_NUMBER},
    };
    MakeMailbox(0, "Ann");
    m_host.m_videoUser = kValid;
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToVideoUser(sheet, wizard));
        CPropertyPage& page = *sheet.GetActivePage();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Counted before the click, so a case with a second message, or with none, fails.
            const std::size_t shown = m_boxes.Shown().size();
            Type(page, c.user);
            Click(sheet, ID_WIZNEXT);
            EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_VIDEO_USER);
            ASSERT_EQ(m_boxes.Shown().size(), shown + 1);
            const MessageBoxRequest& box = m_boxes.Shown().back();
            EXPECT_EQ(box.nTextId, c.message);
            EXPECT_EQ(box.Icon(), MB_ICONWARNING);
            EXPECT_EQ(FocusId(sheet), c.focus);
        }
        // Back checks the fields too.
        Type(page, cases[0].user);
        Click(sheet, ID_WIZBACK);
        EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_VIDEO_USER);
        // None of the refusals so far, by Next or by Back, may have passed a user to the panel.
        EXPECT_TRUE(m_host.m_calls.empty());

        // Good fields, the area code left empty: the panel's user takes them, the wizard goes on.
        VideoUser good = kValid;
        // An empty area code is accepted, though one with a letter is not. The hyphen in 014-2 is
        // accepted too, and the number reaches the panel as typed.
        good.areaCode = "";
        Type(page, good);
        Click(sheet, ID_WIZNEXT);
        EXPECT_TRUE(IsFinishShown(sheet));
        // One call in all: the user is handed over once, when Next accepts the page.
        EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"SetVideoUser"});
        EXPECT_EQ(m_host.m_videoUser, good);
    });
}

TEST_F(WizardVideoTest, CancelOnTheVideoStepsAsksNothingAndTheIdentityGivenStays)
{
    MakeMailbox(0, "Ann");
    m_host.m_videoUser = kValid;
    const VideoUser changed = VideoUser{"Cy", "Ng", "44", "", "2079460000", "", "cy@example.org"};
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkToVideoUser(sheet, wizard));
        Type(*sheet.GetActivePage(), changed);
        // Back from a page with good fields already gives the user to the panel, before Cancel is
        // clicked.
        Click(sheet, ID_WIZBACK);
        ASSERT_EQ(ShownTemplate(sheet), IDD_WIZ_VIDEO_INTRO);
        const std::size_t shown = m_boxes.Shown().size();
        Click(sheet, IDCANCEL);
        EXPECT_TRUE(sheet.IsEnded());
        // No box was added, so Cancel left the video introduction without asking.
        EXPECT_EQ(m_boxes.Shown().size(), shown);
    });
    // Cancelling does not bring the earlier user back, and the single recorded call shows that the
    // panel was not set a second time.
    EXPECT_EQ(m_host.m_videoUser, changed);
    EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"SetVideoUser"});
}
