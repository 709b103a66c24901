// Steps of the setup wizard on their own: the rings within the country's limits, the line test
// on the virtual line, the dialing step of the first run, and the skin switch after Finish.
#include "WizardFixture.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizAddressPage.h"
#include "tests/support/StubAppParts.h"
#include "tests/support/WaitFor.h"
#include "tests/windows/DialogTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>
#include <array>

namespace {

using kx::test::waitFor;

// Takes the wizard to a single step, then types, clicks and reads back the controls, the wizard's
// members and the recorded message boxes. Registry values, such as ring limits stored as four
// bytes with the low byte first, are written before RunWizard opens the sheet. The skin tests also
// give the application a hidden panel window that records what it receives; they finish the wizard
// and let the posted messages arrive before they examine that record. The address test opens no
// sheet and calls the composing function directly.
std::array<BYTE, 4> Dword(DWORD value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// The limits go under the key ending in 1, the same country code the location gets, so another
// country means changing both. A failed assertion here leaves only this function; the calling test
// goes on.
void SetRingLimits(DWORD minimum, DWORD maximum)
{
    SetCurrentLocation(1, "425");
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\Homologation\\1", "minNR", Dword(minimum)));
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\Homologation\\1", "maxNR", Dword(maximum)));
}

// Next with an advanced setup until the page of that template shows.
bool WalkTo(CPropertySheet& sheet, CKxWizard& wizard, WORD templateId)
{
    const auto input = WizardTest::Advanced(1);
    for (int moves = 0; moves < 40; ++moves) {
        // Checked before any input is made, so the wanted page is returned untouched, and a page
        // that already shows costs no click.
        if (sheet.GetActivePage() && sheet.GetActivePage()->GetTemplateId() == templateId)
            return true;
        input(sheet.GetActivePage()->GetTemplateId(), *sheet.GetActivePage(), wizard);
        // A disabled button ignores click(), so a page that blocks Next uses up the remaining
        // moves and the walk returns false.
        qobject_cast<QAbstractButton*>(sheet.GetDlgItem(ID_WIZNEXT))->click();
    }
    return false;
}

// A window that records the messages it is sent or posted.
class RecordingWnd : public CWnd
{
public:
    // Message and wParam in order of arrival. Tests compare its size and last entry, so recording
    // more kinds of message would affect them.
    std::vector<std::pair<UINT, WPARAM>> m_messages;
    std::vector<std::string> m_skins;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the base class handles the message, so a WM_CLOSE is on record whatever its
        // handling does to the window.
        if (message == WM_COMMAND || message == WM_USER || message == WM_CLOSE)
            m_messages.emplace_back(message, wParam);
        if (message == WM_USER) {
            // The skin's name travels as a global atom in lParam. It must be read before the atom
            // is deleted, and deleting it here releases the reference that came with the message.
            const auto atom = static_cast<ATOM>(lParam);
            // An atom that cannot be resolved still adds an empty name, so the message is not lost
            // from the count.
            m_skins.push_back(GlobalGetAtomName(atom).value_or(""));
            GlobalDeleteAtom(atom);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The parts above the application: only a panel window, which records what it gets.
class PanelOnlyParts : public StubAppParts
{
public:
    // Hands out the address of a member, so the application must let go of the parts before they
    // are destroyed; SkinSwitchTest::TearDown sees to that.
    CWnd* GetPanel() override { return &m_panel; }

    RecordingWnd m_panel;
};

class WizardStepsTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        MakeMailbox(0, "Ann");
    }
};

class SkinSwitchTest : public WizardStepsTest
{
protected:
    void SetUp() override
    {
        WizardStepsTest::SetUp();
        ASSERT_TRUE(kxhelpInstallDefaultSkins());
        // Messages can only be posted to a window with a handle, so the panel is created, though
        // never shown, before the application learns of it.
        ASSERT_TRUE(m_parts.m_panel.CreateHidden().ok());
        m_app->SetParts(&m_parts);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the application is detached first, so it cannot reach the panel
        // while its window is destroyed, and the base fixture goes last because m_app comes from
        // it.
        m_app->SetParts(nullptr);
        m_parts.m_panel.DestroyWindow();
        WizardStepsTest::TearDown();
    }
    // Finish with the advanced or the basic panel.
    void Finish(bool bAdvanced)
    {
        RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
            // Only the panel choice is set; the other pages keep what they show. If the walk
            // fails, the assertion leaves the lambda and Finish is not clicked.
            ASSERT_TRUE(WalkToFinish(sheet, wizard, [&](WORD id, CPropertyPage& page, CKxWizard&) {
                if (id == IDD_WIZ_PANEL)
                    page.CheckRadioButton(IDC_WIZ_BASIC, IDC_WIZ_ADVANCED,
                                          bAdvanced ? IDC_WIZ_ADVANCED : IDC_WIZ_BASIC);
            }));
            Click(sheet, ID_WIZFINISH);
        });
    }
    // Lets every message posted to the panel so far arrive: a marker posted after them comes
    // last, and is dropped from the record.
    void ProcessPosted()
    {
        // Has to differ from the wParam of any command the tests expect, or the wait would end too
        // early and drop a real message.
        constexpr WPARAM kMarker = 0xFFFF;
        auto& messages = m_parts.m_panel.m_messages;
        PostMessage(m_parts.m_panel.GetSafeHwnd(), WM_COMMAND, kMarker, 0);
        ASSERT_TRUE(waitFor([&] {
            // The record may still be empty while waiting, and back() on an empty vector is
            // undefined.
            return !messages.empty() &&
                   messages.back() == std::make_pair(UINT{WM_COMMAND}, kMarker);
        }));
        // Without this the marker would count as a message, and the check for exactly one command
        // in the first-switch test would fail.
        messages.pop_back();
    }

