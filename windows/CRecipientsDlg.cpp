/*
 * Runs the dialog in which a message gets its sender and its two lists of recipients. OnInitDialog
 * attaches the three trees and fills them and the combo boxes; after that OnCommand and
 * OnTreeNotify turn control events into calls of the other methods. An addition goes from the
 * selected source item through SourceAddress into a new CMsgAddress, which is handed to a
 * recipient tree, and SetCurrent then makes its item the current one. m_bShowing mutes the
 * handlers while the code itself fills controls, and m_hCurrentItem must be cleared before the
 * item it names is deleted. OnOK checks both recipient trees before it writes anything back to the
 * public members.
 */
#include "windows/CRecipientsDlg.h"

#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "platform/win/WinMessages.h"
#include "resources/module/SetupIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CStoreContext.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/MessageBox.h"
#include "windows/AddressEntries.h"
#include "windows/AddressTreeItems.h"
#include "windows/CAddToPhoneBookDlg.h"
#include "windows/ResourceText.h"
#include "windows/TreeObjectWidgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace L = AddrRecordLayout;

namespace {

// The picture of a local mailbox in the application's image list of kind 0.
constexpr int kMailboxImage = 25;
// Longest text taken over from a source item, in bytes of the std::string; a longer one is cut to
// its first 129.
constexpr std::size_t kSourceTextMax = 129;

// One row of the source-kind combo box. The kind travels as the row's item data, so OnCommand
// reads it back from there and does not depend on the row's position.
struct SourceKind
{
    UINT nTextId;
    WORD wKind;
};
// The last one is where the dialog starts.
constexpr SourceKind kSourceKinds[] = {
    {IDS_SOURCE_FAX, 4},
    {IDS_SOURCE_BOOK, 1},
    {IDS_SOURCE_EMAIL, 5},
    {IDS_SOURCE_BOOK_AND_MAILBOXES, CRecipientsDlg::kSourceBookAndMailboxes},
    {IDS_SOURCE_ALL, CRecipientsDlg::kSourceAll},
};

// Climbs from an item to its ancestor at the root; a root item gives itself and null gives null.
// RemoveSelected uses it so that a selected group member stands for its whole group.
HTREEITEM topLevel(const CTreeCtrl& tree, HTREEITEM item)
{
    while (item && tree.GetParentItem(item))
        item = tree.GetParentItem(item);
    return item;
}

} // namespace

CRecipientsDlg::CRecipientsDlg(const CWindowsApp& app, CWnd* pParent)
    : CContextHelpDialog(IDD_RECIPIENTS, pParent), m_source(app.images), m_app(app),
      m_tollBox(*this, app.line, IDC_RCP_TOLL, IDC_RCP_DIALED),
      m_pEmailLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_RCP_LAYOUT_EMAIL))),
      m_pFaxLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_RCP_LAYOUT_FAX))),
      m_pGeneralLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_RCP_LAYOUT_GENERAL)))
{
}

// Covers a dialog that goes without having handled WM_DESTROY. EmptyTrees passes over trees that
// have no widget, so an object whose dialog was never run can be destroyed too.
CRecipientsDlg::~CRecipientsDlg()
{
    EmptyTrees();
}

