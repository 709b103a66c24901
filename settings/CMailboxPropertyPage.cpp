/*
 * Runs the steps the mailbox pages share: filling, tracking changes, Defaults and Revert. Commands
 * arrive in OnCommand, which calls the derived page's virtual methods and refills the controls
 * through DoDataExchange. The modified flag and the Revert button move together.
 */
#include "settings/CMailboxPropertyPage.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/MailboxSheetIds.h"

#include <QWidget>

CMailboxPropertyPage::CMailboxPropertyPage(WORD templateId, const CSettingsApp& app)
    : CContextHelpPropertyPage(templateId), m_app(app)
{
}

void CMailboxPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    EnableDlgItem(IDC_MBX_REVERT, m_bModified);
    m_bFilling = !pDX->m_bSaveAndValidate;
    Exchange(pDX);
    m_bFilling = false;
}

void CMailboxPropertyPage::SetPageModified(BOOL bModified)
{
    SetModified(bModified);
    // DoDataExchange sets Revert from this flag at each exchange, so a flag changed without the
    // button would show only later.
    m_bModified = bModified;
    EnableDlgItem(IDC_MBX_REVERT, m_bModified);
}

void CMailboxPropertyPage::OnFieldChanged()
{
    if (m_bFilling)
        return;
    SetPageModified(TRUE);
    UpdateControls();
}

void CMailboxPropertyPage::ResetPage()
{
    LoadFromMailbox();
    UpdateData(FALSE);
    SetPageModified(FALSE);
    // Revert itself was just disabled: the focus goes to the control before it.
    if (QWidget* revert = GetDlgItem(IDC_MBX_REVERT))
        if (QWidget* before = revert->previousInFocusChain(); before && before != revert)
            before->setFocus(Qt::OtherFocusReason);
}

BOOL CMailboxPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Defaults and Revert come before the general branch, which their clicks would match too;
    // Revert would then leave the page marked as modified.
    if (code == BN_CLICKED && id == IDC_MBX_DEFAULTS) {
        SetDefaults();
        SetPageModified(TRUE);
        UpdateData(FALSE);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_MBX_REVERT) {
        ResetPage();
        return TRUE;
    }
    if (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE) {
        OnFieldChanged();
        return TRUE;
    }
    return CContextHelpPropertyPage::OnCommand(wParam, lParam);
}