    PanelOnlyParts m_parts;
};

} // namespace

TEST_F(WizardStepsTest, RingsStayWithinTheCountrysLimits)
{
    SetRingLimits(2, 6);
    // Both stored counts lie outside 2 to 6, so the page must open with the nearest limits: 8
    // shows as 6 and 1 shows as 2.
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 8));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "TollSaverRings", 1));
    struct Case
    {
        const char* answer;
        const char* tollSaver;
        const char* message; // empty: accepted
        // What the wizard holds after the click. It stays at 6 while the answer rings are refused
        // and becomes 4 with the first row whose answer rings pass.
        UINT storedAnswer;
    };
    // The accepted row must come last because it leaves the page. The toll saver may equal the
    // answer rings but not exceed them: 4 with 5 is refused although 5 is within the country's
    // limits.
    const Case cases[] = {
        {"1", "2", "from 2 to 6", 6},
        {"7", "2", "from 2 to 6", 6},
        {"many", "2", "from 2 to 6", 6},
        // The answer rings are stored before the toll saver is refused.
        {"4", "5", "no lower than 2", 4},
        {"4", "1", "no lower than 2", 4},
        {"4", "4", "", 4},
    };
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkTo(sheet, wizard, IDD_WIZ_ANSWERING));
        CPropertyPage& page = *sheet.GetActivePage();
        EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_ANSWER_RINGS), "6");
        EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_TOLLSAVER_RINGS), "2");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.answer) + "/" + c.tollSaver);
            // Counted before the click, so that each refusal is shown to add exactly one box.
            const std::size_t boxes = m_boxes.Shown().size();
            page.SetDlgItemText(IDC_WIZ_ANSWER_RINGS, c.answer);
            page.SetDlgItemText(IDC_WIZ_TOLLSAVER_RINGS, c.tollSaver);
            Click(sheet, ID_WIZNEXT);
            EXPECT_EQ(wizard.m_uiAARingCount, c.storedAnswer);
            if (*c.message) {
                EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_ANSWERING);
                ASSERT_EQ(m_boxes.Shown().size(), boxes + 1);
                EXPECT_NE(m_boxes.Shown().back().strText.find(c.message), std::string::npos)
                    << m_boxes.Shown().back().strText;
                EXPECT_EQ(m_boxes.Shown().back().Icon(), MB_ICONWARNING);
            } else {
                EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_VOICEMAIL);
                EXPECT_EQ(wizard.m_uiTSRingCount, 4u);
            }
        }
    });
}