const DWORD* CRecipientsDlg::GetHelpIds() const
{
    // Pairs of control id and help id, closed by a pair of zeros; a new control needs both values,
    // placed before that end. The two Add buttons share one help id, as do the two Remove buttons.
    // The table is static because the caller gets a pointer to it.
    static const DWORD kHelpIds[] = {IDC_RCP_SOURCE_KIND,
                                     HIDC_RCP_SOURCE_KIND,
                                     IDC_RCP_SOURCE,
                                     HIDC_RCP_SOURCE,
                                     IDC_RCP_SENDER,
                                     HIDC_RCP_SENDER,
                                     IDC_RCP_ADD_1,
                                     HIDC_RCP_ADD,
                                     IDC_RCP_REMOVE_1,
                                     HIDC_RCP_REMOVE,
                                     IDC_RCP_LIST_1,
                                     HIDC_RCP_LIST_1,
                                     IDC_RCP_ADD_2,
                                     HIDC_RCP_ADD,
                                     IDC_RCP_REMOVE_2,
                                     HIDC_RCP_REMOVE,
                                     IDC_RCP_LIST_2,
                                     HIDC_RCP_LIST_2,
                                     IDC_RCP_NEW_ENTRY,
                                     HIDC_RCP_NEW_ENTRY,
                                     IDC_RCP_ADDRESS_BOOK,
                                     HIDC_RCP_ADDRESS_BOOK,
                                     IDC_RCP_NAME,
                                     HIDC_RCP_NAME,
                                     IDC_RCP_ENTRY,
                                     HIDC_RCP_ENTRY,
                                     IDC_RCP_SEND_DATE,
                                     HIDC_RCP_SEND_DATE,
                                     IDC_RCP_CHANGE_DATE,
                                     HIDC_RCP_CHANGE_DATE,
                                     IDC_RCP_NUMBER,
                                     HIDC_RCP_NUMBER,
                                     IDC_RCP_DIALED,
                                     HIDC_RCP_DIALED,
                                     IDC_RCP_TOLL,
                                     HIDC_RCP_TOLL,
                                     IDC_RCP_COVER,
                                     HIDC_RCP_COVER,
                                     IDC_RCP_COVER_FILE,
                                     HIDC_RCP_COVER_FILE,
                                     IDC_RCP_NOTE,
                                     HIDC_RCP_NOTE,
                                     IDC_RCP_COVER_BROWSE,
                                     HIDC_RCP_COVER_BROWSE,
                                     0,
                                     0};
    return kHelpIds;
}

BOOL CRecipientsDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    // Filling the combo boxes changes their selection, which would otherwise reach OnCommand as if
    // the user had chosen something and refill a source tree that is not ready yet.
    m_bShowing = TRUE;
    if (!m_strDocument.empty()) {
        // Exactly one page takes the text for a single page; any other count, 0 included, takes
        // the general one. With 3 pages, "%s" becomes the document name and "%d" becomes "3".
        const UINT title =
            m_dwDocumentPages == 1 ? IDS_RECIPIENTS_OF_PRINTED_PAGE : IDS_RECIPIENTS_OF_PRINTED;
        GetWidget()->setWindowTitle(QString::fromStdString(LoadResourceText(m_app.resources, title))
                                        .replace("%s", QString::fromStdString(m_strDocument))
                                        .replace("%d", QString::number(m_dwDocumentPages)));
    }
    // The control id given to Attach matters later: OnTreeNotify serves all three trees and tells
    // them apart by that id. The trees must be attached before Register and the fill calls below
    // use them.
    const struct
    {
        CTreeCtrl& tree;
        int nId;
    } trees[] = {{m_source, IDC_RCP_SOURCE}, {m_tree1, IDC_RCP_LIST_1}, {m_tree2, IDC_RCP_LIST_2}};
    for (const auto& [tree, nId] : trees) {
        tree.Attach(qobject_cast<QTreeWidget*>(GetDlgItem(nId)), static_cast<UINT>(nId));
        if (QTreeWidget* widget = tree.GetWidget())
            widget->setIndentation(16);
        tree.SetNotifyHandler([this](NMTREEVIEW& nm) { return OnTreeNotify(nm); });
    }
    // Ties the source tree to the process-wide address book; UnRegister in the WM_DESTROY handling
    // is the counterpart.
    m_source.Register(CAddressBook::Process(), GetSafeHwnd());

    if (auto* kinds = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_SOURCE_KIND))) {
        for (const SourceKind& kind : kSourceKinds)
            kinds->addItem(QString::fromStdString(LoadResourceText(m_app.resources, kind.nTextId)),
                           int(kind.wKind));
        // Selects the last row of kSourceKinds. Its change notification is muted, so m_wSourceKind
        // is set by hand below, and the last row has to stay the kSourceAll one for the two to
        // agree.
        kinds->setCurrentIndex(kinds->count() - 1);
    }
    m_wSourceKind = kSourceAll;

    if (auto* senders = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_SENDER))) {
        if (const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex())
            for (const auto& entry : index->GetEntries())
                senders->addItem(QString::fromStdString(entry->m_strName),
                                 static_cast<qulonglong>(entry->m_dwMailboxId));
        // Gives the row of a mailbox id, or -1. Negative ids mean "none" and are turned away
        // before the cast, which would make a very large unsigned number of -1.
        const auto find = [senders](LONG id) {
            return id < 0 ? -1 : senders->findData(static_cast<qulonglong>(id));
        };
        // A fixed sender locks the list only if its mailbox is found. Otherwise the preferred one
        // is tried, then the first row, and the list stays open to change. For example, with
        // m_lSender at -1 and m_lPreferredSender at 7, the row whose data is 7 is selected, or row
        // 0 if there is none.
        if (const int fixed = find(m_lSender); fixed >= 0) {
            senders->setCurrentIndex(fixed);
            senders->setEnabled(false);
        } else {
            const int preferred = find(m_lPreferredSender);
            senders->setCurrentIndex(preferred >= 0 ? preferred : 0);
        }
    }
    m_bShowing = FALSE;

    FillSourceTree();
    FillTreeWithAddresses(m_app.images, m_list1, m_tree1, TRUE);
    FillTreeWithAddresses(m_app.images, m_list2, m_tree2, TRUE);
    UpdateButtons();
    // Comes after FillSourceTree, which already makes its first item current, so the dialog opens
    // with the general layout.
    ShowLayout(m_pGeneralLayout.get());
    return TRUE;
}

