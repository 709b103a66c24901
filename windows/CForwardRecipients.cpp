#include "windows/CForwardRecipients.h"

#include "app/CAppLine.h"
#include "app/CAppLineCaps.h"
#include "app/CAppMailboxes.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/SetupIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CStoreContext.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/MessageBox.h"
#include "windows/AddressEntries.h"
#include "windows/CAddToPhoneBookDlg.h"
#include "windows/ResourceText.h"
#include "windows/TreeObjectWidgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace L = AddrRecordLayout;
using namespace addressentries;

namespace {

constexpr int kMailboxImage = 25;
constexpr std::size_t kItemTextMax = 63;
constexpr std::size_t kCustomTextMax = 128;
constexpr int kMaxNumberChars = 80;
constexpr DWORD kNotAPerson = 0xFFFFFFFF;

struct ListKind
{
    UINT nTextId;
    WORD wKind;
};
constexpr ListKind kListKinds[] = {{IDS_SOURCE_FAX, 4},
                                   {IDS_SOURCE_BOOK, 1},
                                   {IDS_SOURCE_EMAIL, 5},
                                   {IDS_SOURCE_BOOK_AND_MAILBOXES, 1000},
                                   {IDS_SOURCE_ALL, 0}};

constexpr DWORD kHelpIds[] = {IDC_RCP_SOURCE_KIND,
                              150,
                              IDC_RCP_SOURCE,
                              332,
                              IDC_RCP_NEW_ENTRY,
                              153,
                              IDC_RCP_ADDRESS_BOOK,
                              154,
                              IDC_RCP_NAME,
                              155,
                              IDC_RCP_ENTRY,
                              335,
                              IDC_RCP_NUMBER,
                              338,
                              IDC_RCP_DIALED,
                              339,
                              IDC_RCP_TOLL,
                              340,
                              IDC_RCP_SEND_DATE,
                              336,
                              IDC_RCP_CHANGE_DATE,
                              337,
                              0,
                              0};

// While the dialog fills its controls, the notifications that causes are not the user's.
class UpdateScope
{
public:
    explicit UpdateScope(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
    ~UpdateScope() { m_flag = FALSE; }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    BOOL& m_flag;
};

} // namespace

CForwardRecipients::CForwardRecipients(const CWindowsApp& app, CWnd* pParent)
    : CContextHelpDialog(IDD_FORWARD, pParent), m_app(app), m_tree(app.images),
      m_tollBox(*this, app.line, IDC_RCP_TOLL, IDC_RCP_DIALED),
      m_pEmailLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_FORWARD_EMAIL))),
      m_pPhoneLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_FORWARD_PHONE))),
      m_pOtherLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_FORWARD_OTHER))),
      m_pVoiceLayout(std::make_unique<CDialogTemplateReader>(WORD(IDD_FORWARD_VOICE)))
{
}

CForwardRecipients::~CForwardRecipients() = default;

const DWORD* CForwardRecipients::GetHelpIds() const
{
    return kHelpIds;
}

WORD CForwardRecipients::GetLayoutId() const
{
    const std::pair<const CDialogTemplateReader*, WORD> layouts[] = {
        {m_pEmailLayout.get(), IDD_FORWARD_EMAIL},
        {m_pPhoneLayout.get(), IDD_FORWARD_PHONE},
        {m_pOtherLayout.get(), IDD_FORWARD_OTHER},
        {m_pVoiceLayout.get(), IDD_FORWARD_VOICE}};
    for (const auto& [layout, id] : layouts)
        if (layout == m_pLayout)
            return id;
    return 0;
}

BOOL CForwardRecipients::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    m_tree.Attach(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_RCP_SOURCE)), IDC_RCP_SOURCE);
    if (QTreeWidget* widget = m_tree.GetWidget())
        widget->setIndentation(16);
    m_tree.SetNotifyHandler([this](NMTREEVIEW& nm) { return OnTreeNotify(nm); });
    m_tree.Register(CAddressBook::Process(), GetSafeHwnd());
    m_bClosing = FALSE;
    if (m_address.m_wReserved != 0)
        m_custom.Copy(m_address);
    if (auto* kinds = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_SOURCE_KIND))) {
        // The selections of the filling are no choice of the user's.
        UpdateScope filling(m_bInUpdate);
        for (const ListKind& kind : kListKinds)
            kinds->addItem(QString::fromStdString(LoadResourceText(m_app.resources, kind.nTextId)),
                           int(kind.wKind));
        kinds->setCurrentIndex(kinds->count() - 1);
    }
    OnSelChangeKind();
    return TRUE;
}