TEST_F(WizardStepsTest, ALowerLimitAboveTheUpperRaisesTheUpper)
{
    // With 5 as the lower and 3 as the upper limit only the value 5 remains, and both ring counts
    // must already hold it when the sheet opens, before any click.
    SetRingLimits(5, 3);
    RunWizard([&](CPropertySheet&, CKxWizard& wizard) {
        EXPECT_EQ(wizard.m_uiMinRings, 5u);
        EXPECT_EQ(wizard.m_uiMaxRings, 5u);
        EXPECT_EQ(wizard.m_uiAARingCount, 5u);
        EXPECT_EQ(wizard.m_uiTSRingCount, 5u);
    });
}

TEST_F(WizardStepsTest, TheLineTestPassesOnTheVirtualLineAndLeavesACallAlone)
{
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkTo(sheet, wizard, IDD_WIZ_MODEMTEST));
        CPropertyPage& page = *sheet.GetActivePage();
        // Sets the line, clicks the page's test button and reads the result at once, so it relies
        // on the line test being over when click() returns.
        const auto test = [&](const std::string& line) {
            wizard.m_strTelDevice = line;
            qobject_cast<QAbstractButton*>(page.GetDlgItem(IDC_WIZ_MODEM_TEST))->click();
            return wizard.m_iModemTestResult;
        };
        EXPECT_EQ(test(kDefaultLineName), CKxWizard::kModemPassed);
        EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MODEM_STATUS),
                  "The line works: its device handles voice and fax.");
        EXPECT_TRUE(m_boxes.Shown().empty());
        // The result of the earlier pass must not remain: a line that cannot be found puts it back
        // to not tested.
        EXPECT_EQ(test("No Such Line"), CKxWizard::kModemNotTested);
        // The list covers the whole run, so this also shows that the passing test before it opened
        // no box.
        EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_WIZ_MODEM_NOT_RUN});

        // A far end rings: the test does not run and the call goes on.
        auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
        ASSERT_TRUE(line.ok());
        CLineFarEnd far;
        bool bReady = false;
        bool bHungUp = false;
        // Connected before open(), so that the signals cannot be missed.
        QObject::connect(&far, &CLineFarEnd::ready, [&] { bReady = true; });
        QObject::connect(&far, &CLineFarEnd::hungUp, [&] { bHungUp = true; });
        ASSERT_TRUE(far.open(line.value()->socketPath()).ok());
        ASSERT_TRUE(waitFor([&] { return bReady; }));
        far.sendRing(1, 0);
        // The line has to be off the hook before the button is clicked again; otherwise the test
        // could run on a line that is still idle.
        ASSERT_TRUE(waitFor([&] { return !line.value()->isOnHook(); }));
        EXPECT_EQ(test(kDefaultLineName), CKxWizard::kModemNotTested);
        // The call is checked from both sides: the line is still off the hook, and the far end has
        // neither seen a hang-up nor lost its connection.
        EXPECT_FALSE(line.value()->isOnHook());
        EXPECT_FALSE(bHungUp);
        EXPECT_TRUE(far.isOpen());
    });
}