// --- The source tree ---------------------------------------------------------------------------

void CRecipientsDlg::FillSourceTree()
{
    // Rebuilds the source tree for m_wSourceKind. Deleting and inserting can move the selection,
    // so the notifications are muted until the tree is complete.
    m_bShowing = TRUE;
    // The mailbox items are root items that were put in below and not by InsertEntries, so they
    // are removed here one by one. They are collected first because a deleted item can no longer
    // be asked for its next sibling.
    std::vector<HTREEITEM> mailboxes;
    for (HTREEITEM item = m_source.GetRootItem(); item; item = m_source.GetNextSiblingItem(item))
        if (CAddressBookTreeCtrl::IsMailboxItem(CAddressBookTreeCtrl::GetItemValue(m_source, item)))
            mailboxes.push_back(item);
    for (HTREEITEM item : mailboxes)
        m_source.DeleteItem(item);
    m_source.DeleteEntries();
    m_source.InsertEntries(CAddressBookTreeCtrl::ReadSortPreference(m_app.settings));
    // There is no other address book on this system: kind 0 adds only the mailboxes.
    if (m_wSourceKind == kSourceAll || m_wSourceKind == kSourceBookAndMailboxes) {
        // A mailbox item carries its id combined with the kMailboxItem flag. The flag is what
        // IsMailboxItem tests and what SourceAddress strips again, so ids must not use that bit.
        // Without an index no mailboxes are added.
        if (const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex())
            for (const auto& entry : index->GetEntries())
                m_source.InsertItem(entry->m_strName, SharedImage(m_app.images, 0, kMailboxImage),
                                    CAddressBookTreeCtrl::ItemData(
                                        CAddressBookTreeCtrl::kMailboxItem | entry->m_dwMailboxId),
                                    TVI_ROOT, TreeInsert::Sort);
    }
    m_bShowing = FALSE;
    // Muting has ended by now, so selecting the first item can notify as usual. SetCurrent is
    // still called directly, so the current item does not depend on a notification arriving.
    if (HTREEITEM first = m_source.GetRootItem()) {
        m_source.SelectItem(first);
        SetCurrent(IDC_RCP_SOURCE, first);
    }
    UpdateButtons();
}

// Decides whether an item may go into a recipient list: a mailbox may, no item may not, and for
// the rest the source tree decides. UpdateButtons and AddSelectedSource both ask here, so a double
// click obeys the same rule as the Add buttons.
bool CRecipientsDlg::IsAddable(HTREEITEM item) const
{
    if (!item)
        return false;
    return CAddressBookTreeCtrl::IsMailboxItem(
               CAddressBookTreeCtrl::GetItemValue(m_source, item)) ||
           m_source.IsAddressable(item);
}

