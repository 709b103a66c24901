// The recipient dialog's details pane: the current recipient's name, which of the person's
// entries it uses, its number, send date and toll setting, and the message's cover page and note.
#include "app/CKexApp.h"
#include "platform/kxhelp/kxhelp.h"
#include "resources/module/WindowsIds.h"
#include "store/CIncoming.h"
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

constexpr int kMaxNumberChars = 80;
constexpr int kTypedEntry = -1;
// Combo data of an e-mail entry: its index plus this; a telephone entry's is its index.
constexpr int kFirstEmailEntry = 8;
constexpr DWORD kTypedByHand = 0x80000000;
constexpr std::size_t kEmailLabelWidth = L::kEmailEntrySize - L::kEmailTextWidth;
constexpr int kFileDialogHelpContext = 10000;

// Holds the showing flag for the duration of a fill, as it was before.
class ShowingScope
{
public:
    explicit ShowingScope(BOOL& flag) : m_flag(flag), m_bWas(flag) { m_flag = TRUE; }
    ~ShowingScope() { m_flag = m_bWas; }
    ShowingScope(const ShowingScope&) = delete;
    ShowingScope& operator=(const ShowingScope&) = delete;

private:
    BOOL& m_flag;
    BOOL m_bWas;
};

// The combo data of the entry a record chooses, or kTypedEntry when it chooses none.
int chosenEntry(const ADDR_RECORD& record)
{
    const DWORD offset = record.dwSelectedEntry;
    if (record.GetDword(L::kEmailSelected) != 0 && IsEmailEntryOffset(offset))
        return kFirstEmailEntry +
               static_cast<int>((offset - L::kEmailEntries) / L::kEmailEntrySize);
    if (IsPhoneEntryOffset(offset))
        return static_cast<int>((offset - L::kPhoneEntries) / L::kPhoneEntrySize);
    return kTypedEntry;
}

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

void CRecipientsDlg::SetCurrent(int treeId, HTREEITEM item)
{
    m_nCurrentTree = treeId;
    m_hCurrentItem = item;
    ShowDetails();
}

CMsgAddress* CRecipientsDlg::CurrentAddress()
{
    if (!m_hCurrentItem || (m_nCurrentTree != IDC_RCP_LIST_1 && m_nCurrentTree != IDC_RCP_LIST_2))
        return nullptr;
    return TreeItemAddress(*TreeById(m_nCurrentTree), m_hCurrentItem);
}

void CRecipientsDlg::ShowLayout(CDialogTemplateReader* pLayout)
{
    if (pLayout == m_pLayout)
        return;
    if (m_pLayout)
        m_pLayout->DestroyItems(*this);
    m_pLayout = pLayout;
    m_pLayout->SetAnchorControl(IDC_RCP_ANCHOR);
    m_pLayout->CreateItems(*this);
    if (auto* number = qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCP_NUMBER)))
        number->setMaxLength(kMaxNumberChars);
}

void CRecipientsDlg::ShowDetails()
{
    if (m_bShowing)
        return;
    ShowingScope showing(m_bShowing);
    CMsgAddress* address = CurrentAddress();
    if (!address || (address->m_strName.empty() && !address->m_strGroup.empty())) {
        // Nothing of a previous recipient stays on show.
        ShowLayout(m_pGeneralLayout.get());
        SetDlgItemText(IDC_RCP_NAME, address ? address->m_strGroup : std::string());
        if (auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY)))
            entries->clear();
        EnableDlgItem(IDC_RCP_ENTRY, FALSE);
        return;
    }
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

void CRecipientsDlg::FillEntries(const CMsgAddress& address)
{
    auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    if (!entries)
        return;
    entries->clear();
    ADDR_RECORD record;
    const bool bRecord = address.GetPersonRecord(record);
    if (bRecord) {
        // Each entry carries its own index, so that two entries of one label stay apart.
        for (std::size_t i = 0; i < L::kEmailCount; ++i) {
            const std::size_t at = L::kEmailEntries + i * L::kEmailEntrySize;
            const std::string text = record.GetText(at, L::kEmailTextWidth);
            const std::string label = record.GetText(at + L::kEmailTextWidth, kEmailLabelWidth);
            if (!text.empty() && !label.empty())
                entries->addItem(QString::fromStdString(label),
                                 kFirstEmailEntry + static_cast<int>(i));
        }
        for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
            const std::size_t at = L::kPhoneEntries + i * L::kPhoneEntrySize;
            const std::string number = record.GetText(at + L::kPhoneNumber, L::kPhoneNumberWidth);
            const std::string label = record.GetText(at + L::kPhoneText, L::kPhoneTextWidth);
            if (!number.empty() && !label.empty())
                entries->addItem(QString::fromStdString(label), static_cast<int>(i));
        }
    }
    EnableDlgItem(IDC_RCP_ENTRY, entries->count() > 0);
    if (bRecord && !(address.m_dwKind & kTypedByHand) && entries->count() > 0) {
        const int chosen = entries->findData(chosenEntry(record));
        entries->setCurrentIndex(chosen >= 0 ? chosen : 0);
        OnEntryChosen();
        return;
    }
    entries->addItem(QString::fromStdString(LoadResourceText(IDS_ENTRY_TYPED)), kTypedEntry);
    entries->setCurrentIndex(entries->count() - 1);
    EnableDlgItem(IDC_RCP_ENTRY, TRUE);
}

