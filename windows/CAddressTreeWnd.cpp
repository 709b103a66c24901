/*
 * Turns the selected phone-book entry into one address and shows it in two fields of the parent
 * panel. UpdateSelection asks the book for the entry's person, SetPerson builds the record with
 * the chosen number and stores it in m_address, and ShowSelectedAddress then reads m_address, so
 * it has to run last. Filtering and sorting touch only the items' shown flags and order, never the
 * address.
 */
#include "windows/CAddressTreeWnd.h"

#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "platform/addrbook/CAddressBook.h"
#include "resources/module/WindowsIds.h"
#include "store/CStoreContext.h"
#include "windows/CAddressTreeObject.h"
#include "windows/ResourceText.h"

namespace L = AddrRecordLayout;

namespace {

} // namespace

CAddressTreeWnd::CAddressTreeWnd(CAppMailboxes& mailboxes, CAppLine& line,
                                 const CAppImageLists& images,
                                 const CResourceModuleStack& resources)
    : CTreeWnd(images, resources), m_mailboxes(mailboxes), m_line(line)
{
    // Nothing is selected yet, so the address starts as the record of no person.
    SetPerson(L::kNoPerson);
}

void CAddressTreeWnd::ApplyFilter(const std::string& first, const std::string& last)
{
    if (!GetItems())
        return;
    for (CTreeObject* item : *GetItems())
        if (auto* entry = dynamic_cast<CAddressTreeObject*>(item))
            entry->ApplyFilter(first, last);
    // The shown flags have just changed, so the rows are counted again before the repaint. The
    // filter can be set before the window exists; then only the repaint is left out.
    CountRows();
    if (IsWindow())
        Invalidate(FALSE);
}

void CAddressTreeWnd::SortItems()
{
    if (!GetItems())
        return;
    // The list is reordered in place: only pointers move, so the selected object stays the same
    // object.
    auto& items = const_cast<ItemList&>(*GetItems());
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            auto* a = dynamic_cast<CAddressTreeObject*>(items[i]);
            auto* b = dynamic_cast<CAddressTreeObject*>(items[j]);
            // Each position is compared with the later ones and takes the smaller entry: C, A, B
            // becomes A, C, B and then A, B, C. A pair with an item of another type is left as it
            // stands.
            if (a && b && CAddressTreeObject::Compare(*a, *b) > 0)
                std::swap(items[i], items[j]);
        }
    }
}

void CAddressTreeWnd::UpdateSelection()
{
    auto* entry = dynamic_cast<CAddressTreeObject*>(GetSelectedItem());
    if (!entry) {
        // Without a selected entry both fields are emptied and the address is reset, so no earlier
        // person's number remains to be dialed.
        for (UINT field : {kNumberField, kNameField})
            if (CChildWnd* control = CChildWnd::GetDlgItem(GetParent(), field))
                control->SetWindowText({});
        SetPerson(L::kNoPerson);
        return;
    }
    const DWORD dwPerson = CAddressBook::Process().GetKXPersonID(entry->m_dwEntryId);
    if (dwPerson == L::kNewPerson)
        return;
    SetPerson(dwPerson);
    ShowSelectedAddress();
}

void CAddressTreeWnd::SetPerson(DWORD dwPersonId)
{
    // The id goes into the record first because GetPerson looks the person up by it. When the
    // lookup fails the id is put back to kNoPerson, which also skips the number choice below.
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, dwPersonId);
    if (dwPersonId != L::kNoPerson && !CAddressBook::Process().GetPerson(record).ok())
        record.SetDword(L::kEntryId, L::kNoPerson);
    // The panel's choice of number wins over the person's own, when that number exists.
    if (auto* entry = dynamic_cast<CAddressTreeObject*>(GetSelectedItem());
        entry && record.GetDword(L::kEntryId) != L::kNoPerson &&
        record.GetDword(L::kEmailSelected) == 0 && entry->m_nPhoneIndex >= 0 &&
        entry->m_nPhoneIndex < static_cast<int>(L::kPhoneCount) &&
        entry->m_nPhoneIndex != record.bytes[L::kSelectedIndex]) {
        // Byte offset of the chosen phone entry: index 2 lies two entry sizes after kPhoneEntries.
        // The selected index and dwSelectedEntry must name the same entry, so they are changed
        // together.
        const std::size_t at =
            L::kPhoneEntries + static_cast<std::size_t>(entry->m_nPhoneIndex) * L::kPhoneEntrySize;
        if (!record.GetText(at + L::kPhoneNumber, L::kPhoneNumberWidth).empty()) {
            record.bytes[L::kSelectedIndex] = static_cast<BYTE>(entry->m_nPhoneIndex);
            record.dwSelectedEntry = static_cast<DWORD>(at);
        } else {
            // The chosen number is gone from the person, so the entry forgets the choice and the
            // person's own selection stands.
            entry->m_nPhoneIndex = -1;
        }
    }
    SetPersonRecord(record);
}

void CAddressTreeWnd::SetPersonRecord(const ADDR_RECORD& record)
{
    // The address is emptied first, so nothing of the person before is carried into the new one.
    m_address.Copy(CMsgAddress());
    m_address.SetPersonRecord(m_mailboxes.GetStoreContext(), &record);
}

void CAddressTreeWnd::ShowSelectedAddress()
{
    CChildWnd* name = CChildWnd::GetDlgItem(GetParent(), kNameField);
    CChildWnd* number = CChildWnd::GetDlgItem(GetParent(), kNumberField);
    std::string strNumber = m_address.m_strAddress;
    std::string strName;
    ADDR_RECORD record;
    // dwSelectedEntry is an offset into the record, and 0 means no entry is chosen. The label of
    // an e-mail entry is what follows its first kEmailTextWidth bytes; a phone entry has its label
    // at kPhoneText.
    if (m_address.GetPersonRecord(record) && record.dwSelectedEntry != 0) {
        strName = record.GetDword(L::kEmailSelected) != 0
                      ? record.GetText(record.dwSelectedEntry + L::kEmailTextWidth,
                                       L::kEmailEntrySize - L::kEmailTextWidth)
                      : record.GetText(record.dwSelectedEntry + L::kPhoneText, L::kPhoneTextWidth);
    }
    // Both texts are replaced together, so a name never stands beside the "no number" text.
    // m_address itself is not changed.
    if (!m_line.IsDialable(strNumber)) {
        strName = LoadResourceText(Resources(), IDS_NO_NUMBER_NAME);
        strNumber = LoadResourceText(Resources(), IDS_NO_NUMBER_TEXT);
    }
    // Rewritten only when changed, so the panel's fields do not flicker.
    if (number && number->GetWindowText() != strNumber)
        number->SetWindowText(strNumber);
    if (name && name->GetWindowText() != strName)
        name->SetWindowText(strName);
}

std::string CAddressTreeWnd::EmptyText()
{
    // Items that exist while the list is empty to the eye are hidden by the letter range, which
    // gets its own text.
    return LoadResourceText(Resources(), GetItems() && !GetItems()->empty()
                                             ? IDS_ADDRESS_LIST_FILTERED
                                             : IDS_ADDRESS_LIST_EMPTY);
}

void CAddressTreeWnd::OnLButtonDblClk()
{
    if (DoubleClickEnabled() && GetSelectedItem() && m_dial)
        m_dial();
}