// Brings the Add and Remove buttons in line with the selections of the three trees. Code that
// changes a tree's content or selection should end with this call, as the methods here do.
void CRecipientsDlg::UpdateButtons()
{
    const BOOL bAddable = IsAddable(m_source.GetSelectedItem());
    EnableDlgItem(IDC_RCP_ADD_1, bAddable);
    EnableDlgItem(IDC_RCP_ADD_2, bAddable);
    EnableDlgItem(IDC_RCP_REMOVE_1, m_tree1.GetSelectedItem() != nullptr);
    EnableDlgItem(IDC_RCP_REMOVE_2, m_tree2.GetSelectedItem() != nullptr);
}

// Makes a new address from a source item, for the caller to own. The group is the name of the
// group it is added with, or empty for a single recipient. The result is null when the person's
// record cannot be read, so callers must test it.
std::unique_ptr<CMsgAddress> CRecipientsDlg::SourceAddress(HTREEITEM item,
                                                           const std::string& group) const
{
    const DWORD dwValue = CAddressBookTreeCtrl::GetItemValue(m_source, item);
    auto address = std::make_unique<CMsgAddress>();
    if (CAddressBookTreeCtrl::IsMailboxItem(dwValue)) {
        // Undoes the combination made in FillSourceTree: clearing the flag bit leaves the plain
        // mailbox id.
        const DWORD dwMailbox = dwValue & ~CAddressBookTreeCtrl::kMailboxItem;
        // A mailbox has no person record, hence the null. The call comes first so that the name,
        // address, kind and type set below are the ones that last.
        address->SetPersonRecord(m_app.mailboxes.GetStoreContext(), nullptr);
        if (const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex())
            address->m_strName = index->GetMailboxName(dwMailbox);
        address->m_strAddress = FormatMailboxAddress(m_app.mailboxes.GetStoreContext(), dwMailbox);
        address->m_dwKind = 0;
        address->m_dwType = CMsgAddress::kTypeMailbox;
    } else {
        // Only the entry id is filled in for the lookup; GetPerson completes the same record,
        // which then feeds the address.
        ADDR_RECORD record;
        record.SetDword(L::kEntryId, dwValue);
        if (!m_source.GetAddressBook() || !m_source.GetAddressBook()->GetPerson(record).ok())
            return nullptr;
        address->SetPersonRecord(m_app.mailboxes.GetStoreContext(), &record);
    }
    // Taken from a list: it is in the phone book or a mailbox.
    address->m_wReserved = 0;
    address->m_strGroup = group;
    // Falls back on the text shown in the tree, for instance when there was no mailbox index to
    // give a name.
    if (address->m_strName.empty())
        address->m_strName = m_source.GetItemText(item).substr(0, kSourceTextMax);
    return address;
}

// Adds the selected source item to list 1 or 2. An item with children becomes a group: a head item
// with a copy of each child below it. An item without children becomes a single root item. If
// nothing could be inserted, the selection and the current item stay as they were.
void CRecipientsDlg::AddSelectedSource(int list)
{
    HTREEITEM item = m_source.GetSelectedItem();
    if (!IsAddable(item))
        return;
    const std::string text = m_source.GetItemText(item).substr(0, kSourceTextMax);
    CTreeCtrl& tree = GetRecipientTree(list);
    HTREEITEM node = nullptr;
    if (m_source.GetChildItem(item)) {
        // The head has a group name but no name of its own, which is how CheckRecipients
        // recognises it as something not sent to.
        auto head = std::make_unique<CMsgAddress>();
        head->m_strGroup = text;
        node = InsertAddressItem(m_app.images, tree, std::move(head), text, kGroupImage, TVI_ROOT,
                                 TreeInsert::Sort);
        for (HTREEITEM child = m_source.GetChildItem(item); child && node;
             child = m_source.GetNextSiblingItem(child)) {
            // A child whose record cannot be read is left out and the rest still go in: a group of
            // three with one unreadable person gives a head and two members.
            if (auto member = SourceAddress(child, text)) {
                // Name and picture are copied out first because the address is moved into the
                // insert call, after which member is empty.
                const std::string name = member->m_strName;
                const int image = member->GetImageIndex();
                InsertAddressItem(m_app.images, tree, std::move(member), name, image, node,
                                  TreeInsert::Sort);
            }
        }
        if (node)
            tree.Expand(node, TVE_EXPAND);
    } else if (auto address = SourceAddress(item, {})) {
        const int image = address->GetImageIndex();
        node = InsertAddressItem(m_app.images, tree, std::move(address), text, image, TVI_ROOT,
                                 TreeInsert::Sort);
    }
    if (!node)
        return;
    tree.SelectItem(node);
    SetCurrent(list == 2 ? IDC_RCP_LIST_2 : IDC_RCP_LIST_1, node);
    UpdateButtons();
}

