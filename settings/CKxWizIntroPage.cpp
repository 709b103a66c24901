/*
 * Shows the welcome with Next as its only button, since no step comes before it.
 */
#include "settings/CKxWizIntroPage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizIntroPage::CKxWizIntroPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_INTRO, IDB_WIZ_WELCOME)
{
}

LRESULT CKxWizIntroPage::Activate()
{
    return Show(CKxWizard::kStepIntro, PSWIZB_NEXT);
}
