/*
 * Lets the user correct a reply's name and number while the toll box follows the number. Opening
 * fills the fields with change tracking held off; after that each edit marks the dialog as
 * modified, and each number edit recalculates the dial string. On OK the same exchange routine
 * reads the fields back and checks them, using the dial string that the toll box last wrote. The
 * number must therefore have passed through the toll box before it can be judged.
 */
#include "windows/CReplyAddressDlg.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/DialogIds.h"
#include "windows/RefuseField.h"

#include <QLineEdit>

namespace {

constexpr int kMaxNumberChars = 80;

} // namespace

CReplyAddressDlg::CReplyAddressDlg(CAppLine& line, CWnd* pParent)
    : CContextHelpDialog(IDD_REPLY_ADDRESS, pParent),
      m_tollBox(*this, line, IDC_LONG_DISTANCE, IDC_DIAL_STRING)
{
}

// The table holds pairs of control id and help id and ends with a pair of zeros. It is static
// because the caller receives a pointer to it.
const DWORD* CReplyAddressDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {IDC_REPLY_NAME,
                                     HIDC_REPLY_NAME,
                                     IDC_REPLY_NUMBER,
                                     HIDC_REPLY_NUMBER,
                                     IDC_DIAL_STRING,
                                     HIDC_DIAL_STRING,
                                     IDC_LONG_DISTANCE,
                                     HIDC_LONG_DISTANCE,
                                     0,
                                     0};
    return kHelpIds;
}

BOOL CReplyAddressDlg::OnInitDialog()
{
    // The texts filled in now are the sender's as given, not changes of the user's.
    m_bFilling = true;
    CContextHelpDialog::OnInitDialog();
    m_bFilling = false;
    if (auto* pNumber = qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_NUMBER)))
        pNumber->setMaxLength(kMaxNumberChars);
    return TRUE;
}

void CReplyAddressDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REPLY_NAME, m_strName);
    DDX_Text(pDX, IDC_REPLY_NUMBER, m_strNumber);
    // When the fields are being loaded, only the toll box needs updating; the checks below are for
    // reading back.
    if (!pDX->m_bSaveAndValidate) {
        m_tollBox.Update(m_strNumber);
        return;
    }
    // A field that has already failed ends the exchange, and each later check returns after
    // refusing, so the user gets one refusal at a time.
    if (pDX->Failed())
        return;
    if (m_strName.empty()) {
        RefuseField(*this, pDX, IDS_NAME_REQUIRED, IDC_REPLY_NAME);
        return;
    }
    // The check looks at the translated dial string, not the typed number, but the refusal points
    // to the number field because that is where the user can mend it.
    if (kxhelpCountDialableCharacters(GetDlgItemText(IDC_DIAL_STRING)) == 0)
        RefuseField(*this, pDX, IDS_NOTHING_TO_DIAL, IDC_REPLY_NUMBER);
}

BOOL CReplyAddressDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == IDC_REPLY_NAME || id == IDC_REPLY_NUMBER)) {
        if (!m_bFilling)
            m_bModified = TRUE;
        // This also runs while the dialog fills itself, since only the modified mark is held back.
        // The text is read from the control because m_strNumber changes only in the data exchange.
        if (id == IDC_REPLY_NUMBER)
            m_tollBox.Update(GetDlgItemText(IDC_REPLY_NUMBER));
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_LONG_DISTANCE) {
        m_tollBox.OnClicked(GetDlgItemText(IDC_REPLY_NUMBER));
        return TRUE;
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}
