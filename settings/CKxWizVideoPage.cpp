#include "settings/CKxWizVideoPage.h"

#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizVideoPage::CKxWizVideoPage(CKxWizard& wizard, WORD templateId)
    : CKxWizardPage(wizard, templateId, IDB_WIZ_COMPUTER, CancelQuestion::None)
{
}

LRESULT CKxWizVideoPage::Activate()
{
    return m_wizard.m_bForward ? Redirect(IDD_WIZ_TUTORIAL, CKxWizard::kStepTutorial)
                               : Redirect(IDD_WIZ_PRINTER, CKxWizard::kStepPrinter);
}