void CRecipientsDlg::ShowTelephoneDetails(const CMsgAddress& address)
{
    CheckDlgButton(IDC_RCP_COVER, m_bCoverPage ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {IDC_RCP_COVER_FILE, IDC_RCP_NOTE, IDC_RCP_COVER_BROWSE})
        EnableDlgItem(id, m_bCoverPage);
    SetDlgItemText(IDC_RCP_COVER_FILE, m_strCoverPageFile);
    if (auto* file = qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCP_COVER_FILE)))
        file->end(false);
    // A recipient without a send date of its own goes as soon as the message does.
    const CTime sendTime = address.GetSendTime();
    SetDlgItemText(IDC_RCP_SEND_DATE, sendTime.GetTime() > 0
                                          ? FormatMessageTime(sendTime, 3)
                                          : FormatMessageTime(CTime::GetCurrentTime(), 3));
    SetDlgItemText(IDC_RCP_NUMBER, address.m_strAddress);
    m_tollBox.Update(address.m_strAddress);
}

void CRecipientsDlg::OnEntryChosen()
{
    CMsgAddress* address = CurrentAddress();
    const auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    if (!address || !entries || entries->currentIndex() < 0)
        return;
    const int chosen = entries->currentData().toInt();
    if (chosen == kTypedEntry)
        return;
    ADDR_RECORD record;
    address->GetPersonRecord(record);
    record.bytes[L::kSelectedIndex] = static_cast<BYTE>(chosen);
    if (chosen >= kFirstEmailEntry) {
        record.SetDword(L::kEmailSelected, 1);
        record.dwSelectedEntry =
            static_cast<DWORD>(L::kEmailEntries + (chosen - kFirstEmailEntry) * L::kEmailEntrySize);
    } else {
        record.SetDword(L::kEmailSelected, 0);
        record.dwSelectedEntry = static_cast<DWORD>(L::kPhoneEntries + chosen * L::kPhoneEntrySize);
    }
    // The person's own texts stay as the list shows them.
    const std::string name = address->m_strName;
    const WORD wUnlisted = static_cast<WORD>(address->m_wReserved);
    address->SetPersonRecord(&record);
    address->m_strName = name;
    address->m_wReserved = wUnlisted;
    m_hCurrentItem->setIcon(0, SharedImage(0, address->GetImageIndex()));
    ShowDetails();
}

void CRecipientsDlg::OnNumberTyped()
{
    CMsgAddress* address = CurrentAddress();
    if (!address)
        return;
    address->m_dwKind |= kTypedByHand;
    address->m_strAddress = GetDlgItemText(IDC_RCP_NUMBER);
    m_tollBox.Update(address->m_strAddress);
    auto* entries = qobject_cast<QComboBox*>(GetDlgItem(IDC_RCP_ENTRY));
    if (!entries || entries->currentData().toInt() == kTypedEntry)
        return;
    ShowingScope showing(m_bShowing);
    int typed = entries->findData(kTypedEntry);
    if (typed < 0) {
        entries->addItem(QString::fromStdString(LoadResourceText(IDS_ENTRY_TYPED)), kTypedEntry);
        typed = entries->count() - 1;
    }
    entries->setCurrentIndex(typed);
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
    ShowDetails();
}

void CRecipientsDlg::OnBrowseCoverPage()
{
    const std::string strDir = kxhelpGetRegistryLocalString("", "DefaultCoverPageDir").value_or("");
    std::string path = m_strCoverPageFile;
    if (BrowseCoverPage(GetWidget(), strDir, IDS_COVER_PAGE_DESCRIPTION, IDS_COVER_PAGE_TITLE,
                        kFileDialogHelpContext, path) &&
        !path.empty())
        m_strCoverPageFile = path;
    ShowDetails();
}

void CRecipientsDlg::OnNote()
{
    CNoteDlg dlg(this);
    dlg.m_strNote = m_strNote;
    if (dlg.DoModal() == IDOK)
        m_strNote = dlg.m_strNote;
}