// --- The list ------------------------------------------------------------------------------

void CForwardRecipients::OnSelChangeKind()
{
    const auto* kinds = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_SOURCE_KIND));
    m_wListKind = kinds && kinds->currentIndex() >= 0 ? WORD(kinds->currentData().toUInt()) : 0;
    FillList();
}

void CForwardRecipients::DeleteMailboxItems()
{
    std::vector<HTREEITEM> mailboxes;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        const DWORD dwValue = CAddressBookTreeCtrl::GetItemValue(m_tree, item);
        if (CAddressBookTreeCtrl::IsMailboxItem(dwValue) && dwValue != kCustomItem)
            mailboxes.push_back(item);
    }
    for (HTREEITEM item : mailboxes)
        m_tree.DeleteItem(item);
}

void CForwardRecipients::FillList()
{
    // The address the caller gave, which the list opens on when it has it.
    CMsgAddress given;
    given.Copy(m_address);
    {
        UpdateScope filling(m_bInUpdate);
        const BOOL bClosing = m_bClosing;
        m_bClosing = TRUE;
        DeleteMailboxItems();
        m_tree.DeleteEntries();
        if (m_hCustomItem)
            m_tree.DeleteItem(m_hCustomItem);
        m_hCustomItem = nullptr;
        m_tree.InsertEntries(CAddressBookTreeCtrl::ReadSortPreference(m_app.settings));
        if (m_wListKind == 0 || m_wListKind == 1000) {
            if (const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex())
                for (const auto& entry : index->GetEntries())
                    m_tree.InsertItem(
                        entry->m_strName.substr(0, kItemTextMax),
                        SharedImage(m_app.images, 0, kMailboxImage),
                        CAddressBookTreeCtrl::ItemData(CAddressBookTreeCtrl::kMailboxItem |
                                                       entry->m_dwMailboxId),
                        TVI_ROOT, TreeInsert::Sort);
        }
        if (m_custom.m_wReserved != 0)
            m_hCustomItem = m_tree.InsertItem(
                m_custom.m_strName.substr(0, kItemTextMax),
                SharedImage(m_app.images, 0, m_custom.GetImageIndex()),
                CAddressBookTreeCtrl::ItemData(kCustomItem), TVI_ROOT, TreeInsert::Sort);
        m_bClosing = bClosing;
    }
    HTREEITEM item = FindItemOf(given);
    if (!item)
        item = m_tree.GetRootItem();
    if (!item)
        return;
    m_tree.SelectItem(item);
    SelectItem(item);
}

HTREEITEM CForwardRecipients::FindItemOf(const CMsgAddress& address) const
{
    if (address.m_wReserved != 0)
        return m_hCustomItem;
    ADDR_RECORD record;
    const bool bPerson = address.GetPersonRecord(record);
    const LONG mailbox = address.m_dwType == CMsgAddress::kTypeMailbox
                             ? address.GetMailboxId(m_app.mailboxes.GetStoreContext())
                             : -1;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        const DWORD dwValue = CAddressBookTreeCtrl::GetItemValue(m_tree, item);
        if (dwValue == kCustomItem)
            continue;
        if (CAddressBookTreeCtrl::IsMailboxItem(dwValue)) {
            if (mailbox >= 0 && (dwValue & ~CAddressBookTreeCtrl::kMailboxItem) == DWORD(mailbox))
                return item;
        } else if (bPerson && dwValue == record.GetDword(L::kEntryId)) {
            return item;
        }
    }
    return nullptr;
}

void CForwardRecipients::SelectItem(HTREEITEM item)
{
    if (m_bClosing)
        return;
    m_hCurrentItem = item;
    if (!item) {
        ShowAddress(nullptr);
        return;
    }
    const DWORD dwValue = CAddressBookTreeCtrl::GetItemValue(m_tree, item);
    if (dwValue == kCustomItem) {
        m_address.Copy(m_custom);
    } else if (CAddressBookTreeCtrl::IsMailboxItem(dwValue)) {
        const DWORD dwMailbox = dwValue & ~CAddressBookTreeCtrl::kMailboxItem;
        const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex();
        if (!index || !index->FindEntry(dwMailbox)) {
            ShowAddress(nullptr);
            return;
        }
        m_address.SetPersonRecord(m_app.mailboxes.GetStoreContext(), nullptr);
        m_address.m_strName = index->GetMailboxName(dwMailbox);
        m_address.m_strAddress = FormatMailboxAddress(m_app.mailboxes.GetStoreContext(), dwMailbox);
        m_address.m_dwKind = 0;
        m_address.m_dwType = CMsgAddress::kTypeMailbox;
        m_address.m_wReserved = 0;
    } else {
        // A group cannot be chosen; nor can an entry whose person cannot be had.
        CAddressBook& book = CAddressBook::Process();
        ADDR_RECORD record;
        record.SetDword(L::kEntryId, dwValue);
        if (book.GetKXPersonID(dwValue) == kNotAPerson || !book.GetPerson(record).ok()) {
            ShowAddress(nullptr);
            return;
        }
        m_address.SetPersonRecord(m_app.mailboxes.GetStoreContext(), &record);
        m_address.m_dwKind &= ~kTypedByHand;
        m_address.m_wReserved = 0;
    }
    ShowAddress(&m_address);
}

