// CPanelAddressList: the phone-book entries the panel's address list (item 5095) shows.
//
// The panel registers with the process's phone book when it is created; the book delivers its
// entries and, from then on, every entry added, changed or deleted, and this list keeps one
// CAddressTreeObject per entry in step with it. The alphabet tab in force decides the filter
// letters (the skin's strings 3000 + tab and 3050 + tab; without them A to Z, and the last tab
// filters nothing). Whenever the panel has an address list window, it shows these items; a
// change repaints it and re-reads its selection.
#pragma once

#include "panel/CPanelApp.h"
#include "platform/base/WinTypes.h"
#include "windows/CTreeWnd.h"

#include <memory>
#include <string>
#include <vector>

class CAddressTreeObject;
class CAddressTreeWnd;
class CControlPanel;
struct AB_ENTRY;
struct AB_NOTIFICATION;

class CPanelAddressList
{
public:
    static constexpr UINT kAddressList = 5095;
    static constexpr int kLastTab = 26;

    CPanelAddressList(CControlPanel& panel, const CPanelApp& app);
    ~CPanelAddressList();
    CPanelAddressList(const CPanelAddressList&) = delete;
    CPanelAddressList& operator=(const CPanelAddressList&) = delete;

    // Registers with the phone book and takes its entries; the registration id, 0 when the book
    // is closed.
    WORD Register();
    void Unregister();
    WORD GetRegistration() const { return m_wRegistration; }

    // The phone book's notification for the registration.
    LRESULT OnNotify(const AB_NOTIFICATION& notification, WORD wId);

    // The letters of an alphabet tab, read from the current skin.
    static std::string FirstLetter(const CPanelApp& app, int nTab);
    static std::string LastLetter(const CPanelApp& app, int nTab);
    // The tab's letters become the filter of every item and of the list window.
    void SetFilterTab(int nTab);
    const std::string& GetFirstLetter() const { return m_strFirstLetter; }
    const std::string& GetLastLetter() const { return m_strLastLetter; }

    const CTreeWnd::ItemList& GetItems() const { return m_items; }
    // The panel's address list window; null when the skin has none.
    CAddressTreeWnd* Window() const;
    // The window (sorted) shows the items again.
    void ShowInWindow();

private:
    void Add(const AB_ENTRY& entry);
    std::vector<CTreeObject*>::iterator Find(DWORD dwEntryId);
    // A change of the items: the window is repainted and its selection read again.
    void Refresh();

    CControlPanel& m_panel;
    CPanelApp m_app;
    WORD m_wRegistration = 0;
    std::vector<std::unique_ptr<CAddressTreeObject>> m_owned;
    CTreeWnd::ItemList m_items;
    std::string m_strFirstLetter;
    std::string m_strLastLetter;
};
