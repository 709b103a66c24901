#include "windows/CDialDlg.h"

#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/DialogIds.h"
#include "windows/AddressEntries.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

namespace L = AddrRecordLayout;

namespace {

constexpr DWORD kEnteredByHand = 0x80000000;
constexpr DWORD kNotAPerson = 0xFFFFFFFF;
constexpr int kNumberLimit = 80;
constexpr UINT kHelpCommand = 57669;

constexpr DWORD kHelpIds[] = {IDC_DIAL_PERSONS,
                              HIDC_DIAL_PERSONS,
                              IDC_DIAL_NUMBER,
                              HIDC_DIAL_NUMBER,
                              IDC_DIAL_STRING,
                              HIDC_DIAL_STRING,
                              IDC_DIAL_TOLL,
                              HIDC_DIAL_TOLL,
                              IDC_DIAL_ENTRIES,
                              HIDC_DIAL_ENTRIES,
                              IDOK,
                              HIDC_DIAL_OK,
                              0,
                              0};

std::size_t PhoneEntry(std::size_t nIndex)
{
    return L::kPhoneEntries + nIndex * L::kPhoneEntrySize;
}

std::string CurrentCityCode(CAppLine& line)
{
    std::string code;
    line.GetCurrentCityCode(code);
    return code;
}

} // namespace

CDialDlg::CDialDlg(const CWindowsApp& app, CWnd* pParent)
    : CContextHelpDialog(IDD_DIAL, pParent), m_app(app), m_tree(app.images),
      m_tollBox(*this, app.line, IDC_DIAL_TOLL, IDC_DIAL_STRING)
{
    s_pDialParent = pParent;
}

const DWORD* CDialDlg::GetHelpIds() const
{
    return kHelpIds;
}

BOOL CDialDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    m_tree.Attach(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_DIAL_PERSONS)), IDC_DIAL_PERSONS);
    m_tree.SetNotifyHandler([this](NMTREEVIEW& nm) { return OnTreeNotify(nm); });
    m_tree.Register(CAddressBook::Process(), GetSafeHwnd());
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_DIAL_NUMBER)))
        edit->setMaxLength(kNumberLimit);
    // The book selects each entry as it delivers it; no choice of the user's either.
    m_bTreeReady = FALSE;
    m_tree.InsertEntries(CAddressBookTreeCtrl::ReadSortPreference(m_app.settings));
    m_bTreeReady = TRUE;
    SelectPerson(L::kNoPerson);
    // Taken as typed: the change notification of the edit follows.
    SetDlgItemText(IDC_DIAL_NUMBER, m_strNumber);
    UpdateFromAddress();
    return TRUE;
}

void CDialDlg::OnOK()
{
    // Enter dials only what the Dial button would.
    const QWidget* dial = GetDlgItem(IDOK);
    if (dial && !dial->isEnabled())
        return;
    CContextHelpDialog::OnOK();
}

BOOL CDialDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_DIAL_NUMBER:
        if (HIWORD(wParam) == EN_CHANGE)
            OnChangeNumber();
        return TRUE;
    case IDC_DIAL_ENTRIES:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnSelChangeEntry();
        return TRUE;
    case IDC_DIAL_TOLL:
        if (HIWORD(wParam) == BN_CLICKED) {
            m_tollBox.OnClicked(m_address.m_strAddress);
            UpdateFromAddress();
        }
        return TRUE;
    case IDC_DIAL_PHONE_BOOK:
        if (HIWORD(wParam) == BN_CLICKED)
            OnAddressBook();
        return TRUE;
    case kHelpCommand:
        return TRUE;
    default:
        return CContextHelpDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CDialDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // Emptying the list changes its selection; that is no choice of the user's.
        m_bTreeReady = FALSE;
        m_tree.DeleteAllItems();
        m_tree.DeleteEntries();
        m_tree.UnRegister();
        m_bTreeReady = TRUE;
    }
    return CContextHelpDialog::WindowProc(message, wParam, lParam);
}

// --- The address ---------------------------------------------------------------------------