// --- The details ---------------------------------------------------------------------------

void CForwardRecipients::ShowAddress(const CMsgAddress* address)
{
    if (m_bInUpdate)
        return;
    UpdateScope showing(m_bInUpdate);
    if (!address || (address->m_strName.empty() && !address->m_strGroup.empty())) {
        ShowLayoutForType(0);
        return;
    }
    ShowLayoutForType(address->m_dwType);
    SetDlgItemText(IDC_RCP_NAME, address->m_strName);
    if (auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY))) {
        const bool bChosen =
            FillEntries(*entries, *address, LoadResourceText(m_app.resources, IDS_ENTRY_TYPED));
        if (bChosen && address == &m_address)
            ChooseEntry(m_app.mailboxes.GetStoreContext(), m_address,
                        entries->currentData().toInt());
        // Only a number typed by hand shows the typed item; a mailbox has no entries.
        if (!bChosen && !(address->m_dwKind & kTypedByHand))
            entries->clear();
        entries->setEnabled(entries->count() > 0);
    }
    switch (address->m_dwType) {
    case CMsgAddress::kTypeFax:
    case CMsgAddress::kTypeVoice:
        SetDlgItemText(IDC_RCP_NUMBER, address->m_strAddress);
        m_tollBox.Update(address->m_strAddress);
        break;
    case CMsgAddress::kTypeEmailEntry:
    case CMsgAddress::kTypeMailboxEmail:
        SetDlgItemText(IDC_RCP_EMAIL, address->m_strAddress);
        break;
    default:
        break;
    }
}

void CForwardRecipients::ShowLayoutForType(DWORD dwType)
{
    switch (dwType) {
    case CMsgAddress::kTypeFax:
        SwitchLayout(m_pPhoneLayout.get());
        break;
    case CMsgAddress::kTypeVoice:
        SwitchLayout(m_app.caps.IsVoiceDeliveryEnabled() ? m_pVoiceLayout.get()
                                                         : m_pPhoneLayout.get());
        break;
    case CMsgAddress::kTypeEmailEntry:
    case CMsgAddress::kTypeMailboxEmail:
        SwitchLayout(m_pEmailLayout.get());
        break;
    default:
        SwitchLayout(m_pOtherLayout.get());
        break;
    }
}

void CForwardRecipients::SwitchLayout(CDialogTemplateReader* layout)
{
    if (layout != m_pLayout) {
        if (m_pLayout)
            m_pLayout->DestroyItems(*this);
        m_pLayout = layout;
        m_pLayout->SetAnchorControl(IDC_RCP_ANCHOR);
        m_pLayout->CreateItems(*this, TRUE);
    }
    if (auto* number = qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCP_NUMBER)))
        number->setMaxLength(kMaxNumberChars);
}

// --- Notifications -------------------------------------------------------------------------

void CForwardRecipients::OnSelChangeEntry()
{
    const auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    if (m_bInUpdate || !entries || entries->currentIndex() < 0 ||
        !ChooseEntry(m_app.mailboxes.GetStoreContext(), m_address, entries->currentData().toInt()))
        return;
    ShowAddress(&m_address);
}

void CForwardRecipients::OnChangeNumber()
{
    if (m_bInUpdate)
        return;
    m_address.m_dwKind |= kTypedByHand;
    m_address.m_strAddress = GetDlgItemText(IDC_RCP_NUMBER);
    m_tollBox.Update(m_address.m_strAddress);
    if (auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY))) {
        UpdateScope choosing(m_bInUpdate);
        SelectTypedEntry(*entries, LoadResourceText(m_app.resources, IDS_ENTRY_TYPED));
    }
}

