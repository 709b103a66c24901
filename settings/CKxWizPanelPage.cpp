/*
 * Asks for the basic or advanced panel and keeps the answer in m_bAdvancedUIEnable, which the
 * printer and video steps test. With m_bFullSequence unset, Activate sets it before redirecting,
 * so that coming back here shows the choice.
 */
#include "settings/CKxWizPanelPage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizPanelPage::CKxWizPanelPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_PANEL, IDB_WIZ_WELCOME)
{
}

LRESULT CKxWizPanelPage::Activate()
{
    if (!m_wizard.m_bFullSequence) {
        m_wizard.m_bFullSequence = TRUE;
        return Redirect(IDD_WIZ_ANSWERING);
    }
    CheckRadioButton(IDC_WIZ_BASIC, IDC_WIZ_ADVANCED,
                     m_wizard.m_bAdvancedUIEnable ? IDC_WIZ_ADVANCED : IDC_WIZ_BASIC);
    return Show(CKxWizard::kStepPanel, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizPanelPage::Store()
{
    m_wizard.m_bAdvancedUIEnable = IsDlgButtonChecked(IDC_WIZ_ADVANCED) == BST_CHECKED;
    return TRUE;
}
