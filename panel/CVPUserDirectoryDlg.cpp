/*
 * Lets the user pick a stored video user, edit the fields and save them. A pick flows from the
 * combo to m_nSelected, through SelectUser to m_fields and on to the edits; typing flows from the
 * edits back to m_fields. While the code itself changes the controls, m_bSelectionChanging is set
 * so that their notifications are not taken for the user's. OnOK uses the name to choose between
 * updating and appending, then makes that user current.
 */
#include "panel/CVPUserDirectoryDlg.h"

#include "panel/CVPUsers.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/CContextHelp.h"

#include <QComboBox>

namespace {

constexpr DWORD kHelpContext = 624;

} // namespace

CVPUserDirectoryDlg::CVPUserDirectoryDlg(CWnd* pParent, CVPUsers& users)
    : CVPUserDetailDlg(pParent, IDD_VIDEO_USER_DIRECTORY), m_users(users)
{
}

BOOL CVPUserDirectoryDlg::OnInitDialog()
{
    m_nSelected = m_users.GetCurrentIndex();
    // Comes before CDialog::OnInitDialog because it loads m_fields with the selected user, and the
    // base class then shows them in the edits.
    FillUsers();
    // Passes over CVPUserDetailDlg's own version, whose two further steps, the OK button and the
    // flag, are repeated here.
    const BOOL bFocus = CDialog::OnInitDialog();
    UpdateOKButton();
    m_bInitialized = true;
    return bFocus;
}

void CVPUserDirectoryDlg::DoDataExchange(CDataExchange* pDX)
{
    CVPUserDetailDlg::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_VP_RECEIVE_CALLS, m_bReceiveCalls);
}

void CVPUserDirectoryDlg::FillUsers()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_VP_USER_COMBO));
    if (!combo)
        return;
    m_bSelectionChanging = true;
    combo->clear();
    // Ends at the first index without a user. The index travels as item data, so a pick does not
    // depend on the item's position, and a user whose name cannot be formatted still gets an item,
    // with empty text.
    for (int i = 0; const CVPUserDetail* user = m_users.GetUser(i); ++i) {
        const auto name = CVPUsers::FormatUserName(user->Get(CVPUserDetail::FirstName),
                                                   user->Get(CVPUserDetail::LastName));
        combo->addItem(QString::fromStdString(name.value_or(std::string())), i);
    }
    m_bSelectionChanging = false;
    SelectUser();
}

void CVPUserDirectoryDlg::SelectUser()
{
    const CVPUserDetail* user = m_users.GetUser(m_nSelected);
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_VP_USER_COMBO));
    if (!user || !combo)
        return;
    m_fields = user->GetFields();
    const int item = combo->findData(m_nSelected);
    // Restored rather than cleared, because OnCommand calls this with the flag already set and
    // needs it to stay set while the edits are refilled.
    const bool bWasChanging = m_bSelectionChanging;
    m_bSelectionChanging = true;
    combo->setCurrentIndex(item >= 0 ? item : 0);
    m_bSelectionChanging = bWasChanging;
}

BOOL CVPUserDirectoryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == ID_DIALOG_HELP) {
        CContextHelp::ShowContext(kHelpContext);
        return TRUE;
    }
    if (!m_bInitialized)
        return CDialog::OnCommand(wParam, lParam);
    if (id == IDC_VP_USER_COMBO) {
        if (code == CBN_SELCHANGE && !m_bSelectionChanging) {
            m_bSelectionChanging = true;
            if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_VP_USER_COMBO)))
                m_nSelected = combo->currentData().toInt();
            SelectUser();
            // Each edit filled here can report EN_CHANGE. The flag keeps those from reading the
            // dialog back midway, which would replace the new user's remaining fields with the
            // previous user's text.
            UpdateData(FALSE);
            UpdateOKButton();
            m_bSelectionChanging = false;
        }
        return TRUE;
    }
    if (code == EN_CHANGE && !m_bSelectionChanging) {
        UpdateData(TRUE);
        UpdateOKButton();
        if (id == IDC_VP_FIRST_NAME || id == IDC_VP_LAST_NAME)
            m_strDisplayName = CVPUsers::FormatUserName(m_fields[CVPUserDetail::FirstName],
                                                        m_fields[CVPUserDetail::LastName])
                                   .value_or(std::string());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CVPUserDirectoryDlg::OnOK()
{
    // A failed transfer leaves the dialog open and the user list untouched.
    if (!UpdateData(TRUE))
        return;
    m_strDisplayName = CVPUsers::FormatUserName(m_fields[CVPUserDetail::FirstName],
                                                m_fields[CVPUserDetail::LastName])
                           .value_or(std::string());
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_VP_USER_COMBO));
    // MatchFixedString ignores case, so a name retyped with other capitals still finds its entry.
    const int found =
        combo ? combo->findText(QString::fromStdString(m_strDisplayName), Qt::MatchFixedString)
              : -1;
    // The selected user is updated only if the name still leads to its own entry. With Ann Lee
    // selected, a new phone number updates her; changing the name to one not in the list adds a
    // user and leaves her entry as it was.
    if (combo && found >= 0 && found == combo->currentIndex()) {
        m_users.UpdateUser(m_nSelected, m_fields);
    } else {
        const int added = m_users.AppendUser(m_fields);
        // A negative index leaves m_nSelected alone, so the user picked before is the one made
        // current.
        if (added >= 0)
            m_nSelected = added;
    }
    m_users.SetCurrentIndex(m_nSelected);
    EndDialog(IDOK);
}
