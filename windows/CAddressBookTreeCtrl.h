// CAddressBookTreeCtrl: the source tree of the address dialogs (recipients, dial, forward
// address): a tree control that the phone book fills and keeps current.
//
// The dialog registers the control with the book (Register), which then delivers the entries
// (InsertEntries) and every later change as notifications to OnAddressBookChange: a person or a
// group is added at its place in sort order (a group with its members as children), changed in
// every item that shows it (a selected one is announced again with TVN_SELCHANGED, so the dialog
// reads the entry again), or deleted from all of them; "all cleared" empties the book's items.
// A notification for another registration changes nothing. Items carry a 32-bit item value: the
// entry id for the book's entries (below kMailboxItem), kMailboxItem | mailbox id for the local
// mailboxes a dialog adds itself, which the book's notifications leave alone. The control
// unregisters itself when it goes. Its items' icons come from the image lists the dialog lends.
#pragma once

#include "platform/addrbook/CAddressBook.h"
#include "platform/win/ui/CTreeCtrl.h"

#include <map>
#include <string>

class CAppImageLists;
class CSettings;

class CAddressBookTreeCtrl : public CTreeCtrl
{
public:
    static constexpr DWORD kMailboxItem = 0xFFFF0000;
    // The flags a dialog's source tree registers with.
    static constexpr DWORD kRegisterFlags = 0x1002;

    explicit CAddressBookTreeCtrl(const CAppImageLists& images) : m_images(images) {}
    ~CAddressBookTreeCtrl();

    // Registers the control with the book and keeps the id; 0 when the book is closed. A control
    // registered before is unregistered first.
    WORD Register(CAddressBook& book, HWND hWnd);
    void UnRegister();
    WORD GetRegistrationId() const { return m_wRegistrationId; }
    CAddressBook* GetAddressBook() const { return m_pBook; }

    // The user's sort order of the book's lists ("\Kxadr" "SortPreference"; by last name when
    // not set).
    static CAddressBook::SortPreference ReadSortPreference(const CSettings& settings);
    // Fills the control with the book's entries in that sort order; FALSE when unregistered.
    BOOL InsertEntries(CAddressBook::SortPreference preference);
    // Removes the book's entries (the dialog's own items stay).
    void DeleteEntries();

    // The callback a registration passes to the book, with the control as its context.
    static LRESULT OnAddressBookChange(void* pControl, const AB_NOTIFICATION& notification,
                                       WORD wId);

    static DWORD GetItemValue(const CTreeCtrl& tree, HTREEITEM item);
    static void* ItemData(DWORD dwValue);
    static bool IsMailboxItem(DWORD dwValue) { return dwValue >= kMailboxItem; }
    // The root item of a book entry, or null.
    HTREEITEM FindEntry(DWORD dwEntryId) const;
    // A person, or a group with members, can be addressed.
    BOOL IsAddressable(HTREEITEM item) const;

private:
    LRESULT OnChange(const AB_NOTIFICATION& notification);
    HTREEITEM InsertEntry(const AB_ENTRY& entry);
    void FillMembers(HTREEITEM group, DWORD dwGroupId);
    void UpdateEntry(const AB_ENTRY& entry);
    void DeleteEntry(DWORD dwEntryId);
    // Every item of the book's entry, members under groups included.
    std::vector<HTREEITEM> ItemsOf(DWORD dwEntryId) const;
    QIcon EntryIcon(const AB_ENTRY& entry) const;

    const CAppImageLists& m_images;
    CAddressBook* m_pBook = nullptr;
    WORD m_wRegistrationId = 0;
    CAddressBook::SortPreference m_preference = CAddressBook::SortPreference::LastName;
    // The sort keys of the root entries, which place a new entry.
    std::map<DWORD, std::string> m_sortKeys;
};