TEST_F(WizardStepsTest, TheFirstRunOpensTheDialingPropertiesUntilThereIsAnAreaCode)
{
    SetCurrentLocation(1, "");
    int opened = 0;
    // Takes the place of the system's dialing dialog: it counts its calls and saves an area code,
    // as a user would. The setting is static and the lambda refers to the local counter, so it
    // must be removed before the test returns.
    CTapiLine::SetTranslateDialog([&](HWND, std::string_view) {
        ++opened;
        SetCurrentLocation(1, "425");
        return LINEERR_OK;
    });
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        wizard.m_bCheckDialingProperties = TRUE;
        ASSERT_TRUE(WalkTo(sheet, wizard, IDD_WIZ_TELDEVICE));
        auto* lines = qobject_cast<QComboBox*>(sheet.GetActivePage()->GetDlgItem(IDC_WIZ_LINES));
        ASSERT_NE(lines, nullptr);
        // findText gives -1 for a missing line, which would clear the selection; the assertion
        // after it catches that.
        lines->setCurrentIndex(lines->findText(kDefaultLineName));
        ASSERT_GE(lines->currentIndex(), 0);
        Click(sheet, ID_WIZNEXT);
        ASSERT_EQ(ShownTemplate(sheet), IDD_WIZ_DIALING);
        CPropertyPage& page = *sheet.GetActivePage();
        // Without an area code only the country part and its trailing blank are shown.
        EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_LOCATION), "+1 ");
        // Next stays and opens the dialog; what it saved shows on the step.
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_DIALING);
        // Waited for, since the dialog may open only after the click has returned.
        EXPECT_TRUE(waitFor([&] { return opened == 1; }));
        EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_LOCATION), "+1 (425) ");
        // A change made elsewhere appears within a tick of the step's timer.
        SetCurrentLocation(44, "20");
        EXPECT_TRUE(waitFor([&] { return page.GetDlgItemText(IDC_WIZ_LOCATION) == "+44 (20) "; }));
        page.SetDlgItemText(IDC_WIZ_LOCAL_NUMBER, "555 0100");
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_MODEMTEST);
        // With an area code present, the second Next moves on and does not open the dialog again.
        EXPECT_EQ(opened, 1);
        // The first mailbox takes the number for its empty voice and fax numbers.
        EXPECT_EQ(wizard.GetMBInfo(0)->m_strFaxNumber, "(20) 555 0100");
    });
    // Reached even if an assertion inside the callback fails, because that leaves only the lambda.
    CTapiLine::SetTranslateDialog({});
}

TEST_F(SkinSwitchTest, TheSameSkinChangesNothing)
{
    ASSERT_TRUE(kxhelpSetCurrentCpiName(CAppSkins::kBasicSkin));
    Finish(false);
    // Needed before checking that nothing came: a message still in the queue would otherwise go
    // unnoticed.
    ProcessPosted();
    EXPECT_TRUE(m_parts.m_panel.m_skins.empty());
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(SkinSwitchTest, DuringACallTheSkinStays)
{
    ASSERT_TRUE(kxhelpSetCurrentCpiName(CAppSkins::kAdvancedSkin));
    // Set before Finish, so the switch from the advanced to the basic skin is requested while a
    // call is on. The expected outcome is one box and no skin message.
    m_host.m_bCall = TRUE;
    Finish(false);
    ProcessPosted();
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_SKIN_SWITCH_BUSY});
    EXPECT_TRUE(m_parts.m_panel.m_skins.empty());
}

TEST_F(SkinSwitchTest, TheFirstAdvancedSwitchRunsTheWizardWhichThenInstallsTheFaxPrinter)
{
    ASSERT_TRUE(kxhelpSetCurrentCpiName(CAppSkins::kBasicSkin));
    // The first advanced switch does not change the skin at once. It posts the setup command to
    // the panel and marks the wizard run as belonging to the switch.
    m_app->SwitchSkin(CAppSkins::kAdvancedSkin, TRUE, 1);
    ProcessPosted();
    ASSERT_EQ(m_parts.m_panel.m_messages.size(), 1u);
    EXPECT_EQ(m_parts.m_panel.m_messages[0],
              std::make_pair(UINT{WM_COMMAND}, WPARAM{CKexApp::kSetupWizardCommand}));
    EXPECT_TRUE(m_app->GetSkins().IsAdvancedSkinWizard());
    EXPECT_TRUE(m_parts.m_panel.m_skins.empty());

    // The posted command: the wizard goes from its introduction straight to the rings.
    std::vector<int> steps;
    // The recording panel only notes the command, so the test opens the wizard itself.
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        EXPECT_TRUE(wizard.m_bAdvancedUIEnable);
        Click(sheet, ID_WIZNEXT);
        steps.push_back(wizard.m_nLastStep);
        ASSERT_TRUE(WalkToFinish(sheet, wizard, {}));
        Click(sheet, ID_WIZFINISH);
    });
    EXPECT_EQ(steps, std::vector<int>{CKxWizard::kStepRings});
    ProcessPosted();
    // Starts at -1, the same as the default passed in, so a value that was never written cannot
    // pass for the expected 0.
    int firstTime = -1;
    kxhelpGetConfigInt("", "FirstTimeAdvancedCPI", -1, firstTime);
    EXPECT_EQ(firstTime, 0);
    // Compared as a whole list: the skin must be sent once, and only after the wizard has
    // finished.
    EXPECT_EQ(m_parts.m_panel.m_skins, std::vector<std::string>{CAppSkins::kAdvancedSkin});
    EXPECT_FALSE(kx::GetFaxApplicationProgram().empty());
    EXPECT_FALSE(m_app->GetSkins().IsAdvancedSkinWizard());
}

