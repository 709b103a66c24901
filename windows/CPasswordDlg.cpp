/*
 * Drives a single password field through OnOK, whose path depends on the mode. Verify repeats
 * until an entry matches; Change runs on m_nStep, 0 for the first entry and 1 for its
 * confirmation. DoDataExchange attaches m_edit, and OnInitDialog and OnOK then reach the field
 * through GetEdit, which they test for null.
 */
#include "windows/CPasswordDlg.h"

#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/DialogIds.h"
#include "resources/module/ResourceIds.h"
#include "store/MailboxPassword.h"
#include "uisupport/MessageBox.h"

#include <QLineEdit>

namespace {

constexpr int kMaxPasswordChars = 64;

} // namespace

CPasswordDlg::CPasswordDlg(const CSettings& settings, CResourceModuleStack& resources,
                           CWnd* pParent, Mode mode)
    : CContextHelpDialog(IDD_PASSWORD, pParent), m_resources(resources), m_mode(mode),
      m_edit(settings, resources)
{
    m_strTitle = LoadText(IDS_APP_TITLE);
}

std::string CPasswordDlg::LoadText(UINT id) const
{
    return m_resources.Current().LoadString(id).value_or("");
}

const DWORD* CPasswordDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {
        IDC_PASSWORD_PROMPT, HIDC_PASSWORD, IDC_PASSWORD_EDIT, HIDC_PASSWORD, 0, 0};
    return kHelpIds;
}

BOOL CPasswordDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    GetWidget()->setWindowTitle(QString::fromStdString(m_strTitle));
    if (m_mode == Mode::Change)
        SetDlgItemText(IDC_PASSWORD_PROMPT, LoadText(IDS_PASSWORD_NEW));
    if (auto* pEdit = m_edit.GetEdit())
        pEdit->setMaxLength(kMaxPasswordChars);
    FocusEdit();
    // FALSE says the focus is already set; TRUE would let the dialog pick a control itself.
    return FALSE;
}

void CPasswordDlg::DoDataExchange(CDataExchange*)
{
    // The exchange can run repeatedly, but the control is attached once; later passes find GetEdit
    // set.
    if (!m_edit.GetEdit())
        m_edit.SubclassDlgItem(IDC_PASSWORD_EDIT, this);
}

void CPasswordDlg::OnOK()
{
    QLineEdit* pEdit = m_edit.GetEdit();
    if (!pEdit)
        return;
    std::string strEntered = pEdit->text().toStdString();
    // Cleared before any branch, so the field is already empty while a message box is up.
    pEdit->clear();

    if (m_mode == Mode::Verify) {
        const bool bMatches =
            m_matches ? m_matches(strEntered) : ComparePassword(m_strPassword, strEntered);
        if (bMatches) {
            EndDialog(IDOK);
            return;
        }
        if (m_nErrorId != 0)
            MessageBoxId(this, m_nErrorId, 0, MB_OK | MB_ICONEXCLAMATION);
        FocusEdit();
        return;
    }

    if (m_nStep == 0) {
        // Length is checked on the first entry alone, since the confirmation has to equal it.
        if (!IsPasswordLongEnough(strEntered)) {
            MessageBoxId(this, IDS_PASSWORD_TOO_SHORT, 0, MB_OK | MB_ICONEXCLAMATION);
            FocusEdit();
            return;
        }
        m_strFirst = std::move(strEntered);
        SetDlgItemText(IDC_PASSWORD_PROMPT, LoadText(IDS_PASSWORD_CONFIRM));
        m_nStep = 1;
        FocusEdit();
        return;
    }
    if (strEntered == m_strFirst) {
        m_strPassword = MakePasswordHash(strEntered);
        m_strFirst.clear();
        EndDialog(IDOK);
        return;
    }
    MessageBoxId(this, IDS_PASSWORDS_DIFFER, 0, MB_OK | MB_ICONEXCLAMATION);
    StartOver();
}

// Resets prompt, first entry and step together: a step left at 1 would compare the next entry with
// an empty string.
void CPasswordDlg::StartOver()
{
    SetDlgItemText(IDC_PASSWORD_PROMPT, LoadText(IDS_PASSWORD_NEW));
    m_strFirst.clear();
    m_nStep = 0;
    FocusEdit();
}

void CPasswordDlg::FocusEdit()
{
    if (QWidget* pEdit = GetDlgItem(IDC_PASSWORD_EDIT))
        GotoDlgCtrl(pEdit);
}
