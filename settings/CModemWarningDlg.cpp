/*
 * Asks for a warning to be confirmed and reports through m_bDontWarnAgain whether its box was
 * ticked; the caller reads that member after the dialog closes.
 */
#include "settings/CModemWarningDlg.h"

#include "platform/win/ui/CDataExchange.h"
#include "resources/module/OptionsIds.h"

CModemWarningDlg::CModemWarningDlg(CWnd* pParent) : CContextHelpDialog(IDD_MODEM_WARNING, pParent)
{
}

const DWORD* CModemWarningDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {0, 0};
    return kHelpIds;
}

BOOL CModemWarningDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    CheckDlgButton(IDC_MODEM_DONT_WARN, BST_UNCHECKED);
    return TRUE;
}

void CModemWarningDlg::DoDataExchange(CDataExchange* pDX)
{
    // Filling shows the box cleared; only OK takes it.
    if (!pDX->m_bSaveAndValidate)
        return;
    int checked = 0;
    // The exchange needs an int, which is then reduced to TRUE or FALSE. The early return above
    // keeps a fill from touching m_bDontWarnAgain.
    DDX_Check(pDX, IDC_MODEM_DONT_WARN, checked);
    m_bDontWarnAgain = checked ? TRUE : FALSE;
}
