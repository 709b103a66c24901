/*
 * Shows address book entries as sorted root items, with a group's members as children, and keeps
 * them in step with the book. Register comes first, since it stores the book and the id that the
 * other calls need. Changes arrive in OnAddressBookChange, which checks the id and passes them to
 * OnChange to add, update, delete or clear items. m_sortKeys holds the sort text of each root
 * entry and must change together with the root items, because InsertEntry finds a place by it.
 * Mailbox items can stand in the same tree and are left alone.
 */
#include "windows/CAddressBookTreeCtrl.h"

#include "platform/kxhelp/CSettings.h"
#include "windows/TreeObjectWidgets.h"

#include <QString>
#include <QTreeWidget>

namespace {

// The phone book's entries take their pictures from the application's image list of this kind.
constexpr int kEntryImageList = 4;

// Compares as Unicode text without regard to case, so "adams" and "Adams" count as equal.
int compareKeys(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}

} // namespace

CAddressBookTreeCtrl::~CAddressBookTreeCtrl()
{
    // The book holds a raw pointer to this control as its callback context, so the registration
    // must end before the object does.
    UnRegister();
}

WORD CAddressBookTreeCtrl::Register(CAddressBook& book, HWND hWnd)
{
    // A control has one registration at a time. This also sets the id to 0, so a notification sent
    // while the new registration is still being made is dropped by OnAddressBookChange.
    UnRegister();
    const WORD wId = book.Register(
        hWnd, kRegisterFlags,
        [](void* pContext, const AB_NOTIFICATION& notification, WORD wNotifiedId) {
            return OnAddressBookChange(pContext, notification, wNotifiedId);
        },
        this);
    // An id of 0 means no registration; book and id are stored only together, so a non-zero id
    // implies a book.
    if (wId != 0) {
        m_pBook = &book;
        m_wRegistrationId = wId;
    }
    return wId;
}

void CAddressBookTreeCtrl::UnRegister()
{
    if (m_pBook && m_wRegistrationId != 0)
        m_pBook->UnRegister(m_wRegistrationId);
    // Clearing both makes a second call harmless and turns away notifications that arrive later.
    m_pBook = nullptr;
    m_wRegistrationId = 0;
}

CAddressBook::SortPreference CAddressBookTreeCtrl::ReadSortPreference(const CSettings& settings)
{
    const auto bytes = settings.GetRegistryUserBinary("Kxadr", "SortPreference");
    if (!bytes || bytes->size() != 4)
        return CAddressBook::SortPreference::LastName;
    // The four bytes are put together lowest first: 1, 0, 0, 0 gives 1 and so first name. Other
    // values, like a missing or wrongly sized setting, mean last name.
    const DWORD value = DWORD((*bytes)[0]) | DWORD((*bytes)[1]) << 8 | DWORD((*bytes)[2]) << 16 |
                        DWORD((*bytes)[3]) << 24;
    return value == 1 ? CAddressBook::SortPreference::FirstName
                      : CAddressBook::SortPreference::LastName;
}

BOOL CAddressBookTreeCtrl::InsertEntries(CAddressBook::SortPreference preference)
{
    if (!m_pBook || !GetWidget())
        return FALSE;
    // Set before the book is asked for its entries, because FillMembers reads it when a group is
    // added.
    m_preference = preference;
    return m_pBook->InsertKXEntries(m_wRegistrationId, preference);
}

void CAddressBookTreeCtrl::DeleteEntries()
{
    if (m_pBook)
        m_pBook->DeleteEntries(m_wRegistrationId);
}

LRESULT CAddressBookTreeCtrl::OnAddressBookChange(void* pControl,
                                                  const AB_NOTIFICATION& notification, WORD wId)
{
    auto* pTree = static_cast<CAddressBookTreeCtrl*>(pControl);
    // Late or stray: a notification meant for another registration changes nothing here.
    if (!pTree || wId == 0 || wId != pTree->m_wRegistrationId || !pTree->GetWidget())
        return 0;
    return pTree->OnChange(notification);
}

LRESULT CAddressBookTreeCtrl::OnChange(const AB_NOTIFICATION& notification)
{
    switch (notification.dwCode) {
    case AB_ENTRY_ADDED: {
        HTREEITEM item = InsertEntry(notification.entry);
        // An added entry is also scrolled into view and selected, so the selection ends on the
        // last one added.
        EnsureVisible(item);
        SelectItem(item);
        return 1;
    }
    case AB_ENTRY_CHANGED:
        UpdateEntry(notification.entry);
        return 1;
    case AB_ENTRY_DELETED:
        DeleteEntry(notification.entry.dwEntryId);
        return 1;
    case AB_ENTRIES_CLEARED: {
        // The items are collected first, as deleting one during the walk would lose the way to its
        // next sibling.
        std::vector<HTREEITEM> entries;
        for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item))
            if (!IsMailboxItem(GetItemValue(*this, item)))
                entries.push_back(item);
        for (HTREEITEM item : entries)
            DeleteItem(item);
        m_sortKeys.clear();
        return 1;
    }
    default:
        return 0;
    }
}

HTREEITEM CAddressBookTreeCtrl::InsertEntry(const AB_ENTRY& entry)
{
    // Before the first root entry whose key sorts after the new one; mailboxes stay behind.
    HTREEITEM after = nullptr;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) {
        const DWORD dwValue = GetItemValue(*this, item);
        if (IsMailboxItem(dwValue))
            break;
        const auto key = m_sortKeys.find(dwValue);
        // Only a strictly greater key stops the walk, so an entry with an equal key goes after
        // those already there. With Adams, Baker and Clark shown, a second Baker lands between
        // Baker and Clark. An item without a stored key is passed over.
        if (key != m_sortKeys.end() && compareKeys(key->second, entry.strSortField) > 0)
            break;
        after = item;
    }
    // No predecessor means that the entry belongs at the very top, before any mailbox.
    HTREEITEM item = after ? InsertItemAfter(entry.strDisplayName, EntryIcon(entry),
                                             ItemData(entry.dwEntryId), TVI_ROOT, after)
                           : InsertItem(entry.strDisplayName, EntryIcon(entry),
                                        ItemData(entry.dwEntryId), TVI_ROOT, TreeInsert::First);
    m_sortKeys[entry.dwEntryId] = entry.strSortField;
    if (entry.bGroup)
        FillMembers(item, entry.dwEntryId);
    return item;
}

