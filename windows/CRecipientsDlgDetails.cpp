// The recipient dialog's details pane: the current recipient's name, which of the person's
// entries it uses, its number, send date and toll setting, and the message's cover page and note.
#include "app/CAppMailboxes.h"
#include "platform/kxhelp/CSettings.h"
#include "resources/module/WindowsIds.h"
#include "store/CIncoming.h"
#include "windows/AddressEntries.h"
#include "windows/AddressTreeItems.h"
#include "windows/CDateTimeDlg.h"
#include "windows/CNoteDlg.h"
#include "windows/CRecipientsDlg.h"
#include "windows/FileDialogs.h"
#include "windows/ResourceText.h"
#include "windows/TreeObjectWidgets.h"

#include <QComboBox>
#include <QLineEdit>

namespace L = AddrRecordLayout;

namespace {

// ShowLayout gives this limit to each number field it creates.
constexpr int kMaxNumberChars = 80;
constexpr int kFileDialogHelpContext = 10000;

// Holds the showing flag for the duration of a fill, as it was before.
class ShowingScope
{
public:
    // The earlier value is saved before the flag is raised and put back on every way out, so a
    // scope opened inside another leaves the flag TRUE for the outer one.
    explicit ShowingScope(BOOL& flag) : m_flag(flag), m_bWas(flag) { m_flag = TRUE; }
    ~ShowingScope() { m_flag = m_bWas; }
    ShowingScope(const ShowingScope&) = delete;
    ShowingScope& operator=(const ShowingScope&) = delete;

private:
    BOOL& m_flag;
    BOOL m_bWas;
};

} // namespace

CTreeCtrl* CRecipientsDlg::TreeById(int treeId)
{
    switch (treeId) {
    case IDC_RCP_SOURCE:
        return &m_source;
    case IDC_RCP_LIST_1:
        return &m_tree1;
    case IDC_RCP_LIST_2:
        return &m_tree2;
    default:
        return nullptr;
    }
}

// Tree and item are stored together before the redraw because CurrentAddress reads both: the item
// is looked up in the tree that the id names.
void CRecipientsDlg::SetCurrent(int treeId, HTREEITEM item)
{
    m_nCurrentTree = treeId;
    m_hCurrentItem = item;
    ShowDetails();
}

// Gives the address only for an item in one of the two recipient lists. With no item, or with the
// source tree current, the result is null, and the callers here take that as "no recipient". The
// id test also guarantees that TreeById does not return null in the last line.
CMsgAddress* CRecipientsDlg::CurrentAddress()
{
    if (!m_hCurrentItem || (m_nCurrentTree != IDC_RCP_LIST_1 && m_nCurrentTree != IDC_RCP_LIST_2))
        return nullptr;
    return TreeItemAddress(*TreeById(m_nCurrentTree), m_hCurrentItem);
}

void CRecipientsDlg::ShowLayout(CDialogTemplateReader* pLayout)
{
    // Keeping a layout that already stands spares its controls, so a redraw for the same kind of
    // recipient only fills them again.
    if (pLayout == m_pLayout)
        return;
    // The old layout's controls go before the new ones are made; on the first call there is no
    // layout to remove.
    if (m_pLayout)
        m_pLayout->DestroyItems(*this);
    m_pLayout = pLayout;
    m_pLayout->SetAnchorControl(IDC_RCP_ANCHOR);
    m_pLayout->CreateItems(*this);
    // The number field is created anew with its layout, so the limit has to be set after each
    // switch. A layout without that field gives null here and is left alone.
    if (auto* number = qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCP_NUMBER)))
        number->setMaxLength(kMaxNumberChars);
}

// Redraws the whole pane from the current recipient: first the entry list, which may change the
// address, then the layout for its type, then the fields. Handlers that change the recipient or
// the cover page end by calling this instead of updating single controls.
void CRecipientsDlg::ShowDetails()
{
    // Filling can lead back here, for example through FillEntries and OnEntryChosen. The inner
    // call ends at this test and the outer one finishes the redraw, so the recursion stays one
    // level deep.
    if (m_bShowing)
        return;
    ShowingScope showing(m_bShowing);
    CMsgAddress* address = CurrentAddress();
    // A group has a group name and no name of its own. It shares the general layout with "no
    // recipient": the group's name is shown, or an empty text, and there are no entries to choose
    // from.
    if (!address || (address->m_strName.empty() && !address->m_strGroup.empty())) {
        // Nothing of a previous recipient stays on show.
        ShowLayout(m_pGeneralLayout.get());
        SetDlgItemText(IDC_RCP_NAME, address ? address->m_strGroup : std::string());
        if (auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY)))
            entries->clear();
        EnableDlgItem(IDC_RCP_ENTRY, FALSE);
        return;
    }
    // This must come before the switch, because choosing an entry can alter the address, and the
    // layout is picked from its type afterwards.
    FillEntries(*address);
    switch (address->m_dwType) {
    case CMsgAddress::kTypeFax:
    case CMsgAddress::kTypeVoice:
        ShowLayout(m_pFaxLayout.get());
        ShowTelephoneDetails(*address);
        break;
    case CMsgAddress::kTypeMailboxEmail:
        ShowLayout(m_pEmailLayout.get());
        SetDlgItemText(IDC_RCP_EMAIL, address->m_strAddress);
        break;
    default:
        ShowLayout(m_pGeneralLayout.get());
        break;
    }
    SetDlgItemText(IDC_RCP_NAME, address->m_strName);
}

