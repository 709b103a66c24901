/*
 * Exchanges seven edits with m_fields and lets the validity of those fields decide whether OK is
 * enabled. A change in any edit reads all of them through DoDataExchange, and UpdateOKButton then
 * tests the result with AreFieldsValid. Nothing is read back before OnInitDialog has finished.
 */
#include "panel/CVPUserDetailDlg.h"

#include "platform/video/VPUserValidators.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/CContextHelp.h"

#include <array>

namespace {

constexpr DWORD kHelpContext = 622;
// Must keep the order of CVPUserDetail::Field, because DoDataExchange uses one index for both the
// control and the field; a swap would compile and mix up the values.
constexpr std::array<int, CVPUserDetail::kFieldCount> kFieldIds = {
    IDC_VP_FIRST_NAME, IDC_VP_LAST_NAME, IDC_VP_COUNTRY, IDC_VP_AREA,
    IDC_VP_NUMBER,     IDC_VP_SUFFIX,    IDC_VP_EMAIL};

} // namespace

CVPUserDetailDlg::CVPUserDetailDlg(CWnd* pParent, WORD templateId) : CDialog(templateId, pParent) {}

BOOL CVPUserDetailDlg::AreFieldsValid(const CVPUserDetail::Fields& f)
{
    return IsValidUserName(f[CVPUserDetail::FirstName]) &&
                   IsValidUserName(f[CVPUserDetail::LastName]) &&
                   IsValidCountryCode(f[CVPUserDetail::CountryCode]) &&
                   IsValidAreaCode(f[CVPUserDetail::AreaCode]) &&
                   IsValidPhoneNumber(f[CVPUserDetail::PhoneNumber]) &&
                   IsValidEmailAddress(f[CVPUserDetail::EmailAddress])
               ? TRUE
               : FALSE;
}

BOOL CVPUserDetailDlg::OnInitDialog()
{
    const BOOL bFocus = CDialog::OnInitDialog();
    UpdateOKButton();
    // Set last because filling the edits can itself report EN_CHANGE. Reading back at that point
    // would overwrite fields not yet shown with the text of edits still empty.
    m_bInitialized = true;
    return bFocus;
}

void CVPUserDetailDlg::DoDataExchange(CDataExchange* pDX)
{
    for (std::size_t i = 0; i < kFieldIds.size(); ++i)
        DDX_Text(pDX, kFieldIds[i], m_fields[i]);
}

void CVPUserDetailDlg::UpdateOKButton()
{
    EnableDlgItem(IDOK, AreFieldsValid(m_fields));
}

BOOL CVPUserDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_DIALOG_HELP) {
        CContextHelp::ShowContext(kHelpContext);
        return TRUE;
    }
    // Every edit reports its changes: the fields are read and OK follows them.
    if (m_bInitialized && HIWORD(wParam) == EN_CHANGE) {
        UpdateData(TRUE);
        UpdateOKButton();
    }
    // A change is passed on to the base class as well; only the help command ends here.
    return CDialog::OnCommand(wParam, lParam);
}