TEST_F(SkinSwitchTest, TheBasicSkinClosesTheOtherWindowsFirst)
{
    ASSERT_TRUE(kxhelpSetCurrentCpiName(CAppSkins::kAdvancedSkin));
    CDialog other(IDD_RECORD_AUDIO);
    ASSERT_TRUE(other.Create());
    // The dialog has to be visible before Finish, or the later check that it is hidden would prove
    // nothing.
    other.ShowWindow(SW_SHOW);
    Finish(false);
    ProcessPosted();
    // The closing may take effect after Finish has returned, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return !other.IsWindowVisible(); }));
    EXPECT_EQ(m_parts.m_panel.m_skins, std::vector<std::string>{CAppSkins::kBasicSkin});
    // The panel itself stays.
    EXPECT_TRUE(std::none_of(m_parts.m_panel.m_messages.begin(), m_parts.m_panel.m_messages.end(),
                             [](const auto& m) { return m.first == WM_CLOSE; }));
}

TEST_F(WizardStepsTest, AGreetingStillPlayingStopsWithTheWizard)
{
    const std::string greeting = DataDir() + "hello.wav";
    {
        // The inner block destroys the writer before the wizard plays the file. The samples are a
        // constant 900, as only the playing state matters.
        auto writer = kx::sound::SoundFileWriter::create(greeting, kx::sound::RecordFormat::Pcm16);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value()->write(std::vector<std::int16_t>(8000, 900)).ok());
        ASSERT_TRUE(writer.value()->commit().ok());
    }
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        ASSERT_TRUE(WalkTo(sheet, wizard, IDD_WIZ_GREETING));
        CPropertyPage& page = *sheet.GetActivePage();
        page.SetDlgItemText(IDC_WIZ_GREETING_FILE, greeting);
        qobject_cast<QAbstractButton*>(page.GetDlgItem(IDC_WIZ_GREETING_PLAY))->click();
        EXPECT_TRUE(m_sound.playing);
        EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_GREETING_PLAY), "&Stop");
        EXPECT_FALSE(page.GetDlgItem(IDC_WIZ_GREETING_RECORD)->isEnabled());
        // The user moves on while it plays, then leaves the wizard.
        Click(sheet, ID_WIZNEXT);
        Click(sheet, IDCANCEL);
    });
    // Checked after RunWizard has returned, because leaving the page with Next is not what has to
    // stop the sound; closing the wizard is.
    EXPECT_FALSE(m_sound.playing);
}

TEST_F(WizardStepsTest, TheAddressPartsJoinWithSeparatorsOnlyAfterSomething)
{
    struct Case
    {
        const char* street;
        const char* apartment;
        const char* city;
        const char* state;
        const char* zip;
        const char* country;
        const char* address;
    };
    // The comma before the state needs a city: street and state alone give a line break, a blank
    // and IL. A street with nothing after it gets no line break, and a country alone gets no
    // leading blank.
    const Case cases[] = {
        {"1 Main St", "4", "Springfield", "IL", "62701", "USA",
         "1 Main St Apt. 4\r\nSpringfield, IL 62701 USA"},
        {"", "", "", "", "", "France", "France"},
        {"1 Main St", "", "", "IL", "", "", "1 Main St\r\n IL"},
        {"1 Main St", "", "", "", "", "", "1 Main St"},
        {"", "", "Springfield", "", "", "USA", "Springfield USA"},
        {"", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A new object for each row, so that no part is carried over from the row before.
        CKxWizMBInfo info;
        info.m_strStreet = c.street;
        info.m_strApartment = c.apartment;
        info.m_strCity = c.city;
        info.m_strState = c.state;
        info.m_strZipCode = c.zip;
        info.m_strCountry = c.country;
        EXPECT_EQ(CKxWizAddressPage::ComposeAddress(m_app->GetResources(), info), c.address);
    }
}