void CAddressBookTreeCtrl::FillMembers(HTREEITEM group, DWORD dwGroupId)
{
    // The children are rebuilt from nothing, so members that have left the group vanish. The new
    // ones stand in the order the book gives, not sorted, and a member that cannot be read is left
    // out.
    while (HTREEITEM child = GetChildItem(group))
        DeleteItem(child);
    for (DWORD dwMember : m_pBook->GroupMembers(dwGroupId)) {
        if (const auto member = m_pBook->GetEntry(dwMember, m_preference))
            InsertItem(member->strDisplayName, EntryIcon(*member), ItemData(dwMember), group,
                       TreeInsert::Last);
    }
}

void CAddressBookTreeCtrl::UpdateEntry(const AB_ENTRY& entry)
{
    // An entry can show up several times: once at the root and once under each group it belongs
    // to. Only the root item of a group gets children, so groups are not nested deeper.
    for (HTREEITEM item : ItemsOf(entry.dwEntryId)) {
        SetItemText(item, entry.strDisplayName);
        item->setIcon(0, EntryIcon(entry));
        if (entry.bGroup && !GetParentItem(item))
            FillMembers(item, entry.dwEntryId);
    }
    // Read before the root item may be deleted below, which would change the selection.
    HTREEITEM selected = GetSelectedItem();
    const bool bSelected = selected && GetItemValue(*this, selected) == entry.dwEntryId;
    // A new sort key moves the root entry to its new place; selecting it there tells the owner.
    const auto key = m_sortKeys.find(entry.dwEntryId);
    if (key != m_sortKeys.end() && key->second != entry.strSortField) {
        const bool bRootSelected = selected == FindEntry(entry.dwEntryId);
        // The old item and its key must be gone before InsertEntry runs, or the entry would be
        // placed in relation to itself.
        DeleteItem(FindEntry(entry.dwEntryId));
        m_sortKeys.erase(key);
        HTREEITEM item = InsertEntry(entry);
        // The selection follows only if it was on the root item. If it was on the same person
        // under a group, that item still exists, and the owner is told by the notification below.
        if (bRootSelected) {
            SelectItem(item);
            return;
        }
    }
    // The selected item shows the changed entry: the owner reads it again, as on a new
    // selection.
    if (bSelected) {
        NMTREEVIEW nm;
        nm.code = TVN_SELCHANGED;
        // Old and new item are the same on purpose, since the selection has not moved, only its
        // content has changed.
        nm.itemOld = GetSelectedItem();
        nm.itemNew = nm.itemOld;
        Notify(nm);
    }
}

void CAddressBookTreeCtrl::DeleteEntry(DWORD dwEntryId)
{
    // Root items go last: a member item may lie under a group that is deleted too.
    std::vector<HTREEITEM> items = ItemsOf(dwEntryId);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        DeleteItem(*it);
    m_sortKeys.erase(dwEntryId);
}

std::vector<HTREEITEM> CAddressBookTreeCtrl::ItemsOf(DWORD dwEntryId) const
{
    // Each root item is listed before its own children, and DeleteEntry relies on this when it
    // goes through the result backwards.
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) {
        if (IsMailboxItem(GetItemValue(*this, item)))
            continue;
        if (GetItemValue(*this, item) == dwEntryId)
            items.push_back(item);
        for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
            if (GetItemValue(*this, child) == dwEntryId)
                items.push_back(child);
    }
    return items;
}

HTREEITEM CAddressBookTreeCtrl::FindEntry(DWORD dwEntryId) const
{
    // Only root items are searched, so a person shown just as a group member gives null.
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item))
        if (GetItemValue(*this, item) == dwEntryId)
            return item;
    return nullptr;
}

BOOL CAddressBookTreeCtrl::IsAddressable(HTREEITEM item) const
{
    if (!item || !m_pBook)
        return FALSE;
    const DWORD dwValue = GetItemValue(*this, item);
    if (IsMailboxItem(dwValue))
        return FALSE;
    // The entry is read afresh, so an item whose entry has left the book cannot be addressed.
    const auto entry = m_pBook->GetEntry(dwValue);
    if (!entry)
        return FALSE;
    // A group counts only while it shows at least one member; a single person always does.
    return !entry->bGroup || GetChildItem(item) != nullptr;
}

DWORD CAddressBookTreeCtrl::GetItemValue(const CTreeCtrl& tree, HTREEITEM item)
{
    // The item data of this tree is a number stored in a pointer, not an object. It must never be
    // dereferenced or deleted, unlike the addresses that the recipient trees carry.
    return static_cast<DWORD>(reinterpret_cast<quintptr>(tree.GetItemData(item)));
}

void* CAddressBookTreeCtrl::ItemData(DWORD dwValue)
{
    // Widening to pointer size first lets every DWORD come back unchanged: entry 7 is stored as
    // pointer value 7 and read as 7.
    return reinterpret_cast<void*>(static_cast<quintptr>(dwValue));
}

QIcon CAddressBookTreeCtrl::EntryIcon(const AB_ENTRY& entry) const
{
    return SharedImage(m_images, kEntryImageList, entry.iImage);
}