// Removes the selected recipient with everything below it. With a group member selected the whole
// group goes, since the item is first replaced by its root ancestor.
void CRecipientsDlg::RemoveSelected(int list)
{
    CTreeCtrl& tree = GetRecipientTree(list);
    HTREEITEM item = topLevel(tree, tree.GetSelectedItem());
    if (!item)
        return;
    const int treeId = list == 2 ? IDC_RCP_LIST_2 : IDC_RCP_LIST_1;
    // The selection goes first, so that no item about to go becomes current on the way.
    tree.SelectItem(nullptr);
    // Dropped before the deletion, because the handle would otherwise name an item that no longer
    // exists. If the details pane shows another tree, its current item is left alone.
    if (m_nCurrentTree == treeId)
        m_hCurrentItem = nullptr;
    DeleteAddressItem(tree, item);
    // The selection is read again after the deletion; it may be null, and then the tree has no
    // current item.
    if (m_nCurrentTree == treeId)
        SetCurrent(treeId, tree.GetSelectedItem());
    UpdateButtons();
}

// Asks for a new person and puts it into the lists ticked in that dialog. The tick starts on the
// list in m_nDoubleClickList, and with neither ticked the entry goes to list 1. With
// m_nDoubleClickList at 2 and the ticks left alone, only insert(2) runs.
void CRecipientsDlg::OnNewEntry()
{
    CAddToPhoneBookDlg dlg(m_app, this);
    dlg.m_bChoiceFirst = m_nDoubleClickList != 2;
    dlg.m_bChoiceSecond = m_nDoubleClickList == 2;
    ADDR_RECORD record;
    bool bStored = false;
    if (!dlg.AskNewAddress(record, bStored))
        return;
    // Builds a separate address on each call: a tree takes over the address it is given, so two
    // lists cannot share one.
    const auto insert = [&](int list) {
        auto address = std::make_unique<CMsgAddress>();
        address->SetPersonRecord(m_app.mailboxes.GetStoreContext(), &record);
        // 0 marks an address that is in the phone book, as in SourceAddress; 1 marks one the user
        // chose not to store, or that was not stored.
        address->m_wReserved = bStored ? 0 : 1;
        const std::string name = address->m_strName;
        const int image = address->GetImageIndex();
        CTreeCtrl& tree = GetRecipientTree(list);
        if (HTREEITEM node = InsertAddressItem(m_app.images, tree, std::move(address), name, image,
                                               TVI_ROOT, TreeInsert::Sort)) {
            tree.SelectItem(node);
            SetCurrent(list == 2 ? IDC_RCP_LIST_2 : IDC_RCP_LIST_1, node);
        }
    };
    // Either list, or both, as the user ticked them.
    if (dlg.m_bChoiceFirst || !dlg.m_bChoiceSecond)
        insert(1);
    if (dlg.m_bChoiceSecond)
        insert(2);
    UpdateButtons();
}

// The picked record is local and dropped on return, so nothing chosen here reaches the recipient
// lists.
void CRecipientsDlg::OnAddressBook()
{
    ADDR_RECORD record;
    addressentries::PickAndDial(m_app.images, m_app.resources, this,
                                m_app.mailboxes.GetStoreContext(), record);
}

