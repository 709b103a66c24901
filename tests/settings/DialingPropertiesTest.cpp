// The dialing-properties dialog on the shipped template: the locations and the calling card it
// edits, what OK saves and Cancel does not, and the setup wizard's first run opening it through
// the line.
#include "WizardFixture.h"
#include "platform/line/CLineProvider.h"
#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/tapi/ui/CDialingPropertiesDlg.h"
#include "platform/win/CWindowTable.h"
#include "resources/module/SetupIds.h"
#include "resources/module/TelephonyIds.h"
#include "tests/support/WaitFor.h"
#include "tests/windows/DialogTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QTimer>

namespace {

using kx::test::waitFor;

// A missing control and one that is no button both give null here. The assertion then leaves only
// this helper, and the calling test goes on with its failure recorded.
void ClickItem(CDialog& dlg, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    button->click();
}

// The dialog shown, owned by any window.
CDialingPropertiesDlg* ShownDialingDialog()
{
    // The list grows while it is walked: the children of each window are appended, so windows at
    // any depth are reached, top-level ones first. The loop counts by index because push_back may
    // move the vector's storage and invalidate iterators. Null means that no such dialog is
    // visible yet, which lets the caller poll.
    std::vector<HWND> windows = CWindowTable::Instance().TopLevelWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (auto* dlg =
                dynamic_cast<CDialingPropertiesDlg*>(CWindowTable::Instance().Find(windows[i]));
            dlg && dlg->IsWindowVisible())
            return dlg;
        for (HWND child : CWindowTable::Instance().Children(windows[i]))
            windows.push_back(child);
    }
    return nullptr;
}

// Starts from location 1 with area code 425 and one stored calling card, permanent id 7. The tests
// compare against these values to tell what a dialog changed from what it left alone.
class DialingPropertiesTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetCurrentLocation(1, "425");
        CTapiCallingCard card;
        card.SetPermanentCardId(7);
        card.SetCardName("Travel card");
        ASSERT_TRUE(card.Save().ok());
    }
};

} // namespace

TEST_F(DialingPropertiesTest, OkSavesTheLocationsAndTheCardAndCancelNothing)
{
    // Cancel after changes leaves the stored location as it was.
    {
        // The block ends this dialog's life before the second one is built, so the second cannot
        // profit from anything the first still held.
        CDialingPropertiesDlg dlg;
        RunModal<CDialingPropertiesDlg>(dlg, [](CDialingPropertiesDlg& d) {
            d.SetDlgItemText(IDC_DP_AREA, "999");
            ClickItem(d, IDCANCEL);
        });
    }
    CTapiLocation current;
    ASSERT_TRUE(current.FindLocationCurrent());
    EXPECT_EQ(current.GetCityCode(), "425");

    // A country code that is no number keeps the dialog; a new location, its card and number
    // are saved, and it becomes the current one.
    CDialingPropertiesDlg dlg;
    ASSERT_EQ(RunModal<CDialingPropertiesDlg>(
                  dlg,
                  [&](CDialingPropertiesDlg& d) {
                      ClickItem(d, IDC_DP_NEW);
                      EXPECT_EQ(d.GetDlgItemText(IDC_DP_NAME), "New Location");
                      d.SetDlgItemText(IDC_DP_NAME, "Office");
                      // The refused OK shows one message box, and it is the only one of the whole
                      // run, which is why exactly one is expected below.
                      d.SetDlgItemText(IDC_DP_COUNTRY, "x");
                      ClickItem(d, IDOK);
                      EXPECT_FALSE(d.IsEnded());
                      d.SetDlgItemText(IDC_DP_COUNTRY, "44");
                      d.SetDlgItemText(IDC_DP_AREA, "20");
                      d.SetDlgItemText(IDC_DP_LOCAL_ACCESS, "9");
                      // The first two ids give the range of the group, the third the button to
                      // check; the others in the range are cleared.
                      d.CheckRadioButton(IDC_DP_TONE, IDC_DP_PULSE, IDC_DP_PULSE);
                      // No card is picked by hand: the one stored by the fixture is taken, so the
                      // new location must end up preferring card 7.
                      ClickItem(d, IDC_DP_USE_CARD);
                      d.SetDlgItemText(IDC_DP_CARD_NUMBER, "1234");
                      ClickItem(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(m_boxes.Shown().size(), 1u);
    // Two locations: the fixture's own and "Office". Had New changed the shown location instead of
    // adding one, the count would be 1.
    EXPECT_EQ(CTapiLocation::GetNumLocations(), 2u);
    ASSERT_TRUE(current.FindLocationCurrent());
    EXPECT_EQ(current.GetLocationName(), "Office");
    EXPECT_EQ(current.GetCountryCode(), 44u);
    EXPECT_EQ(current.GetCityCode(), "20");
    EXPECT_EQ(current.GetLocalAccessCode(), "9");
    // Only the pulse bit is compared, so other option bits may have whatever value they like.
    EXPECT_EQ(current.GetOptions() & LINELOCATIONOPTION_PULSEDIAL, LINELOCATIONOPTION_PULSEDIAL);
    EXPECT_EQ(current.GetPreferredCardId(), 7u);
    // The card number is stored with the card and not with the location, so the card is looked up
    // afresh by its id.
    CTapiCallingCard card;
    ASSERT_TRUE(card.FindCallingCardPermanentId(7));
    EXPECT_EQ(card.GetCardNumber(), "1234");
    // The first location is kept as it was.
    CTapiLocation first;
    // Looked up by its id, since the current location is now "Office".
    ASSERT_TRUE(first.FindLocationPermanentId(1));
    EXPECT_EQ(first.GetCityCode(), "425");
}

TEST_F(DialingPropertiesTest, TheFirstRunsDialingStepOpensTheDialogAndShowsWhatItSaved)
{
    // With the area code blank, the first Next on the dialing page opens the dialog. Once 425 is
    // saved, the same button leads on to the modem test, as the end of the script shows.
    SetCurrentLocation(1, "");
    CDialingPropertiesDlg::Install();
    bool bAnswered = false;
    QTimer answer;
    // An interval of 0 fires whenever the event loop gets round to it, including the loop a modal
    // dialog runs inside the click on Next. Each shot looks for the dialog and does nothing until
    // it is visible.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (CDialingPropertiesDlg* dlg = ShownDialingDialog()) {
            // Stopped before the dialog is touched, so that a nested event loop cannot answer it
            // twice.
            answer.stop();
            dlg->SetDlgItemText(IDC_DP_AREA, "425");
            bAnswered = true;
            ClickItem(*dlg, IDOK);
        }
    });
    RunWizard([&](CPropertySheet& sheet, CKxWizard& wizard) {
        wizard.m_bCheckDialingProperties = TRUE;
        wizard.m_strTelDevice = kDefaultLineName;
        // At most ten moves, so that a wizard stuck on one page fails the assertion after the loop
        // instead of hanging the test.
        for (int moves = 0; moves < 10 && ShownTemplate(sheet) != IDD_WIZ_DIALING; ++moves) {
            if (ShownTemplate(sheet) == IDD_WIZ_TELDEVICE)
                if (auto* lines =
                        qobject_cast<QComboBox*>(sheet.GetActivePage()->GetDlgItem(IDC_WIZ_LINES)))
                    lines->setCurrentIndex(lines->findText(kDefaultLineName));
            Click(sheet, ID_WIZNEXT);
        }
        ASSERT_EQ(ShownTemplate(sheet), IDD_WIZ_DIALING);
        // The timer has to run before the click, because the click may not return until the dialog
        // is closed.
        answer.start();
        Click(sheet, ID_WIZNEXT);
        EXPECT_TRUE(waitFor([&] { return bAnswered; }));
        EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_DIALING);
        // The flag is set just before OK is clicked, so it does not prove that the values are
        // saved or that the page has caught up; the page's text is waited for separately.
        EXPECT_TRUE(waitFor([&] {
            return sheet.GetActivePage()->GetDlgItemText(IDC_WIZ_LOCATION) == "+1 (425) ";
        }));
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(ShownTemplate(sheet), IDD_WIZ_MODEMTEST);
    });
    // The setting belongs to the class and not to an object, so it would outlast this test and
    // reach later ones if it were not cleared.
    CTapiLine::SetTranslateDialog({});
}

