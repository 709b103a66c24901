/*
 * Shows the wizard's caller-ID flag as two radio buttons and sets it again from them; Store looks
 * only at the On button, so the flag becomes false whenever that one is not checked.
 */
#include "settings/CKxWizCallerIdPage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizCallerIdPage::CKxWizCallerIdPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_CALLERID, IDB_WIZ_CALLERID)
{
}

LRESULT CKxWizCallerIdPage::Activate()
{
    CheckRadioButton(IDC_WIZ_CALLERID_ON, IDC_WIZ_CALLERID_OFF,
                     m_wizard.m_bCallerIDEnable ? IDC_WIZ_CALLERID_ON : IDC_WIZ_CALLERID_OFF);
    return Show(CKxWizard::kStepCallerId, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizCallerIdPage::Store()
{
    m_wizard.m_bCallerIDEnable = IsDlgButtonChecked(IDC_WIZ_CALLERID_ON) == BST_CHECKED;
    return TRUE;
}
