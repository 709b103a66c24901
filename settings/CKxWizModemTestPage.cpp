/*
 * Tests the chosen line on request and keeps the outcome in the wizard's m_iModemTestResult.
 * OnInitDialog sets that result to not tested, RunTest replaces it, and Activate resets only the
 * status text, so an earlier result survives leaving the step and returning. Next is offered
 * whether or not a test was run.
 */
#include "settings/CKxWizModemTestPage.h"

#include "platform//media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"
#include "uisupport/MessageBox.h"

CKxWizModemTestPage::CKxWizModemTestPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_MODEMTEST, IDB_WIZ_DIALING)
{
}

BOOL CKxWizModemTestPage::OnInitDialog()
{
    const BOOL result = CKxWizardPage::OnInitDialog();
    SetDlgItemText(IDC_WIZ_MODEM_STATUS, LoadText(IDS_WIZ_MODEM_READY));
    m_wizard.m_iModemTestResult = CKxWizard::kModemNotTested;
    return result;
}

LRESULT CKxWizModemTestPage::Activate()
{
    SetDlgItemText(IDC_WIZ_MODEM_STATUS, LoadText(IDS_WIZ_MODEM_READY));
    return Show(CKxWizard::kStepModemTest, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizModemTestPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_WIZ_MODEM_TEST && HIWORD(wParam) == BN_CLICKED) {
        RunTest();
        return TRUE;
    }
    return CKxWizardPage::OnCommand(wParam, lParam);
}

// Maps the answer of TestModem to a stored result, a status text and a message, where message 0
// stands for passed. The starting values serve the remaining codes: a line that cannot be made
// counts as QRVERR_NO_DEVICE, reaches the default case and stays kModemNotTested with the not-run
// message.
void CKxWizModemTestPage::RunTest()
{
    SetDlgItemText(IDC_WIZ_MODEM_STATUS, LoadText(IDS_WIZ_MODEM_TESTING));
    const std::unique_ptr<QRVLine> line = QRVLine::New(m_wizard.m_strTelDevice);
    const LONG tested = line ? line->TestModem() : QRVERR_NO_DEVICE;
    int result = CKxWizard::kModemNotTested;
    UINT message = IDS_WIZ_MODEM_NOT_RUN;
    switch (tested) {
    case QRV_OK:
        result = CKxWizard::kModemPassed;
        message = 0;
        break;
    case QRVERR_MODEM_NO_VOICE_FAX:
        result = CKxWizard::kModemNoVoiceOrFax;
        message = IDS_WIZ_MODEM_NO_VOICE;
        break;
    case QRVERR_MODEM_NO_RESPONSE:
        result = CKxWizard::kModemNoResponse;
        message = IDS_WIZ_MODEM_NO_RESPONSE;
        break;
    default:
        break;
    }
    m_wizard.m_iModemTestResult = result;
    SetDlgItemText(IDC_WIZ_MODEM_STATUS,
                   LoadText(message == 0 ? IDS_WIZ_MODEM_PASSED : IDS_WIZ_MODEM_FAILED));
    if (message != 0)
        MessageBoxId(this, message, 0, MB_OK | MB_ICONWARNING);
}
