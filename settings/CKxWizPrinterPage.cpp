/*
 * Asks whether the fax printer should be the default, and drives the loop over the mailboxes.
 * Activate either raises m_iMBIndex and returns to the name step or, after the last mailbox,
 * decides whether the question is needed. Store only notes the answer in the wizard.
 */
#include "settings/CKxWizPrinterPage.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

CKxWizPrinterPage::CKxWizPrinterPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_PRINTER, IDB_WIZ_COMPUTER)
{
}

BOOL CKxWizPrinterPage::IsFaxPrinterDefault(const CSettingsApp& app)
{
    // Trailing spaces are cut before comparing, so "Fax " equals "Fax". A blank default never
    // matches, even when the resource name is missing and value_or gives an empty string too.
    std::string printer = app.settings.GetDefaultPrinter();
    while (!printer.empty() && printer.back() == ' ')
        printer.pop_back();
    return !printer.empty() &&
           printer == app.resources.Current().LoadString(IDS_FAX_PRINTER_NAME).value_or("");
}

LRESULT CKxWizPrinterPage::Activate()
{
    // Has to precede the mailbox loop, which could otherwise raise m_iMBIndex on the way back.
    if (!m_wizard.m_bAdvancedUIEnable && !m_wizard.m_bForward)
        return BasicPanelRule(IDD_WIZ_TUTORIAL, CKxWizard::kStepTutorial);
    // With three mailboxes, index 0 becomes 1 and then 2; at 2 the test 3 < 3 fails and the loop
    // is over.
    if (!m_wizard.m_bAnswerAsTam &&
        m_wizard.m_iMBIndex + 1 < static_cast<int>(m_wizard.m_uiNumMBoxes)) {
        ++m_wizard.m_iMBIndex;
        return Redirect(IDD_WIZ_MBNAME, CKxWizard::kStepSystemGreeting);
    }
    if (const LRESULT redirect = BasicPanelRule(IDD_WIZ_TUTORIAL, CKxWizard::kStepTutorial))
        return redirect;
    if (IsFaxPrinterDefault(m_wizard.App()))
        return m_wizard.m_bForward ? Redirect(IDD_WIZ_VIDEO_INTRO, CKxWizard::kStepPrinterSkipped)
                                   : Redirect(IDD_WIZ_ADDRESS);
    CheckRadioButton(IDC_WIZ_MAKE_DEFAULT, IDC_WIZ_LEAVE_DEFAULT,
                     m_wizard.m_bMakeFaxPrinterDefault ? IDC_WIZ_MAKE_DEFAULT
                                                       : IDC_WIZ_LEAVE_DEFAULT);
    return Show(CKxWizard::kStepPrinter, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizPrinterPage::Store()
{
    m_wizard.m_bMakeFaxPrinterDefault = IsDlgButtonChecked(IDC_WIZ_MAKE_DEFAULT) == BST_CHECKED;
    return TRUE;
}
