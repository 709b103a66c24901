/*
 * Translates between a person record's chosen entry, kept as a flag and a byte offset, and the
 * small integers the entry list carries as item data. FillEntries builds the list and selects
 * through ChosenEntry; ChooseEntry writes a picked integer back into the address. Items are found
 * by their data and not by position, because entries without text or label are left out. IsUsable
 * and PickAndDial serve the same dialogs but do not touch the list.
 */
#include "windows/AddressEntries.h"

#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "windows/AddressDialer.h"
#include "windows/CPhoneBookDlg.h"

#include <QComboBox>

namespace L = AddrRecordLayout;

namespace addressentries {

namespace {

// The label fills what the address text leaves of an e-mail entry, so the two fields lie back to
// back.
constexpr std::size_t kEmailLabelWidth = L::kEmailEntrySize - L::kEmailTextWidth;

} // namespace

int ChosenEntry(const ADDR_RECORD& record)
{
    const DWORD offset = record.dwSelectedEntry;
    // Both the flag and the offset's range must say e-mail. An offset of kEmailEntries plus two
    // entry sizes gives 8 + 2 = 10, while telephone entry 3 gives plain 3.
    if (record.GetDword(L::kEmailSelected) != 0 && IsEmailEntryOffset(offset))
        return kFirstEmailEntry +
               static_cast<int>((offset - L::kEmailEntries) / L::kEmailEntrySize);
    if (IsPhoneEntryOffset(offset))
        return static_cast<int>((offset - L::kPhoneEntries) / L::kPhoneEntrySize);
    return kTypedEntry;
}

std::string EmailText(const ADDR_RECORD& record, std::size_t nIndex)
{
    return record.GetText(L::kEmailEntries + nIndex * L::kEmailEntrySize, L::kEmailTextWidth);
}

std::string EmailLabel(const ADDR_RECORD& record, std::size_t nIndex)
{
    return record.GetText(L::kEmailEntries + nIndex * L::kEmailEntrySize + L::kEmailTextWidth,
                          kEmailLabelWidth);
}

bool FillEntries(QComboBox& entries, const CMsgAddress& address, const std::string& typedText)
{
    entries.clear();
    ADDR_RECORD record;
    const bool bRecord = address.GetPersonRecord(record);
    if (bRecord) {
        for (std::size_t i = 0; i < L::kEmailCount; ++i) {
            const std::string label = EmailLabel(record, i);
            // With e-mail entry 0 empty and entry 1 filled, the first item of the list carries 9,
            // not 8.
            if (!EmailText(record, i).empty() && !label.empty())
                entries.addItem(QString::fromStdString(label),
                                kFirstEmailEntry + static_cast<int>(i));
        }
        for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
            const std::size_t at = L::kPhoneEntries + i * L::kPhoneEntrySize;
            const std::string number = record.GetText(at + L::kPhoneNumber, L::kPhoneNumberWidth);
            const std::string label = record.GetText(at + L::kPhoneText, L::kPhoneTextWidth);
            if (!number.empty() && !label.empty())
                entries.addItem(QString::fromStdString(label), static_cast<int>(i));
        }
    }
    if (bRecord && !(address.m_dwKind & kTypedByHand) && entries.count() > 0) {
        // findData answers -1 when the chosen entry is not listed. The first item is then shown as
        // selected, but the address itself is not changed here.
        const int chosen = entries.findData(ChosenEntry(record));
        entries.setCurrentIndex(chosen >= 0 ? chosen : 0);
        return true;
    }
    SelectTypedEntry(entries, typedText);
    return false;
}

bool ChooseEntry(CStoreContext& context, CMsgAddress& address, int nEntry)
{
    // Other values must be item data that FillEntries stored, because the offsets below are
    // computed from them without a range check.
    if (nEntry == kTypedEntry)
        return false;
    ADDR_RECORD record;
    address.GetPersonRecord(record);
    record.bytes[L::kSelectedIndex] = static_cast<BYTE>(nEntry);
    // Index byte, flag and offset have to agree, since ChosenEntry reads the last two back. Entry
    // 9 sets the flag and points at e-mail entry 1; entry 3 clears it and points at telephone
    // entry 3.
    if (nEntry >= kFirstEmailEntry) {
        record.SetDword(L::kEmailSelected, 1);
        record.dwSelectedEntry =
            static_cast<DWORD>(L::kEmailEntries + (nEntry - kFirstEmailEntry) * L::kEmailEntrySize);
    } else {
        record.SetDword(L::kEmailSelected, 0);
        record.dwSelectedEntry = static_cast<DWORD>(L::kPhoneEntries + nEntry * L::kPhoneEntrySize);
    }
    // The person's own texts stay as the list shows them.
    const std::string name = address.m_strName;
    // Both values are saved before SetPersonRecord fills the address from the record, and put back
    // after it.
    const std::int32_t unlisted = address.m_wReserved;
    address.SetPersonRecord(context, &record);
    address.m_strName = name;
    address.m_wReserved = unlisted;
    return true;
}

void SelectTypedEntry(QComboBox& entries, const std::string& typedText)
{
    int typed = entries.findData(kTypedEntry);
    // An item already there keeps its old text; typedText is used only for a new one, which goes
    // to the end of the list.
    if (typed < 0) {
        entries.addItem(QString::fromStdString(typedText), kTypedEntry);
        typed = entries.count() - 1;
    }
    entries.setCurrentIndex(typed);
}

bool IsUsable(CAppMailboxes& mailboxes, CAppLine& line, const CMsgAddress& address)
{
    switch (address.m_dwType) {
    case CMsgAddress::kTypeMailbox: {
        const LONG id = address.GetMailboxId(mailboxes.GetStoreContext());
        const CMailboxIndex* index = mailboxes.GetMailboxIndex();
        // The sign is tested before the cast, as a negative id would become a large unsigned
        // number and be looked up as such.
        return id >= 0 && index && index->FindEntry(static_cast<DWORD>(id));
    }
    case CMsgAddress::kTypeFax:
    case CMsgAddress::kTypeVoice: {
        std::string dialable;
        // The stored address is in display form, so it is translated first and the result is what
        // gets judged.
        line.TranslateDisplayableAddress(address.m_strAddress.c_str(), dialable, FALSE, nullptr);
        return line.IsDialable(dialable) != FALSE;
    }
    case CMsgAddress::kTypeEmailEntry:
    case CMsgAddress::kTypeMailboxEmail:
        return !address.m_strAddress.empty();
    default:
        return true;
    }
}

bool PickAndDial(const CAppImageLists& images, const CResourceModuleStack& resources, CWnd* pOwner,
                 CStoreContext& context, ADDR_RECORD& record)
{
    record = ADDR_RECORD();
    // The record goes in marked as a new person, so the phone book starts from no existing entry.
    record.SetDword(L::kEntryId, L::kNewPerson);
    if (GetAddressBook(images, resources, pOwner, record, 0) != CPhoneBookDlg::kPicked)
        return false;
    // The person picked there is called, not taken as the dialog's address.
    CMsgAddress address;
    address.SetPersonRecord(context, &record);
    DialAddress(address);
    // True means that a person was picked; whether a dialer took the address is not passed on.
    return true;
}

} // namespace addressentries
