/*
 * Shows the address book in a tree and turns the user's commands into operations on the book.
 * OnCommand routes button clicks and changes of the search text to the handlers, and those that
 * act on a person take it from the tree's current selection. Changes are made in the book, not in
 * the tree, which OnInitDialog registers with it. A new selection comes back through the notify
 * handler to UpdateButtons. OnDial ends the dialog with the chosen record, which GetAddressBook
 * copies out.
 */
#include "windows/CPhoneBookDlg.h"

#include "platform/addrbook/CAddressBook.h"
#include "platform/win/WinMessages.h"
#include "resources/module/WindowsIds.h"
#include "uisupport/MessageBox.h"
#include "windows/CPersonDlg.h"
#include "windows/ResourceText.h"

#include <QTreeWidget>

namespace L = AddrRecordLayout;

namespace {

CAddressBook& book()
{
    return CAddressBook::Process();
}

} // namespace

CPhoneBookDlg::CPhoneBookDlg(const CAppImageLists& images, const CResourceModuleStack& resources,
                             DWORD dwInitialPerson, CWnd* pParent)
    : CContextHelpDialog(IDD_PHONE_BOOK, pParent), m_resources(resources),
      m_dwInitialPerson(dwInitialPerson), m_tree(images)
{
    // Until OnDial succeeds, GetRecord gives a record that names nobody.
    m_record.SetDword(L::kEntryId, L::kNoPerson);
}

const DWORD* CPhoneBookDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {0, 0};
    return kHelpIds;
}

BOOL CPhoneBookDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    m_tree.Attach(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_PB_LIST)), IDC_PB_LIST);
    // The handler is in place before the tree is filled and an item selected, so it also sees the
    // notifications those steps raise.
    m_tree.SetNotifyHandler([this](NMTREEVIEW& nm) -> LRESULT {
        if (nm.code == TVN_SELCHANGED)
            UpdateButtons();
        else if (nm.code == NM_DBLCLK) {
            OnDial();
            // A nonzero answer to NM_DBLCLK suppresses the tree's default action for the double
            // click.
            return 1;
        }
        return 0;
    });
    m_tree.Register(book(), GetSafeHwnd());
    m_tree.InsertEntries(CAddressBook::SortPreference::LastName);
    // The lookup needs the entries inserted above. An id of 0, or one the tree does not hold,
    // falls back to the first root item.
    if (HTREEITEM initial = m_dwInitialPerson ? m_tree.FindEntry(m_dwInitialPerson) : nullptr)
        m_tree.SelectItem(initial);
    else
        m_tree.SelectItem(m_tree.GetRootItem());
    UpdateButtons();
    return TRUE;
}

DWORD CPhoneBookDlg::SelectedPerson() const
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return L::kNoPerson;
    const DWORD dwPerson = book().GetKXPersonID(CAddressBookTreeCtrl::GetItemValue(m_tree, item));
    // Folds the new-person id into kNoPerson, so callers have one value to test.
    return dwPerson == L::kNewPerson ? L::kNoPerson : dwPerson;
}

// Sets the buttons from the selection. Delete goes by the item's place in the tree, the other
// three by whether the item stands for a person.
void CPhoneBookDlg::UpdateButtons()
{
    const DWORD dwPerson = SelectedPerson();
    const BOOL bPerson = dwPerson != L::kNoPerson;
    // A member under a group is the person, but it is deleted from the book only at the root.
    const BOOL bRoot = m_tree.GetSelectedItem() && !m_tree.GetParentItem(m_tree.GetSelectedItem());
    EnableDlgItem(IDC_PB_EDIT, bPerson);
    EnableDlgItem(IDC_PB_DIAL, bPerson);
    EnableDlgItem(IDC_PB_DELETE, bRoot);
    EnableDlgItem(IDC_PB_SPEED_DIAL, bPerson);
    // While this is set, OnSpeedDial ignores clicks, so putting the check box in step with the
    // book cannot write back to the book.
    m_bUpdating = true;
    const auto entry = bPerson ? book().GetEntry(dwPerson) : std::nullopt;
    CheckDlgButton(IDC_PB_SPEED_DIAL, entry && entry->bSpeedDial ? BST_CHECKED : BST_UNCHECKED);
    m_bUpdating = false;
}