// Fills the entry list for the address. When the helper returns true, the entry selected in the
// list is applied to the recipient at once through OnEntryChosen; otherwise the address stays as
// it is. The list ends up enabled either way, undoing the disabling done for groups.
void CRecipientsDlg::FillEntries(const CMsgAddress& address)
{
    auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    if (!entries)
        return;
    if (addressentries::FillEntries(*entries, address,
                                    LoadResourceText(m_app.resources, IDS_ENTRY_TYPED))) {
        EnableDlgItem(IDC_RCP_ENTRY, TRUE);
        OnEntryChosen();
        return;
    }
    EnableDlgItem(IDC_RCP_ENTRY, TRUE);
}

// Fills the fax layout, which voice recipients use too. Cover page and note belong to the message,
// so they come from the dialog's members and look the same for each telephone recipient; date and
// number come from the address.
void CRecipientsDlg::ShowTelephoneDetails(const CMsgAddress& address)
{
    CheckDlgButton(IDC_RCP_COVER, m_bCoverPage ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {IDC_RCP_COVER_FILE, IDC_RCP_NOTE, IDC_RCP_COVER_BROWSE})
        EnableDlgItem(id, m_bCoverPage);
    SetDlgItemText(IDC_RCP_COVER_FILE, m_strCoverPageFile);
    // Moving the cursor to the end without selecting brings the tail of a long path into view,
    // where the file name is.
    if (auto* file = qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCP_COVER_FILE)))
        file->end(false);
    // A recipient without a send date of its own goes as soon as the message does.
    const CTime sendTime = address.GetSendTime();
    // The current time is only displayed here and not stored, so the recipient still has no send
    // date of its own afterwards.
    SetDlgItemText(IDC_RCP_SEND_DATE, sendTime.GetTime() > 0
                                          ? FormatMessageTime(sendTime, 3)
                                          : FormatMessageTime(CTime::GetCurrentTime(), 3));
    SetDlgItemText(IDC_RCP_NUMBER, address.m_strAddress);
    m_tollBox.Update(address.m_strAddress);
}

// Applies the selected entry to the current recipient. Without a recipient, a list or a selection,
// or when ChooseEntry returns false, nothing changes. Called from FillEntries during a redraw, its
// closing ShowDetails returns at once; called outside a redraw, it refreshes the pane.
void CRecipientsDlg::OnEntryChosen()
{
    CMsgAddress* address = CurrentAddress();
    const auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    if (!address || !entries || entries->currentIndex() < 0 ||
        !addressentries::ChooseEntry(m_app.mailboxes.GetStoreContext(), *address,
                                     entries->currentData().toInt()))
        return;
    // The tree item's picture depends on the address, so it is renewed after the entry has changed
    // it.
    m_hCurrentItem->setIcon(0, SharedImage(m_app.images, 0, address->GetImageIndex()));
    ShowDetails();
}

// Copies the typed number into the address, marks the address as typed by hand and brings the toll
// box up to date. It avoids ShowDetails, which would write the number field again while the user
// is typing in it.
void CRecipientsDlg::OnNumberTyped()
{
    CMsgAddress* address = CurrentAddress();
    if (!address)
        return;
    address->m_dwKind |= addressentries::kTypedByHand;
    address->m_strAddress = GetDlgItemText(IDC_RCP_NUMBER);
    m_tollBox.Update(address->m_strAddress);
    auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    // Once the typed entry is selected, further keystrokes have nothing to change in the list.
    if (!entries || entries->currentData().toInt() == addressentries::kTypedEntry)
        return;
    // With the flag raised, a ShowDetails set off by the new selection returns at once and the
    // number field is left alone.
    ShowingScope showing(m_bShowing);
    addressentries::SelectTypedEntry(*entries, LoadResourceText(m_app.resources, IDS_ENTRY_TYPED));
}

void CRecipientsDlg::OnTollClicked()
{
    if (const CMsgAddress* address = CurrentAddress())
        m_tollBox.OnClicked(address->m_strAddress);
    ShowDetails();
}

void CRecipientsDlg::OnChangeSendDate()
{
    CMsgAddress* address = CurrentAddress();
    if (!address)
        return;
    CDateTimeDlg dlg(this);
    // The dialog opens on the recipient's own date or, when that is zero or less, on the present
    // moment. Only OK stores a date, so cancelling does not give the recipient one.
    dlg.m_time =
        address->GetSendTime().GetTime() > 0 ? address->GetSendTime() : CTime::GetCurrentTime();
    dlg.m_nMode = 1;
    if (dlg.DoModal() != IDOK)
        return;
    address->SetSendTime(dlg.m_time);
    ShowDetails();
}

void CRecipientsDlg::OnCoverPageClicked()
{
    m_bCoverPage = IsDlgButtonChecked(IDC_RCP_COVER) == BST_CHECKED;
    // The redraw enables or disables the cover file, note and browse controls to match the new
    // setting.
    ShowDetails();
}

void CRecipientsDlg::OnBrowseCoverPage()
{
    const std::string strDir = m_app.settings.GetDefaultCoverPageDir();
    // The file dialog works on a copy, so cancelling or an empty result keeps the cover page
    // chosen before.
    std::string path = m_strCoverPageFile;
    if (BrowseCoverPage(m_app.settings, m_app.resources, GetWidget(), strDir,
                        IDS_COVER_PAGE_DESCRIPTION, IDS_COVER_PAGE_TITLE, kFileDialogHelpContext,
                        path) &&
        !path.empty())
        m_strCoverPageFile = path;
    ShowDetails();
}

void CRecipientsDlg::OnNote()
{
    CNoteDlg dlg(this);
    // The note is edited in the dialog's own member and copied back only on OK.
    dlg.m_strNote = m_strNote;
    if (dlg.DoModal() == IDOK)
        m_strNote = dlg.m_strNote;
}
