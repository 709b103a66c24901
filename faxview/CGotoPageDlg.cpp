/*
 * Holds the page number in m_nPage in both directions: the current position goes in, OnInitDialog
 * replaces it with the proposal, and OnOK stores the accepted number. It is therefore the user's
 * choice only when the dialog ended with IDOK. Both texts are formatted with the page count.
 */
#include "faxview/CGotoPageDlg.h"

#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/MessageBox.h"

#include <QLineEdit>

namespace {

constexpr DWORD kHelpIds[] = {IDC_FAX_GOTO_NUMBER, 363, 0, 0};

} // namespace

CGotoPageDlg::CGotoPageDlg(const CResourceModuleStack& resources, int nPage, int nPageCount)
    : CContextHelpDialog(IDD_FAX_GOTO_PAGE), m_nPage(nPage), m_nPageCount(nPageCount),
      m_resources(resources)
{
}

std::string CGotoPageDlg::Format(UINT id) const
{
    auto text = m_resources.Current().FormatString(id, {m_nPageCount});
    return text ? text.value() : std::string();
}

const DWORD* CGotoPageDlg::GetHelpIds() const
{
    return kHelpIds;
}

BOOL CGotoPageDlg::OnInitDialog()
{
    const BOOL result = CContextHelpDialog::OnInitDialog();
    // Position 3 of 5 proposes 4; position 5 of 5 wraps to 1.
    m_nPage = m_nPage + 1 > m_nPageCount ? 1 : m_nPage + 1;
    SetDlgItemInt(IDC_FAX_GOTO_NUMBER, static_cast<UINT>(m_nPage), TRUE);
    SetDlgItemText(IDC_FAX_GOTO_LABEL, Format(IDS_FAX_GOTO_TEXT));
    return result;
}

void CGotoPageDlg::OnOK()
{
    BOOL translated = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(IDC_FAX_GOTO_NUMBER, &translated, TRUE));
    // Input that is not a number becomes 0 and so fails the same range test.
    const int page = translated ? value : 0;
    if (page < 1 || page > m_nPageCount) {
        MessageBoxOwned(this, Format(IDS_FAX_GOTO_RANGE),
                        GetWidget() ? GetWidget()->windowTitle().toStdString() : std::string(),
                        MB_OK | MB_ICONEXCLAMATION);
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FAX_GOTO_NUMBER))) {
            edit->selectAll();
            GotoDlgCtrl(edit);
        }
        // Returning without EndDialog keeps the dialog open, with the entry selected for retyping.
        return;
    }
    m_nPage = page;
    EndDialog(IDOK);
}