// Built on WizardTest directly, because the derived fixture would already have stored a location.
TEST_F(WizardTest, WithoutAnyLocationTheDialogOffersTheFirstUnderTheNameItSaves)
{
    ASSERT_EQ(CTapiLocation::GetNumLocations(), 0u);
    CDialingPropertiesDlg dlg;
    ASSERT_EQ(RunModal<CDialingPropertiesDlg>(dlg,
                                              [](CDialingPropertiesDlg& d) {
                                                  EXPECT_EQ(d.GetDlgItemText(IDC_DP_NAME),
                                                            "Location 1");
                                                  d.SetDlgItemText(IDC_DP_COUNTRY, "1");
                                                  d.SetDlgItemText(IDC_DP_AREA, "425");
                                                  ClickItem(d, IDOK);
                                              }),
              IDOK);
    CTapiLocation saved;
    ASSERT_TRUE(saved.FindLocationCurrent());
    EXPECT_EQ(saved.GetLocationName(), "Location 1");
    // A location saved without a name, as earlier versions did, goes by the same title.
    saved.SetLocationName("");
    EXPECT_EQ(CDialingPropertiesDlg::LocationTitle(saved), QString("Location 1"));
}

// Not part of the suite: writes the dialog's picture for a person to look at.
TEST_F(DialingPropertiesTest, DISABLED_SaveScreenshot)
{
    // The DISABLED_ prefix makes the test runner skip this unless disabled tests are asked for.
    // The picture goes to the directory in KX_SCREENSHOT_DIR, or to the current one when that is
    // unset or empty.
    CDialingPropertiesDlg dlg;
    QImage shot;
    // The picture is taken inside the script, while the dialog is up; without one the image stays
    // null and saving it fails the assertion.
    RunModal<CDialingPropertiesDlg>(
        dlg, [&](CDialingPropertiesDlg& d) { shot = d.GetWidget()->grab().toImage(); });
    const QByteArray out = qgetenv("KX_SCREENSHOT_DIR");
    ASSERT_TRUE(shot.save(QString::fromUtf8(out.isEmpty() ? "." : out) + "/dialing.png"));
}