// --- Commands ----------------------------------------------------------------------------------

BOOL CRecipientsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control and the high word the notification: wParam 0x00010064 is control
    // 100 with code 1, CBN_SELCHANGE. Whatever is not handled below goes to the base class.
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == CBN_SELCHANGE) {
        // Any combo box change made while the code fills controls is swallowed here. A change of
        // the sender needs no handling at all, because OnOK reads that list when it is needed.
        if (m_bShowing)
            return TRUE;
        if (id == IDC_RCP_SOURCE_KIND) {
            if (const auto* kinds = qobject_cast<QComboBox*>(GetDlgItem(id))) {
                m_wSourceKind = static_cast<WORD>(kinds->currentData().toInt());
                FillSourceTree();
            }
            return TRUE;
        }
        if (id == IDC_RCP_ENTRY) {
            OnEntryChosen();
            return TRUE;
        }
    }
    // Setting the number field from code raises the same notification as typing. Only a change
    // made while nothing is being filled counts as typed, but both end here.
    if (code == EN_CHANGE && id == IDC_RCP_NUMBER) {
        if (!m_bShowing)
            OnNumberTyped();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_RCP_ADD_1:
            AddSelectedSource(1);
            return TRUE;
        case IDC_RCP_ADD_2:
            AddSelectedSource(2);
            return TRUE;
        case IDC_RCP_REMOVE_1:
            RemoveSelected(1);
            return TRUE;
        case IDC_RCP_REMOVE_2:
            RemoveSelected(2);
            return TRUE;
        case IDC_RCP_NEW_ENTRY:
            OnNewEntry();
            return TRUE;
        case IDC_RCP_ADDRESS_BOOK:
            OnAddressBook();
            return TRUE;
        case IDC_RCP_CHANGE_DATE:
            OnChangeSendDate();
            return TRUE;
        case IDC_RCP_TOLL:
            OnTollClicked();
            return TRUE;
        case IDC_RCP_COVER:
            OnCoverPageClicked();
            return TRUE;
        case IDC_RCP_NOTE:
            OnNote();
            return TRUE;
        case IDC_RCP_COVER_BROWSE:
            OnBrowseCoverPage();
            return TRUE;
        case ID_HELP:
            CContextHelp::ShowContext(HELP_RECIPIENTS);
            return TRUE;
        default:
            break;
        }
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}

// Handles the notifications of all three trees. The buttons follow a selection change even while
// m_bShowing is set; the current item does not.
LRESULT CRecipientsDlg::OnTreeNotify(NMTREEVIEW& nm)
{
    const int treeId = static_cast<int>(nm.idFrom);
    switch (nm.code) {
    case TVN_SELCHANGED:
        if (!m_bShowing)
            SetCurrent(treeId, nm.itemNew);
        UpdateButtons();
        return 0;
    // Moving to another tree need not change its selection, so focus alone makes that tree's
    // selected item, or null, the current one.
    case NM_SETFOCUS:
        if (!m_bShowing)
            if (CTreeCtrl* tree = TreeById(treeId))
                SetCurrent(treeId, tree->GetSelectedItem());
        return 0;
    case NM_DBLCLK:
        // Only the source tree acts on a double click. The 1 returned after adding reports it as
        // handled; for the recipient trees 0 leaves it to the default action.
        if (treeId != IDC_RCP_SOURCE)
            return 0;
        AddSelectedSource(m_nDoubleClickList);
        return 1;
    default:
        return 0;
    }
}

// --- OK and closing ----------------------------------------------------------------------------

