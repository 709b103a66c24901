/*
 * Lets the user choose between answering machine and voice mail, and keeps the wizard's mailbox
 * list long enough for the chosen count. Activate fills the controls from the shared wizard,
 * OnCommand follows the two radio buttons while the page is up, and Store validates the count and
 * then adds records.
 */
#include "settings/CKxWizVoiceMailPage.h"

#include "platform//win/ui/CPropertySheet.h"
#include "platform/win/WinMessages.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

#include <cstdlib>

namespace {
constexpr std::size_t kMaxDigits = 49;
} // namespace

CKxWizVoiceMailPage::CKxWizVoiceMailPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_VOICEMAIL, IDB_WIZ_VOICEMAIL)
{
}

// The redirect after a mailbox greeting names no step, so m_nLastStep still says
// kStepMailboxGreeting when the name page runs its own rule.
LRESULT CKxWizVoiceMailPage::Activate()
{
    if (const LRESULT redirect = BasicPanelRule(IDD_WIZ_TUTORIAL, CKxWizard::kStepTutorial))
        return redirect;
    // Back from a mailbox's greeting: its name comes before it.
    if (m_wizard.m_nLastStep == CKxWizard::kStepMailboxGreeting)
        return Redirect(IDD_WIZ_MBNAME);
    SetDlgItemText(IDC_WIZ_MAILBOX_COUNT, std::to_string(m_wizard.m_uiNumMBoxes));
    CheckRadioButton(IDC_WIZ_TAM, IDC_WIZ_VOICEMAIL,
                     m_wizard.m_bAnswerAsTam ? IDC_WIZ_TAM : IDC_WIZ_VOICEMAIL);
    EnableCount(!m_wizard.m_bAnswerAsTam);
    return Show(CKxWizard::kStepMode, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizVoiceMailPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDC_WIZ_TAM || LOWORD(wParam) == IDC_WIZ_VOICEMAIL))
        EnableCount(LOWORD(wParam) == IDC_WIZ_VOICEMAIL);
    return CKxWizardPage::OnCommand(wParam, lParam);
}

void CKxWizVoiceMailPage::EnableCount(BOOL bEnable)
{
    EnableDlgItem(IDC_WIZ_MAILBOX_COUNT, bEnable);
    EnableDlgItem(IDC_WIZ_MAILBOX_COUNT_LABEL, bEnable);
}

BOOL CKxWizVoiceMailPage::Store()
{
    if (IsDlgButtonChecked(IDC_WIZ_VOICEMAIL) == BST_CHECKED) {
        std::string text = GetDlgItemText(IDC_WIZ_MAILBOX_COUNT);
        if (text.size() > kMaxDigits)
            text.resize(kMaxDigits);
        // Text without leading digits gives 0 and is refused like "0" or "11", while "3x" counts
        // as 3.
        const long count = std::atol(text.c_str());
        if (count < 1 || count > static_cast<long>(CKxWizard::kMaxMailboxes))
            return Refuse(IDS_WIZ_MAILBOX_COUNT, IDC_WIZ_MAILBOX_COUNT);
        m_wizard.m_bAnswerAsTam = FALSE;
        m_wizard.m_uiNumMBoxes = static_cast<UINT>(count);
    } else {
        // The mailbox count is left alone here, so a count of 3 entered earlier is still there if
        // the user returns to voice mail.
        m_wizard.m_bAnswerAsTam = TRUE;
    }
    // With one record and a count of 3, two are added; with three records and a count of 1, none
    // is removed.
    while (m_wizard.GetMBCount() < static_cast<int>(m_wizard.m_uiNumMBoxes)) {
        if (!m_wizard.AddMBInfo()) {
            m_wizard.m_uiNumMBoxes = static_cast<UINT>(m_wizard.GetMBCount());
            break;
        }
    }
    return TRUE;
}