void CPhoneBookDlg::OnFind()
{
    // The first root entry whose name starts with the text, case ignored.
    const QString text = QString::fromStdString(GetDlgItemText(IDC_PB_FIND)).trimmed();
    if (text.isEmpty())
        return;
    // Walks the root items only, in tree order, and stops at the first match. The sort field is
    // tried as well as the shown name, so "sm" finds John Smith if his sort field starts with
    // Smith. Without a match the selection stays.
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        const QString name = QString::fromStdString(m_tree.GetItemText(item));
        const QString key = QString::fromStdString(
            book().GetSortField(CAddressBookTreeCtrl::GetItemValue(m_tree, item)));
        if (name.startsWith(text, Qt::CaseInsensitive) ||
            key.startsWith(text, Qt::CaseInsensitive)) {
            m_tree.SelectItem(item);
            m_tree.EnsureVisible(item);
            return;
        }
    }
}

void CPhoneBookDlg::OnNew()
{
    ADDR_RECORD blank;
    blank.SetDword(L::kEntryId, L::kNewPerson);
    CPersonDlg dlg(m_resources, blank, this);
    if (dlg.DoModal() != IDOK)
        return;
    ADDR_RECORD record = dlg.GetRecord();
    // Nothing is inserted into the tree here; it follows the book through its registration.
    if (!book().AddToPhoneBook(GetSafeHwnd(), record).ok())
        ReportFailure();
}

void CPhoneBookDlg::OnEdit()
{
    ADDR_RECORD record;
    // The id is the key GetPerson reads by, so it has to be set first. Reading the person again
    // makes the edit start from what the book holds now.
    record.SetDword(L::kEntryId, SelectedPerson());
    if (record.GetDword(L::kEntryId) == L::kNoPerson || !book().GetPerson(record).ok())
        return;
    CPersonDlg dlg(m_resources, record, this);
    if (dlg.DoModal() == IDOK && !book().UpdatePerson(dlg.GetRecord()).ok())
        ReportFailure();
}

void CPhoneBookDlg::OnDelete()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    // Applies the same root rule as UpdateButtons, so a call from elsewhere cannot delete a member
    // through its group.
    if (!item || m_tree.GetParentItem(item))
        return;
    const QString question =
        QString::fromStdString(LoadResourceText(m_resources, IDS_PB_DELETE_PERSON))
            .replace("%s", QString::fromStdString(m_tree.GetItemText(item)));
    if (MessageBoxText(this, question.toStdString(), 0, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!book().DeleteEntry(CAddressBookTreeCtrl::GetItemValue(m_tree, item)).ok())
        ReportFailure();
}

void CPhoneBookDlg::OnSpeedDial()
{
    const DWORD dwPerson = SelectedPerson();
    if (m_bUpdating || dwPerson == L::kNoPerson)
        return;
    if (!book().SetSpeedDial(dwPerson, IsDlgButtonChecked(IDC_PB_SPEED_DIAL) == BST_CHECKED).ok())
        ReportFailure();
    // Reads the mark from the book again, so after a failed write the check box returns to the
    // stored state.
    UpdateButtons();
}

// Serves both the button and the double click. On an item without a person it does nothing and the
// dialog stays open. m_record is filled before EndDialog, because the caller reads it once DoModal
// returns.
void CPhoneBookDlg::OnDial()
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, SelectedPerson());
    if (record.GetDword(L::kEntryId) == L::kNoPerson || !book().GetPerson(record).ok())
        return;
    m_record = record;
    EndDialog(kPicked);
}

void CPhoneBookDlg::ReportFailure()
{
    MessageBoxId(this, IDS_PB_SAVE_FAILED, 0, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CPhoneBookDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE && id == IDC_PB_FIND) {
        OnFind();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_PB_NEW:
            OnNew();
            return TRUE;
        case IDC_PB_EDIT:
            OnEdit();
            return TRUE;
        case IDC_PB_DELETE:
            OnDelete();
            return TRUE;
        case IDC_PB_SPEED_DIAL:
            OnSpeedDial();
            return TRUE;
        case IDC_PB_DIAL:
            OnDial();
            return TRUE;
        // Other buttons, such as OK and Cancel, arrive with the same code and go on to the base
        // class.
        default:
            break;
        }
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CPhoneBookDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unregisters before the base class handles the destruction, so the book does not keep a tree
    // whose window is going away.
    if (message == WM_DESTROY)
        m_tree.UnRegister();
    return CContextHelpDialog::WindowProc(message, wParam, lParam);
}

int GetAddressBook(const CAppImageLists& images, const CResourceModuleStack& resources,
                   CWnd* pOwner, ADDR_RECORD& record, DWORD dwInitialPerson)
{
    CPhoneBookDlg dlg(images, resources, dwInitialPerson, pOwner);
    const int result = static_cast<int>(dlg.DoModal());
    // The caller's record is overwritten only after a pick; with any other result it stays as it
    // was.
    if (result == CPhoneBookDlg::kPicked)
        record = dlg.GetRecord();
    return result;
}
