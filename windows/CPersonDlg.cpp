/*
 * Edits a private copy of a person record through a table that pairs control ids with byte ranges.
 * DoDataExchange builds the table and walks it in either direction: record to controls when
 * loading, controls to record when saving. The kind lists stand outside the table, filled in
 * OnInitDialog and saved by their own loop. Saving ends by checking that the record's chosen entry
 * can still be used, which relies on the texts having been written first.
 */
#include "windows/CPersonDlg.h"

#include "platform/win/ui/CDataExchange.h"
#include "resources/module/DialogIds.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "windows/RefuseField.h"
#include "windows/ResourceText.h"

#include <QComboBox>

namespace L = AddrRecordLayout;

namespace {

// The address comes first in an e-mail entry and the label takes the rest, so the label's offset
// equals the address width.
constexpr std::size_t kEmailLabelWidth = L::kEmailEntrySize - L::kEmailTextWidth;

// The kinds a telephone entry can be given, by their names.
struct Kind
{
    UINT nTextId;
    DWORD dwKind;
};
// The stored value travels as item data, so the order of the list can change without changing what
// records hold.
constexpr Kind kKinds[] = {{IDS_KIND_HOME, 0}, {IDS_KIND_FAX, 1}, {IDS_KIND_BUSINESS_FAX, 2}};

// Repeated controls have consecutive ids: the first kind list's id with i = 3 gives the fourth
// entry's list. A gap in the ids would reach the wrong control.
int phoneControl(int first, std::size_t i)
{
    return first + static_cast<int>(i);
}

std::size_t phoneAt(std::size_t i)
{
    return L::kPhoneEntries + i * L::kPhoneEntrySize;
}

std::size_t emailAt(std::size_t i)
{
    return L::kEmailEntries + i * L::kEmailEntrySize;
}

} // namespace

CPersonDlg::CPersonDlg(const CResourceModuleStack& resources, const ADDR_RECORD& record,
                       CWnd* pParent)
    : CContextHelpDialog(IDD_PERSON, pParent), m_resources(resources), m_record(record)
{
}

const DWORD* CPersonDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {0, 0};
    return kHelpIds;
}

BOOL CPersonDlg::OnInitDialog()
{
    for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(phoneControl(IDC_PS_PHONE_KIND_0, i)));
        if (!combo)
            continue;
        for (const Kind& kind : kKinds)
            combo->addItem(QString::fromStdString(LoadResourceText(m_resources, kind.nTextId)),
                           static_cast<uint>(kind.dwKind));
        // A kind without a name here shows as the first one until the user changes it.
        combo->setCurrentIndex(std::max(
            0, combo->findData(static_cast<uint>(m_record.GetDword(phoneAt(i) + L::kPhoneKind)))));
    }
    CContextHelpDialog::OnInitDialog();
    return TRUE;
}

void CPersonDlg::DoDataExchange(CDataExchange* pDX)
{
    struct Field
    {
        int nId;
        std::size_t offset;
        std::size_t width;
    };
    // One table serves loading and saving, so a control cannot be shown from one offset and saved
    // to another.
    std::vector<Field> fields = {{IDC_PS_FIRST, L::kNamePart1, L::kNameWidth},
                                 {IDC_PS_LAST, L::kNamePart2, L::kNameWidth}};
    for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
        const std::size_t at = phoneAt(i);
        fields.push_back(
            {phoneControl(IDC_PS_PHONE_LABEL_0, i), at + L::kPhoneText, L::kPhoneTextWidth});
        fields.push_back({phoneControl(IDC_PS_PHONE_COUNTRY_0, i), at + L::kPhoneCountry,
                          L::kPhoneCountryWidth});
        fields.push_back(
            {phoneControl(IDC_PS_PHONE_AREA_0, i), at + L::kPhoneArea, L::kPhoneAreaWidth});
        fields.push_back(
            {phoneControl(IDC_PS_PHONE_NUMBER_0, i), at + L::kPhoneNumber, L::kPhoneNumberWidth});
    }
    for (std::size_t i = 0; i < L::kEmailCount; ++i) {
        fields.push_back({phoneControl(IDC_PS_EMAIL_LABEL_0, i), emailAt(i) + L::kEmailTextWidth,
                          kEmailLabelWidth});
        fields.push_back({phoneControl(IDC_PS_EMAIL_ADDRESS_0, i), emailAt(i), L::kEmailTextWidth});
    }
    if (!pDX->m_bSaveAndValidate) {
        for (const Field& field : fields)
            SetDlgItemText(field.nId, m_record.GetText(field.offset, field.width));
        return;
    }
    // Tested before anything is written, so a refused OK leaves m_record unchanged.
    if (GetDlgItemText(IDC_PS_FIRST).empty() && GetDlgItemText(IDC_PS_LAST).empty()) {
        RefuseField(*this, pDX, IDS_PERSON_NAME_REQUIRED, IDC_PS_FIRST);
        return;
    }
    for (const Field& field : fields)
        SetRecordText(m_record, field.offset, field.width, GetDlgItemText(field.nId));
    for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
        const auto* combo =
            qobject_cast<QComboBox*>(GetDlgItem(phoneControl(IDC_PS_PHONE_KIND_0, i)));
        const DWORD stored = m_record.GetDword(phoneAt(i) + L::kPhoneKind);
        const int shown = combo ? combo->findData(static_cast<uint>(stored)) : -1;
        // Compares with the index OnInitDialog showed, not with the stored value. A stored kind of
        // 7 is not found, gives -1 and shows as index 0; if the list still stands at 0, the 7 is
        // kept.
        if (combo && combo->currentIndex() != std::max(0, shown))
            m_record.SetDword(phoneAt(i) + L::kPhoneKind, combo->currentData().toUInt());
    }
    // The choice of entry must name an entry that can be used.
    const DWORD chosen = m_record.dwSelectedEntry;
    // The choice is a byte offset into the record. The texts are already saved here, so a number
    // the user has just erased makes its entry unusable.
    const bool usable =
        IsPhoneEntryOffset(chosen)
            ? !m_record.GetText(chosen + L::kPhoneNumber, L::kPhoneNumberWidth).empty()
            : IsEmailEntryOffset(chosen) && !m_record.GetText(chosen, L::kEmailTextWidth).empty();
    if (usable)
        return;
    // The lowest entry with a number wins: with 0 and 1 empty and 2 filled, 2 is chosen. If none
    // has a number, the old choice stays.
    for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
        if (!m_record.GetText(phoneAt(i) + L::kPhoneNumber, L::kPhoneNumberWidth).empty()) {
            // The e-mail mark, the index and the offset describe the same choice and have to
            // change together.
            m_record.SetDword(L::kEmailSelected, 0);
            m_record.bytes[L::kSelectedIndex] = static_cast<BYTE>(i);
            m_record.dwSelectedEntry = static_cast<DWORD>(phoneAt(i));
            return;
        }
    }
}
