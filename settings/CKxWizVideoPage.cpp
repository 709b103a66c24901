/*
 * Guards the video steps: SkipRule returns 0 to stay, which takes both the advanced panel and a
 * host that reports a video phone, and otherwise redirects to the tutorial or, going back, to the
 * printer step. A null host counts as no video phone.
 */
#include "settings/CKxWizVideoPage.h"

#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizVideoPage::CKxWizVideoPage(CKxWizard& wizard) : CKxWizVideoPage(wizard, IDD_WIZ_VIDEO_INTRO)
{
}

CKxWizVideoPage::CKxWizVideoPage(CKxWizard& wizard, WORD templateId)
    : CKxWizardPage(wizard, templateId, IDB_WIZ_COMPUTER, CancelQuestion::None)
{
}

LRESULT CKxWizVideoPage::SkipRule()
{
    CSetupWizardHost* host = m_wizard.GetHost();
    if (m_wizard.m_bAdvancedUIEnable && host && host->HasVideoPhone())
        return 0;
    return m_wizard.m_bForward ? Redirect(IDD_WIZ_TUTORIAL, CKxWizard::kStepTutorial)
                               : Redirect(IDD_WIZ_PRINTER, CKxWizard::kStepPrinter);
}

LRESULT CKxWizVideoPage::Activate()
{
    return SkipRule();
}