void CRecipientsDlg::OnOK()
{
    // List 1 needs at least one item, while list 2 may be empty. Each test below leaves the dialog
    // open by returning early, and list 2 is not checked until list 1 has passed.
    if (m_tree1.GetCount() == 0) {
        MessageBoxId(this, IDS_NO_RECIPIENT, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!CheckRecipients(m_tree1, IDC_RCP_LIST_1) || !CheckRecipients(m_tree2, IDC_RCP_LIST_2))
        return;
    const auto* senders = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_SENDER));
    // With no mailbox to choose from, the list has no current row and OK does nothing.
    if (!senders || senders->currentIndex() < 0)
        return;
    const auto sender = static_cast<DWORD>(senders->currentData().toULongLong());
    // Sending from a mailbox needs its owner's password, as opening it does.
    if (!m_app.mailboxes.OpenMailbox(sender, TRUE))
        return;
    // The mailbox was opened only to prove that it can be, so it is closed again at once. The
    // public members are written after this point, so a refused OK leaves them unchanged.
    m_app.mailboxes.CloseMailbox(sender);
    m_lSender = static_cast<LONG>(sender);
    GetAddressesFromTree(m_list1, m_tree1, TRUE);
    GetAddressesFromTree(m_list2, m_tree2, TRUE);
    EndDialog(IDOK);
}

// Tests the recipients of one tree and stops at the first that fails, with a message suited to its
// type. An empty tree passes.
bool CRecipientsDlg::CheckRecipients(CTreeCtrl& tree, int treeId)
{
    // Flattens the tree in display order: a root item without children counts itself, one with
    // children counts only them. A single person followed by a group of two gives three items.
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        if (!tree.GetChildItem(item)) {
            items.push_back(item);
            continue;
        }
        // A group: its members are what is sent to.
        for (HTREEITEM child = tree.GetChildItem(item); child;
             child = tree.GetNextSiblingItem(child))
            items.push_back(child);
    }
    for (HTREEITEM item : items) {
        const CMsgAddress* address = TreeItemAddress(tree, item);
        // Skips an item without an address, and a group head left without members, which has no
        // children and so was collected as if it were a person. A nameless address outside any
        // group is still checked.
        if (!address || (address->m_strName.empty() && !address->m_strGroup.empty()))
            continue;
        if (CheckRecipient(*address))
            continue;
        // Done before the message, so the user sees the recipient in question and the details pane
        // has its controls when the number field is looked up below.
        tree.SelectItem(item);
        SetCurrent(treeId, item);
        const DWORD type = address->m_dwType;
        if (type == CMsgAddress::kTypeMailbox) {
            const std::string text =
                QString::fromStdString(
                    LoadResourceText(m_app.resources, IDS_RECIPIENT_MAILBOX_GONE))
                    .replace("%s", QString::fromStdString(address->m_strName))
                    .toStdString();
            MessageBoxText(this, text, 0, MB_OK | MB_ICONEXCLAMATION);
        } else if (type == CMsgAddress::kTypeFax || type == CMsgAddress::kTypeVoice) {
            MessageBoxId(this, IDS_RECIPIENT_NOT_DIALABLE, 0, MB_OK | MB_ICONEXCLAMATION);
            if (auto* number = qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCP_NUMBER))) {
                GotoDlgCtrl(number);
                number->selectAll();
            }
        } else {
            MessageBoxId(this, IDS_RECIPIENT_NO_EMAIL, 0, MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(IDC_RCP_ADDRESS_BOOK));
        }
        return false;
    }
    return true;
}

bool CRecipientsDlg::CheckRecipient(const CMsgAddress& address)
{
    return addressentries::IsUsable(m_app.mailboxes, m_app.line, address);
}

// Clears the trees before the base class handles the message. The source tree loses its items,
// then its entries, then its tie to the address book; after that EmptyTrees deletes the addresses
// held by the recipient trees.
LRESULT CRecipientsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        m_source.DeleteAllItems();
        m_source.DeleteEntries();
        m_source.UnRegister();
        EmptyTrees();
    }
    return CContextHelpDialog::WindowProc(message, wParam, lParam);
}

// Deletes the addresses held by both recipient trees. The current item is forgotten and the
// selection cleared first, so neither refers to an address that is going.
void CRecipientsDlg::EmptyTrees()
{
    m_hCurrentItem = nullptr;
    m_nCurrentTree = 0;
    for (CTreeCtrl* tree : {&m_tree1, &m_tree2}) {
        // A tree that was never attached has no items to clear.
        if (!tree->GetWidget())
            continue;
        tree->SelectItem(nullptr);
        DeleteTreeAddresses(*tree);
    }
}
