/*
 * Closes the wizard's sequence: Activate offers Back and Finish, and OnWizardFinish marks the
 * shared wizard as finished, moving forward, and accepts the finish.
 */
#include "settings/CKxWizFinishedPage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizFinishedPage::CKxWizFinishedPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_FINISHED, IDB_WIZ_FINISHED)
{
}

LRESULT CKxWizFinishedPage::Activate()
{
    return Show(CKxWizard::kStepFinished, PSWIZB_BACK | PSWIZB_FINISH);
}

BOOL CKxWizFinishedPage::OnWizardFinish()
{
    m_wizard.m_bForward = TRUE;
    m_wizard.m_bFinished = TRUE;
    return TRUE;
}
