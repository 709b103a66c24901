/*
 * Edits the wizard's m_strSysName: Activate shows it and Store takes the text back without a
 * check.
 */
#include "settings/CKxWizSysNamePage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

#include <QLineEdit>

namespace {
constexpr int kMaxNameChars = 64;
} // namespace

CKxWizSysNamePage::CKxWizSysNamePage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_SYSNAME, IDB_WIZ_COMPUTER)
{
}

BOOL CKxWizSysNamePage::OnInitDialog()
{
    const BOOL result = CKxWizardPage::OnInitDialog();
    // QLineEdit cuts text beyond this limit, whether typed or set by code, so a longer name is
    // kept shortened once the step is stored.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_WIZ_SYSNAME)))
        edit->setMaxLength(kMaxNameChars);
    return result;
}

LRESULT CKxWizSysNamePage::Activate()
{
    SetDlgItemText(IDC_WIZ_SYSNAME, m_wizard.m_strSysName);
    return Show(CKxWizard::kStepSystemName, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizSysNamePage::Store()
{
    m_wizard.m_strSysName = GetText(IDC_WIZ_SYSNAME);
    return TRUE;
}
