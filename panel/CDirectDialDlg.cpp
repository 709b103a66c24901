/*
 * Asks for a number and ends with the id of the button chosen, IDOK or IDC_DIRECT_VIDEO.
 * OnInitDialog prepares caption and video button; after that OnCommand reads the number back on
 * each command, so m_strNumber is current when the dialog ends.
 */
#include "panel/CDirectDialDlg.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/CContextHelp.h"

namespace {

constexpr DWORD kVideoHelpContext = 623;
constexpr DWORD kHelpContext = 368;

} // namespace

CDirectDialDlg::CDirectDialDlg(CWnd* pParent, BOOL bShowVideoButton, BOOL bKeepCaption)
    : CDialog(IDD_DIRECT_DIAL, pParent), m_bShowVideoButton(bShowVideoButton),
      m_bKeepCaption(bKeepCaption)
{
}

BOOL CDirectDialDlg::OnInitDialog()
{
    const BOOL bFocus = CDialog::OnInitDialog();
    m_pVideoButton = GetDlgItem(IDC_DIRECT_VIDEO);
    if (!m_bKeepCaption) {
        // If the string cannot be loaded, the title stays as it is.
        if (auto caption =
                CResourceModuleStack::Process().Current().LoadString(IDS_DIRECT_DIAL_CAPTION))
            GetWidget()->setWindowTitle(QString::fromStdString(*caption));
    }
    if (m_bShowVideoButton && m_pVideoButton)
        m_pVideoButton->show();
    // Set last: commands raised while the dialog is being built are swallowed by OnCommand, which
    // would otherwise read the controls too early.
    m_bInitialized = true;
    return bFocus;
}

void CDirectDialDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DIRECT_NUMBER, m_strNumber);
}

BOOL CDirectDialDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!m_bInitialized)
        return TRUE;
    UpdateData(TRUE);
    const BOOL bDialable =
        !m_strNumber.empty() && kxhelpCountDialableCharacters(m_strNumber) > 0 ? TRUE : FALSE;
    EnableDlgItem(IDOK, bDialable);
    EnableDlgItem(IDC_DIRECT_VIDEO, bDialable);
    const WORD id = LOWORD(wParam);
    if (id == ID_DIALOG_HELP) {
        CContextHelp::ShowContext(m_bShowVideoButton ? kVideoHelpContext : kHelpContext);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDC_DIRECT_VIDEO)) {
        // A command for either button without a dialable number is consumed and the dialog stays
        // open.
        if (bDialable)
            EndDialog(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
