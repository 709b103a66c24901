/*
 * Mirrors the phone book into tree items: the registered callback lands in OnNotify, which adds,
 * updates or removes items and then refreshes the list window if there is one. The items live in
 * two vectors, m_owned for the objects and m_items for the raw pointers handed to the window, so
 * both must change together. The filter letters are kept here and applied to new items as they
 * arrive, so a tab may be chosen before or after the entries come.
 */
#include "panel/CPanelAddressList.h"

#include "app/CAppImageLists.h"
#include "panel/CControlPanel.h"
#include "panel/CSkinBracket.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/resources/CResourceModule.h"
#include "windows/CAddressTreeObject.h"
#include "windows/CAddressTreeWnd.h"

#include <algorithm>

namespace {

constexpr UINT kFirstLetterString = 3000;
constexpr UINT kLastLetterString = 3050;
// The application's image list of phone-book entries.
constexpr int kAddressImages = 4;

// The skin's string wins over the alphabet: with base 3000, tab 2 loads string 3002 and falls back
// to "C" without it, while tab 26 falls back to an empty string.
std::string tabLetter(const CPanelApp& app, UINT nBase, int nTab)
{
    CSkinBracket skin(app.resources, app.settings);
    if (const auto text = skin.Module().LoadString(nBase + static_cast<UINT>(nTab)))
        return *text;
    return nTab < CPanelAddressList::kLastTab ? std::string(1, static_cast<char>('A' + nTab))
                                              : std::string();
}

} // namespace

CPanelAddressList::CPanelAddressList(CControlPanel& panel, const CPanelApp& app)
    : m_panel(panel), m_app(app)
{
}

CPanelAddressList::~CPanelAddressList()
{
    // The book's callback captures this, so the registration has to end before the object does.
    Unregister();
}

WORD CPanelAddressList::Register()
{
    if (m_wRegistration != 0)
        return m_wRegistration;
    CAddressBook& book = CAddressBook::Process();
    m_wRegistration = book.Register(
        m_panel.GetSafeHwnd(), 8,
        [this](void*, const AB_NOTIFICATION& notification, WORD wId) {
            return OnNotify(notification, wId);
        },
        nullptr);
    // The entries are requested only once the id is stored, because OnNotify drops a notification
    // whose id differs from m_wRegistration.
    if (m_wRegistration != 0)
        book.InsertKXEntries(m_wRegistration);
    return m_wRegistration;
}

void CPanelAddressList::Unregister()
{
    if (m_wRegistration == 0)
        return;
    CAddressBook::Process().UnRegister(m_wRegistration);
    m_wRegistration = 0;
}

std::string CPanelAddressList::FirstLetter(const CPanelApp& app, int nTab)
{
    return tabLetter(app, kFirstLetterString, nTab);
}

std::string CPanelAddressList::LastLetter(const CPanelApp& app, int nTab)
{
    return tabLetter(app, kLastLetterString, nTab);
}

void CPanelAddressList::SetFilterTab(int nTab)
{
    m_strFirstLetter = FirstLetter(m_app, nTab);
    m_strLastLetter = LastLetter(m_app, nTab);
    for (const auto& item : m_owned)
        item->ApplyFilter(m_strFirstLetter, m_strLastLetter);
    if (CAddressTreeWnd* window = Window()) {
        window->ApplyFilter(m_strFirstLetter, m_strLastLetter);
        // Another filter changes which rows exist, so the selection starts again at row 0.
        window->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 0);
        window->Invalidate(TRUE);
        window->UpdateWindow();
    }
}

CAddressTreeWnd* CPanelAddressList::Window() const
{
    return dynamic_cast<CAddressTreeWnd*>(m_panel.GetControl(kAddressList));
}

void CPanelAddressList::ShowInWindow()
{
    CAddressTreeWnd* window = Window();
    if (!window)
        return;
    window->SetItems(&m_items);
    window->SortItems();
    window->UpdateSelection();
}

void CPanelAddressList::Add(const AB_ENTRY& entry)
{
    auto item = std::make_unique<CAddressTreeObject>(entry.dwEntryId, entry.strDisplayName,
                                                     entry.strSortField);
    item->m_iImageList = m_app.images.GetImageList(kAddressImages) ? kAddressImages : -1;
    item->m_iImage = entry.iImage;
    item->ApplyFilter(m_strFirstLetter, m_strLastLetter);
    // The raw pointer is taken before the move below, which leaves item null.
    m_items.push_back(item.get());
    m_owned.push_back(std::move(item));
}

std::vector<CTreeObject*>::iterator CPanelAddressList::Find(DWORD dwEntryId)
{
    return std::ranges::find_if(m_items, [dwEntryId](const CTreeObject* item) {
        return static_cast<const CAddressTreeObject*>(item)->m_dwEntryId == dwEntryId;
    });
}

void CPanelAddressList::Refresh()
{
    CAddressTreeWnd* window = Window();
    if (!window)
        return;
    window->CountRows();
    window->Invalidate(TRUE);
    window->UpdateSelection();
}

LRESULT CPanelAddressList::OnNotify(const AB_NOTIFICATION& notification, WORD wId)
{
    if (wId != m_wRegistration)
        return 0;
    const AB_ENTRY& entry = notification.entry;
    switch (notification.dwCode) {
    case AB_ENTRY_ADDED:
        // An id that is already listed is not added twice, so an entry keeps a single item.
        if (Find(entry.dwEntryId) == m_items.end()) {
            Add(entry);
            Refresh();
        }
        break;
    case AB_ENTRY_CHANGED:
        if (auto it = Find(entry.dwEntryId); it != m_items.end()) {
            auto* item = static_cast<CAddressTreeObject*>(*it);
            item->SetDescription(entry.strDisplayName);
            item->m_strSortKey = entry.strSortField;
            item->m_iImage = entry.iImage;
            item->ApplyFilter(m_strFirstLetter, m_strLastLetter);
            // The sort key may have changed with the entry, so the order is restored before
            // Refresh counts the rows.
            if (CAddressTreeWnd* window = Window())
                window->SortItems();
            Refresh();
        }
        break;
    case AB_ENTRY_DELETED:
        if (auto it = Find(entry.dwEntryId); it != m_items.end()) {
            CTreeObject* item = *it;
            CAddressTreeWnd* window = Window();
            // The list forgets the item before it goes: its selection may point at it.
            const int nRow =
                window ? static_cast<int>(window->SendMessage(WM_TREEWND_GETSEL, 0, 0)) : 0;
            // The raw pointer was copied out beforehand because erase invalidates the iterator. It
            // leaves m_items before m_owned destroys the object.
            m_items.erase(it);
            std::erase_if(m_owned, [item](const auto& owned) { return owned.get() == item; });
            if (window) {
                const int nRows = window->CountRows();
                // The selection keeps its row where possible: if row 4 of five visible rows goes,
                // CountRows gives 4 and the selection moves to row 3. An emptied list asks for row
                // 0.
                window->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX,
                                    std::max(0, std::min(nRow, nRows - 1)));
            }
            Refresh();
        }
        break;
    case AB_ENTRIES_CLEARED:
        // The raw pointers go first, so m_items at no time holds a destroyed item.
        m_items.clear();
        m_owned.clear();
        Refresh();
        break;
    default:
        break;
    }
    return 0;
}