void CDialDlg::SelectPerson(DWORD dwPersonId)
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, dwPersonId);
    if (dwPersonId == L::kNoPerson) {
        m_bTreeReady = FALSE;
        m_tree.SelectItem(nullptr);
        m_bTreeReady = TRUE;
    } else if (!CAddressBook::Process().GetPerson(record).ok()) {
        record.SetDword(L::kEntryId, L::kNoPerson);
        dwPersonId = L::kNoPerson;
    }
    m_address.SetPersonRecord(m_app.mailboxes.GetStoreContext(), &record);

    auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_DIAL_ENTRIES));
    if (dwPersonId == L::kNoPerson) {
        EnableDlgItem(IDC_DIAL_TOLL, kxhelpCompareCityCodes(m_address.m_strAddress,
                                                            CurrentCityCode(m_app.line)) != 0);
        if (entries) {
            entries->clear();
            entries->setEnabled(false);
        }
        return;
    }
    if (!entries)
        return;
    entries->clear();
    entries->setEnabled(true);
    ADDR_RECORD stored;
    m_address.GetPersonRecord(stored);
    // Each item carries its entry (as the address dialogs' lists do): two entries with one
    // label stay apart.
    for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
        const std::size_t entry = PhoneEntry(i);
        const std::string label = stored.GetText(entry + L::kPhoneText, L::kPhoneTextWidth);
        const std::string number = stored.GetText(entry + L::kPhoneNumber, L::kPhoneNumberWidth);
        if (!label.empty() && !number.empty())
            entries->addItem(QString::fromStdString(label), static_cast<int>(i));
    }
    // After them the e-mail entries that hold an address the line dials ("alice@host" on a
    // SIP line).
    for (std::size_t i = 0; i < L::kEmailCount; ++i) {
        const std::string label = addressentries::EmailLabel(stored, i);
        if (!label.empty() && m_app.line.DialsAsWritten(addressentries::EmailText(stored, i)))
            entries->addItem(QString::fromStdString(label),
                             addressentries::kFirstEmailEntry + static_cast<int>(i));
    }
    if (entries->count() > 0)
        entries->setCurrentIndex(
            std::max(entries->findData(addressentries::ChosenEntry(stored)), 0));
    EnableTollBoxForEntry();
    OnSelChangeEntry();
}

void CDialDlg::EnableTollBoxForEntry()
{
    ADDR_RECORD record;
    const BOOL bPerson = m_address.GetPersonRecord(record);
    const std::string city = CurrentCityCode(m_app.line);
    const bool bPhone =
        bPerson && record.GetDword(L::kEmailSelected) == 0 && record.dwSelectedEntry != 0;
    const std::string entryCity =
        bPhone ? record.GetText(record.dwSelectedEntry + L::kPhoneArea, L::kPhoneAreaWidth)
               : std::string();
    EnableDlgItem(IDC_DIAL_TOLL, bPhone && !city.empty() && city == entryCity);
}

void CDialDlg::UpdateFromAddress()
{
    m_bUpdating = TRUE;
    if (GetDlgItemText(IDC_DIAL_NUMBER) != m_address.m_strAddress)
        SetDlgItemText(IDC_DIAL_NUMBER, m_address.m_strAddress);
    m_tollBox.UpdateDialString(m_address.m_strAddress);
    EnableDlgItem(IDOK, m_app.line.IsDialable(GetDlgItemText(IDC_DIAL_STRING)));
    m_bUpdating = FALSE;
}

// --- Notifications -------------------------------------------------------------------------

void CDialDlg::OnChangeNumber()
{
    // The dialog's own rewrite of the edit is no typing.
    if (m_bUpdating) {
        m_bUpdating = FALSE;
        return;
    }
    m_address.m_strAddress = GetDlgItemText(IDC_DIAL_NUMBER);
    m_address.m_dwKind |= kEnteredByHand;
    // A typed number belongs to nobody: the person's name goes with the person.
    m_address.m_strName.clear();
    SelectPerson(L::kNoPerson);
    UpdateFromAddress();
}

void CDialDlg::OnSelChangedTree()
{
    if (!m_bTreeReady)
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return;
    const DWORD dwValue = CAddressBookTreeCtrl::GetItemValue(m_tree, item);
    if (CAddressBookTreeCtrl::IsMailboxItem(dwValue))
        return;
    const DWORD dwPersonId = CAddressBook::Process().GetKXPersonID(dwValue);
    if (dwPersonId == kNotAPerson)
        return;
    SelectPerson(dwPersonId);
    UpdateFromAddress();
}

void CDialDlg::OnSelChangeEntry()
{
    ADDR_RECORD record;
    if (!m_address.GetPersonRecord(record))
        return;
    const auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_DIAL_ENTRIES));
    const QVariant index = entries ? entries->currentData() : QVariant();
    if (index.isValid())
        addressentries::ChooseEntry(m_app.mailboxes.GetStoreContext(), m_address, index.toInt());
    EnableTollBoxForEntry();
    UpdateFromAddress();
}

void CDialDlg::OnAddressBook()
{
    // A person picked in the phone book is called at once, and chosen here too.
    ADDR_RECORD record;
    if (!addressentries::PickAndDial(m_app.images, m_app.resources, this,
                                     m_app.mailboxes.GetStoreContext(), record))
        return;
    const DWORD dwPicked = record.GetDword(L::kEntryId);
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        const DWORD dwValue = CAddressBookTreeCtrl::GetItemValue(m_tree, item);
        if (!CAddressBookTreeCtrl::IsMailboxItem(dwValue) &&
            CAddressBook::Process().GetKXPersonID(dwValue) == dwPicked) {
            m_tree.SelectItem(item);
            return;
        }
    }
}

LRESULT CDialDlg::OnTreeNotify(NMTREEVIEW& nm)
{
    switch (nm.code) {
    case TVN_SELCHANGED:
        OnSelChangedTree();
        return 0;
    case NM_DBLCLK: {
        const QWidget* dial = GetDlgItem(IDOK);
        if (dial && dial->isEnabled())
            OnOK();
        return 0;
    }
    default:
        return 0;
    }
}
