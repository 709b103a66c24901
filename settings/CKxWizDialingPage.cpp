/*
 * Shows the dialing location and takes the local phone number. While the page is active, a timer
 * redraws the location, so that a change in the dialing properties appears without the user's
 * doing. Store may refuse the first move forward to have the dialing properties opened; once it
 * accepts, it stops the timer and offers the number to the first mailbox.
 */
#include "settings/CKxWizDialingPage.h"

#include "app/CAppLine.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"
#include "uisupport/MessageBox.h"

#include <QLineEdit>

namespace {

// A failed query gives an empty code, whatever the call left in the string; callers take empty as
// unknown.
std::string CityCode(CAppLine& line)
{
    std::string code;
    if (!line.GetCurrentCityCode(code))
        code.clear();
    return code;
}

std::string CountryCode(CAppLine& line)
{
    std::string code;
    if (!line.GetCurrentCountryCode(code))
        code.clear();
    return code;
}

} // namespace

CKxWizDialingPage::CKxWizDialingPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_DIALING, IDB_WIZ_DIALING)
{
}

CKxWizDialingPage::~CKxWizDialingPage()
{
    // Covers a page that goes away without an accepted Store or a WM_CLOSE.
    StopTimer();
}

LRESULT CKxWizDialingPage::Activate()
{
    // The page can be activated again with its timer still running; the test keeps it from
    // starting a second time.
    if (m_nTimer == 0)
        m_nTimer = SetTimer(kRefreshTimer, kRefreshMs);
    ShowLocation();
    SetDlgItemText(IDC_WIZ_LOCAL_NUMBER, m_wizard.m_strLocalNumber);
    return Show(CKxWizard::kStepDialing, PSWIZB_BACK | PSWIZB_NEXT);
}

void CKxWizDialingPage::ShowLocation()
{
    const std::string country = CountryCode(m_wizard.App().line);
    const std::string city = CityCode(m_wizard.App().line);
    std::string text;
    // Country "1" and city "503" read as "+1 (503) "; without a city code only "+1 " is shown.
    if (!country.empty() && !city.empty())
        text = "+" + country + " (" + city + ") ";
    else if (!country.empty())
        text = "+" + country + " ";
    else if (!city.empty())
        text = "+" + city + " ";
    SetDlgItemText(IDC_WIZ_LOCATION, text);
}

BOOL CKxWizDialingPage::Store()
{
    const std::string city = CityCode(m_wizard.App().line);
    // Only a move forward with no city code is refused, and only while the flag is set.
    // OpenDialingProperties clears the flag, so the next attempt passes even if the code is still
    // unknown.
    if (m_wizard.m_bForward && m_wizard.m_bCheckDialingProperties && city.empty()) {
        // The dialog opens once the sheet has finished the move it refuses.
        PostMessage(WM_COMMAND, IDC_WIZ_DIALING_PROPERTIES, IDC_WIZ_DIALING_PROPERTIES);
        return FALSE;
    }
    m_wizard.m_strLocalNumber = GetText(IDC_WIZ_LOCAL_NUMBER);
    // Stopped only after the refusal above, so that the location keeps refreshing while the user
    // stays on the page. Activate starts the timer again on a return.
    StopTimer();
    if (CKxWizMBInfo* first = m_wizard.GetMBInfo(0)) {
        // The plain number stands when there is no city code or the formatting fails.
        std::string number = m_wizard.m_strLocalNumber;
        if (!city.empty()) {
            auto formatted = m_wizard.App().resources.Current().FormatString(
                IDS_PANEL_LOCAL_NUMBER,
                {FormatArg(city.c_str()), FormatArg(m_wizard.m_strLocalNumber.c_str())});
            if (formatted.ok())
                number = formatted.value();
        }
        // Only empty numbers are filled, so one the mailbox already has is kept, even when the
        // local number changes later.
        if (first->m_strVoiceNumber.empty())
            first->m_strVoiceNumber = number;
        if (first->m_strFaxNumber.empty())
            first->m_strFaxNumber = number;
    }
    return TRUE;
}

BOOL CKxWizDialingPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, so the command that Store posts with just the control id in wParam counts
    // as a click on the button.
    if (LOWORD(wParam) == IDC_WIZ_DIALING_PROPERTIES && HIWORD(wParam) == BN_CLICKED) {
        OpenDialingProperties();
        return TRUE;
    }
    return CKxWizardPage::OnCommand(wParam, lParam);
}

void CKxWizDialingPage::OpenDialingProperties()
{
    CTapiLine line;
    if (line.FindLineName(m_wizard.m_strTelDevice))
        line.TranslateDialog(GetSafeHwnd(), "");
    else
        MessageBoxId(this, IDS_WIZ_LINE_NOT_FOUND, 0, MB_OK | MB_ICONWARNING);
    // Cleared even when the line was not found; otherwise Store would refuse each move forward and
    // the user could not get past this page.
    m_wizard.m_bCheckDialingProperties = FALSE;
    ShowLocation();
}

LRESULT CKxWizDialingPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        // Only the live timer's ticks count: one still queued after StopTimer is dropped.
        if (wParam == kRefreshTimer && m_nTimer != 0)
            ShowLocation();
        return 0;
    case WM_CLOSE:
        // The timer goes before the base class handles the close, while the window it belongs to
        // still exists.
        StopTimer();
        break;
    default:
        break;
    }
    return CKxWizardPage::WindowProc(message, wParam, lParam);
}

void CKxWizDialingPage::StopTimer()
{
    // KillTimer needs the window. The id is reset in either case, which makes repeated calls
    // harmless and lets Activate set a new timer.
    if (m_nTimer != 0 && IsWindow())
        KillTimer(m_nTimer);
    m_nTimer = 0;
}
