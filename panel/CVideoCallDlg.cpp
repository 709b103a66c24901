/*
 * Collects the six texts that name a call's target and keeps the two call buttons in step with
 * them. Each command after initialisation, apart from help, copies the fields to m_texts and tests
 * them with IsInputValid before it is acted on.
 */
#include "panel/CVideoCallDlg.h"

#include "platform/video/VPUserValidators.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/CContextHelp.h"

namespace {

constexpr DWORD kHelpContext = 625;
constexpr int kFieldIds[6] = {IDC_VC_COUNTRY, IDC_VC_AREA,  IDC_VC_NUMBER,
                              IDC_VC_SUFFIX,  IDC_VC_EMAIL, IDC_VC_NETWORK};

} // namespace

CVideoCallDlg::CVideoCallDlg(CWnd* pParent) : CDialog(IDD_VIDEO_CALL, pParent) {}

BOOL CVideoCallDlg::IsInputValid(const CVideoPanel::CallTexts& t)
{
    // A suffix alone already selects the telephone rule, though it is not itself checked; an
    // e-mail address entered beside it is then not looked at.
    if (!t[0].empty() || !t[1].empty() || !t[2].empty() || !t[3].empty())
        return IsValidCountryCode(t[0]) && IsValidPhoneNumber(t[2]) && IsValidAreaCode(t[1])
                   ? TRUE
                   : FALSE;
    if (!t[4].empty())
        return IsValidEmailAddress(t[4]);
    if (!t[5].empty())
        return t[5].find(' ') == std::string::npos ? TRUE : FALSE;
    return FALSE;
}

BOOL CVideoCallDlg::OnInitDialog()
{
    const BOOL bFocus = CDialog::OnInitDialog();
    m_bInitialized = true;
    return bFocus;
}

void CVideoCallDlg::DoDataExchange(CDataExchange* pDX)
{
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        DDX_Text(pDX, kFieldIds[i], m_texts[i]);
}

BOOL CVideoCallDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Filling the fields can itself send commands; reading them back at that point would overwrite
    // texts not yet shown.
    if (!m_bInitialized)
        return TRUE;
    const WORD id = LOWORD(wParam);
    if (id == ID_DIALOG_HELP) {
        CContextHelp::ShowContext(kHelpContext);
        return TRUE;
    }
    UpdateData(TRUE);
    const BOOL bValid = IsInputValid(m_texts);
    EnableDlgItem(IDOK, bValid);
    EnableDlgItem(IDC_VIDEO_CALL_VIDEO, bValid);
    if (id == IDC_VIDEO_CALL_VIDEO && HIWORD(wParam) == BN_CLICKED) {
        if (bValid)
            EndDialog(IDC_VIDEO_CALL_VIDEO);
        return TRUE;
    }
    // IDOK is refused here too, whatever the state of the button.
    if (id == IDOK && !bValid)
        return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}