void CForwardRecipients::OnNewAddress()
{
    CAddToPhoneBookDlg dlg(m_app, this);
    dlg.m_bChoiceFirst = FALSE;
    dlg.m_bChoiceSecond = FALSE;
    ADDR_RECORD record;
    bool bStored = false;
    if (!dlg.AskNewAddress(record, bStored))
        return;
    if (m_hCustomItem) {
        m_tree.DeleteItem(m_hCustomItem);
        m_hCustomItem = nullptr;
    }
    m_custom.SetPersonRecord(m_app.mailboxes.GetStoreContext(), &record);
    m_custom.m_wReserved = bStored ? 0 : 1;
    // A person added to the book arrives in the list through the book's notification.
    if (bStored)
        return;
    m_hCustomItem =
        m_tree.InsertItem(m_custom.m_strName.substr(0, kCustomTextMax),
                          SharedImage(m_app.images, 0, m_custom.GetImageIndex()),
                          CAddressBookTreeCtrl::ItemData(kCustomItem), TVI_ROOT, TreeInsert::Sort);
    m_tree.SelectItem(m_hCustomItem);
    SelectItem(m_hCustomItem);
}

bool CForwardRecipients::ValidateAddress()
{
    if (IsUsable(m_app.mailboxes, m_app.line, m_address))
        return true;
    int nFocus = 0;
    switch (m_address.m_dwType) {
    case CMsgAddress::kTypeMailbox: {
        auto text = m_app.resources.Current().FormatString(IDS_RECIPIENT_MAILBOX_GONE,
                                                           {m_address.m_strName});
        MessageBoxText(this, text ? text.value().substr(0, 511) : std::string(), 0,
                       MB_OK | MB_ICONEXCLAMATION);
        nFocus = IDC_RCP_SOURCE;
        break;
    }
    case CMsgAddress::kTypeFax:
    case CMsgAddress::kTypeVoice:
        MessageBoxId(this, IDS_RECIPIENT_NOT_DIALABLE, 0, MB_OK | MB_ICONEXCLAMATION);
        nFocus = IDC_RCP_NUMBER;
        break;
    default:
        MessageBoxId(this, IDS_RECIPIENT_NO_EMAIL, 0, MB_OK | MB_ICONEXCLAMATION);
        nFocus = IDC_RCP_EMAIL;
        break;
    }
    // The refused item is shown again before the focus goes to what needs mending.
    if (m_hCurrentItem) {
        m_tree.SelectItem(m_hCurrentItem);
        SelectItem(m_hCurrentItem);
    }
    if (QWidget* control = GetDlgItem(nFocus)) {
        GotoDlgCtrl(control);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
    return false;
}

void CForwardRecipients::OnOK()
{
    if (ValidateAddress())
        CContextHelpDialog::OnOK();
}

BOOL CForwardRecipients::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD nCode = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDC_RCP_SOURCE_KIND:
        if (nCode == CBN_SELCHANGE && !m_bInUpdate)
            OnSelChangeKind();
        return TRUE;
    case IDC_RCP_ENTRY:
        if (nCode == CBN_SELCHANGE)
            OnSelChangeEntry();
        return TRUE;
    case IDC_RCP_NUMBER:
        if (nCode == EN_CHANGE)
            OnChangeNumber();
        return TRUE;
    case IDC_RCP_TOLL:
        if (nCode == BN_CLICKED) {
            m_tollBox.OnClicked(m_address.m_strAddress);
            ShowAddress(&m_address);
        }
        return TRUE;
    case IDC_RCP_NEW_ENTRY:
        if (nCode == BN_CLICKED)
            OnNewAddress();
        return TRUE;
    case IDC_RCP_ADDRESS_BOOK:
        // A person picked there is called at once; the forward address stays as it is.
        if (nCode == BN_CLICKED) {
            ADDR_RECORD record;
            PickAndDial(m_app.images, m_app.resources, this, m_app.mailboxes.GetStoreContext(),
                        record);
        }
        return TRUE;
    case ID_HELP:
        CContextHelp::ShowContext(IDH_FORWARD);
        return TRUE;
    default:
        return CContextHelpDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CForwardRecipients::OnTreeNotify(NMTREEVIEW& nm)
{
    if (nm.code != TVN_SELCHANGED)
        return 0;
    // Edits made on the unlisted address stay with it.
    if (m_hCustomItem && nm.itemOld == m_hCustomItem && !m_bClosing)
        m_custom.Copy(m_address);
    SelectItem(nm.itemNew);
    return 0;
}

LRESULT CForwardRecipients::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        m_bClosing = TRUE;
        DeleteMailboxItems();
        m_tree.DeleteAllItems();
        m_tree.DeleteEntries();
        m_tree.UnRegister();
    }
    return CContextHelpDialog::WindowProc(message, wParam, lParam);
}
