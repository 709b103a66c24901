/*
 * Shows and stores the name of the mailbox at m_iMBIndex, and acts as a junction between the steps
 * around it. Activate looks at the last step and the direction first and redirects wherever this
 * step is only passed by. It also sets m_pRecord, to which Store writes; with a null record the
 * page is shown unfilled and Store accepts without writing.
 */
#include "settings/CKxWizMBNamePage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"
#include "uisupport/MessageBox.h"

CKxWizMBNamePage::CKxWizMBNamePage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_MBNAME, IDB_WIZ_MAILBOX)
{
}

LRESULT CKxWizMBNamePage::Activate()
{
    if (const LRESULT redirect = BasicPanelRule(IDD_WIZ_FINISHED, CKxWizard::kStepFinished))
        return redirect;
    m_pRecord = m_wizard.GetMBInfo(m_wizard.m_iMBIndex);
    if (!m_pRecord)
        return Show(CKxWizard::kStepMailboxName, PSWIZB_BACK | PSWIZB_NEXT);
    const int last = m_wizard.m_nLastStep;
    if (m_wizard.m_bAnswerAsTam)
        return Redirect(last == CKxWizard::kStepTamGreeting ? IDD_WIZ_OWNER : IDD_WIZ_GREETING);
    if (last == CKxWizard::kStepOwner)
        return Redirect(IDD_WIZ_GREETING);
    if (last == CKxWizard::kStepMailboxGreeting && m_wizard.m_bForward)
        return Redirect(IDD_WIZ_OWNER);
    // Asked last, so that merely passing by needs no password. After a refusal going forward, the
    // printer step moves on to the next mailbox; going back, the greeting step lowers the index,
    // so refusing the mailbox at index 2 leads to index 1.
    if (!m_wizard.CheckMBAccess(this, m_pRecord))
        return m_wizard.m_bForward ? Redirect(IDD_WIZ_PRINTER, CKxWizard::kStepOwner)
                                   : Redirect(IDD_WIZ_GREETING, CKxWizard::kStepMailboxName);
    SetDlgItemText(IDC_WIZ_MBNAME_HEADING, FormatWithPlace(IDS_WIZ_MBNAME_HEADING));
    SetDlgItemText(IDC_WIZ_MBNAME, m_pRecord->m_strMailboxName);
    return Show(CKxWizard::kStepMailboxName, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizMBNamePage::Store()
{
    if (!m_pRecord)
        return TRUE;
    m_pRecord->m_strMailboxName = GetText(IDC_WIZ_MBNAME);
    if (m_wizard.IsMBNameUnique(m_pRecord))
        return TRUE;
    // No keeps the name as it is; Yes (change it) and Cancel stay on the step.
    const int answer =
        MessageBoxText(this, LoadText(IDS_WIZ_DUPLICATE_NAME), IDS_WIZ_DUPLICATE_CAPTION,
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDNO)
        return TRUE;
    FocusAndSelect(IDC_WIZ_MBNAME);
    return FALSE;
}
