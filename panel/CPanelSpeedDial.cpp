/*
 * Turns menu choices, tray clicks and list selections into addresses to dial or into a new state
 * of the address list. Speed dialling takes two steps: building the menu fills m_speedDialIds, and
 * the command that comes back is an index into it. Speed dial and the phone book both end in the
 * dialer's ContactAddress, with an address made from a person record. The alphabet tabs and the
 * numbers menu change what the address list shows and dial nothing.
 */
#include "panel/CPanelSpeedDial.h"

#include "app/CAppMailboxes.h"
#include "app/CAppShell.h"
#include "panel/CControlPanel.h"
#include "panel/CControlToggleButton.h"
#include "panel/CPanelAddressList.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelOemServer.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"
#include "windows/CAddressTreeObject.h"
#include "windows/CAddressTreeWnd.h"
#include "windows/CPhoneBookDlg.h"
#include "windows/SpeedDialMenu.h"

#include <QCursor>
#include <QWidget>

namespace {

constexpr UINT kSpeedDialKey = 5067;
constexpr UINT kFirstTab = 5096;
constexpr UINT kShownNumber = 5093;
constexpr UINT kMessageList = 5046;
// The phone entries take the commands from 22222 up and the e-mail entry takes 22230, which is
// index 8. The phone count must therefore not exceed 8, or a phone entry would share the e-mail
// command.
constexpr UINT kFirstPersonEntry = 22222;
constexpr UINT kEmailPersonEntry = 22230;
constexpr UINT kNumbersMenuKeys[] = {5094, 6411, 6412};
constexpr WPARAM kLineUp = 0;   // SB_LINEUP
constexpr WPARAM kLineDown = 1; // SB_LINEDOWN
namespace L = AddrRecordLayout;
// The kind of an address the phone book's phone or e-mail entry gave.
constexpr DWORD kKindPhoneBookEntry = 0x100000;

} // namespace

CPanelSpeedDial::CPanelSpeedDial(CPanelCommands& commands) : m_commands(commands) {}

void CPanelSpeedDial::BuildSpeedDialMenu(CMenu& menu)
{
    // Cleared before the address book is asked for, so that without a book the ids of an earlier
    // menu are gone and OnSpeedDial ignores their commands.
    m_speedDialIds.clear();
    CAddressBook* book = m_commands.AddressBook();
    if (!book)
        return;
    const auto bytes = m_commands.App().settings.GetRegistryUserBinary("\\Kxadr", "SortPreference");
    // Only a value of exactly four bytes whose first byte is 1 sorts by first name; a missing
    // value or one of another size falls back to the last name.
    const bool byFirstName = bytes && bytes->size() == 4 && (*bytes)[0] == 1;
    const auto preference = byFirstName ? CAddressBook::SortPreference::FirstName
                                        : CAddressBook::SortPreference::LastName;
    GenerateSpeedDialListMenu(*book, kFirstSpeedDial, menu, m_speedDialIds, preference);
}

void CPanelSpeedDial::OnSpeedDialList()
{
    if (m_commands.IsRecentRing())
        return m_commands.Refuse(IDS_PANEL_DIAL_DURING_RING, TRUE);
    CMenu menu;
    BuildSpeedDialMenu(menu);
    if (m_speedDialIds.empty())
        return m_commands.Refuse(IDS_PANEL_NO_SPEED_DIAL, FALSE);
    // The menu opens at the top right corner of the speed-dial key, or at the mouse when the
    // layout has no such key.
    QPoint at = QCursor::pos();
    if (CChildWnd* key = m_commands.Panel().GetControl(kSpeedDialKey))
        at = key->GetWidget()->mapToGlobal(QPoint(key->GetWidget()->width(), 0));
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x(), at.y(), &m_commands.Panel());
}

void CPanelSpeedDial::OnSpeedDial(UINT nID)
{
    // The third person has the command kFirstSpeedDial + 2, so k is 2. The subtraction is
    // unsigned: a command below the range wraps to a huge k and fails the size test with those
    // above it.
    const std::size_t k = nID - kFirstSpeedDial;
    CAddressBook* book = m_commands.AddressBook();
    if (k >= m_speedDialIds.size() || !book)
        return;
    ADDR_RECORD record;
    // The entry id is all that GetPerson is given to find the person by; if it fails, for instance
    // because the person was deleted since the menu was built, nothing is dialled.
    record.SetDword(AddrRecordLayout::kEntryId, m_speedDialIds[k]);
    if (!book->GetPerson(record))
        return;
    CMsgAddress address;
    address.SetPersonRecord(m_commands.App().mailboxes.GetStoreContext(), &record);
    // A person without a phone-book number entry is dialled as a number the user typed. (The
    // store marks a number from a phone entry with a kind of its own.)
    if ((address.m_dwKind & kKindPhoneBookEntry) == 0 &&
        address.m_dwKind != CMsgAddress::kKindNumberFromPhone)
        address.m_dwKind = CPanelDialer::kTypedNumberKind;
    m_commands.Dialer().ContactAddress(address, FALSE, FALSE);
}

LRESULT CPanelSpeedDial::OnTrayNotify(UINT mouseMessage)
{
    // Read before the menu is built, so the menu opens where the click was even if the mouse moves
    // on meanwhile.
    const QPoint cursor = QCursor::pos();
    CControlPanel& panel = m_commands.Panel();
    // The desktop's tray reports a click as the button's release.
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        CMenu menu;
        BuildSpeedDialMenu(menu);
        // An empty list shows nothing here, where the speed-dial key would give a refusal.
        if (menu.GetMenuItemCount() > 0)
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x(), cursor.y(), &panel);
        break;
    }
    case WM_LBUTTONDBLCLK:
        m_commands.Display().BringToFront(TRUE);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (const auto menu = CMenu::Load(IDM_PANEL_TRAY)) {
            if (CMenu* popup = menu->GetSubMenu(0)) {
                popup->SetDefaultItem(popup->GetMenuItemID(0));
                TrackPopupMenu(*popup, TPM_RIGHTBUTTON, cursor.x(), cursor.y(), &panel);
            }
        }
        break;
    default:
        break;
    }
    return 1;
}

void CPanelSpeedDial::OnAddressBook(BOOL bAtSelection)
{
    // 0 stands for no starting person. It stays 0 without a selected entry or an address book, and
    // a kNewPerson answer is turned back into it.
    DWORD dwInitial = 0;
    if (CAddressTreeWnd* list = m_commands.Panel().GetAddressList().Window();
        list && bAtSelection) {
        if (const auto* entry = dynamic_cast<const CAddressTreeObject*>(list->GetSelectedItem())) {
            if (CAddressBook* book = m_commands.AddressBook()) {
                const DWORD dwPerson = book->GetKXPersonID(entry->m_dwEntryId);
                dwInitial = dwPerson == L::kNewPerson ? 0 : dwPerson;
            }
        }
    }
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    if (GetAddressBook(m_commands.App().images, m_commands.App().resources, &m_commands.Panel(),
                       record, dwInitial) != CPhoneBookDlg::kPicked)
        return;
    CMsgAddress address;
    address.SetPersonRecord(m_commands.App().mailboxes.GetStoreContext(), &record);
    m_commands.Dialer().ContactAddress(address, FALSE, FALSE);
}

void CPanelSpeedDial::OnShowPanel()
{
    m_commands.Display().BringToFront(FALSE);
}

void CPanelSpeedDial::OnAlphabetTab(UINT nID)
{
    CControlPanel& panel = m_commands.Panel();
    // Tab 5096 gives 0 and 5099 gives 3; an id just below the range, such as 5095, gives -1 and is
    // turned away.
    const int nTab = static_cast<int>(nID - kFirstTab);
    if (nTab < 0 || nTab > CPanelAddressList::kLastTab)
        return;
    if (nTab != panel.GetAlphabetTab()) {
        // The old tab's key must be worked out before SetAlphabetTab replaces the number, or the
        // old button would stay checked.
        const UINT nOld = kFirstTab + static_cast<UINT>(panel.GetAlphabetTab());
        if (auto* old = dynamic_cast<CControlToggleButton*>(panel.GetControl(nOld)))
            old->Uncheck();
        panel.SetAlphabetTab(nTab);
        if (auto* tab = dynamic_cast<CControlToggleButton*>(panel.GetControl(nID)))
            tab->Check();
    }
    // Runs for the current tab as well, so pressing it again sets the filter anew while the
    // buttons stay as they are.
    panel.GetAddressList().SetFilterTab(nTab);
}

const std::string& CPanelSpeedDial::GetFirstLetter() const
{
    return m_commands.Panel().GetAddressList().GetFirstLetter();
}

const std::string& CPanelSpeedDial::GetLastLetter() const
{
    return m_commands.Panel().GetAddressList().GetLastLetter();
}

// --- The address list -------------------------------------------------------------------------

void CPanelSpeedDial::OnPersonNumbersMenu()
{
    CControlPanel& panel = m_commands.Panel();
    CAddressTreeWnd* list = panel.GetAddressList().Window();
    if (!list)
        return;
    ADDR_RECORD record;
    // Whatever a failed call left in the record is dropped, so the menu is not built from
    // half-read data.
    if (!list->GetAddress().GetPersonRecord(record))
        record = ADDR_RECORD();
    // The number the list shows already is no choice.
    CChildWnd* shown = panel.GetControl(kShownNumber);
    const std::string strShown = shown ? shown->GetWindowText() : std::string();
    CMenu menu;
    // An entry needs both an address and a text, and its text must differ from the one in control
    // 5093.
    const auto offer = [&](UINT nID, const std::string& address, const std::string& text) {
        if (!address.empty() && !text.empty() && text != strShown)
            menu.AppendMenu(MF_STRING, nID, text);
    };
    // The e-mail entry holds two texts in a row: the address in the first kEmailTextWidth bytes,
    // the text to show in the rest.
    offer(kEmailPersonEntry, record.GetText(L::kEmailEntries, L::kEmailTextWidth),
          record.GetText(L::kEmailEntries + L::kEmailTextWidth,
                         L::kEmailEntrySize - L::kEmailTextWidth));
    for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
        const std::size_t at = L::kPhoneEntries + i * L::kPhoneEntrySize;
        offer(kFirstPersonEntry + static_cast<UINT>(i),
              record.GetText(at + L::kPhoneNumber, L::kPhoneNumberWidth),
              record.GetText(at + L::kPhoneText, L::kPhoneTextWidth));
    }
    if (menu.GetMenuItemCount() == 0)
        return m_commands.Refuse(IDS_PANEL_NO_OTHER_NUMBER, FALSE);
    // The first of these keys that the layout has places the menu; with none of them no menu
    // opens.
    for (UINT nKey : kNumbersMenuKeys) {
        if (CChildWnd* key = panel.GetControl(nKey)) {
            const QPoint at = key->GetWidget()->mapToGlobal(QPoint(key->GetWidget()->width(), 0));
            TrackPopupMenu(menu, 0, at.x(), at.y(), &panel);
            return;
        }
    }
}

void CPanelSpeedDial::OnSelectPersonEntry(UINT nID)
{
    CAddressTreeWnd* list = m_commands.Panel().GetAddressList().Window();
    ADDR_RECORD record;
    if (!list || !list->GetAddress().GetPersonRecord(record))
        return;
    // Reverses the numbering of OnPersonNumbersMenu: 22224 gives phone entry 2, and 22230 gives 8,
    // which counts as e-mail because it is not below the phone count.
    const std::size_t i = nID - kFirstPersonEntry;
    if (auto* entry = dynamic_cast<CAddressTreeObject*>(list->GetSelectedItem()))
        entry->m_nPhoneIndex = static_cast<int>(i);
    const bool bEmail = i >= L::kPhoneCount;
    record.SetDword(L::kEmailSelected, bEmail ? 1 : 0);
    record.bytes[L::kSelectedIndex] = static_cast<BYTE>(i);
    // An offset into the record, not an index: phone entry 2 lies two entry sizes after
    // kPhoneEntries, while e-mail has a single place.
    record.dwSelectedEntry =
        static_cast<DWORD>(bEmail ? L::kEmailEntries : L::kPhoneEntries + i * L::kPhoneEntrySize);
    // The record is a local one, so the choice reaches the list only through this call, which has
    // to come before the list shows the address.
    list->SetPersonRecord(record);
    list->ShowSelectedAddress();
}

void CPanelSpeedDial::OnAddressListStep(int nDirection)
{
    if (CAddressTreeWnd* list = m_commands.Panel().GetAddressList().Window())
        list->SendMessage(WM_VSCROLL, nDirection < 0 ? kLineUp : kLineDown,
                          HwndToParam(list->GetSafeHwnd()));
}

// Returns 0 when the address list sent the notice and -1 for any other window, the message list
// included, even after its row was reported.
LRESULT CPanelSpeedDial::OnListSelChange(HWND hList)
{
    if (CAddressTreeWnd* list = m_commands.Panel().GetAddressList().Window();
        list && list->GetSafeHwnd() == hList) {
        list->UpdateSelection();
        return 0;
    }
    // The phone proxy hears which message the user picked, unless its device did the picking.
    CPanelOemServer* oem = m_commands.Oem();
    auto* messages = dynamic_cast<CTreeWnd*>(m_commands.Panel().GetControl(kMessageList));
    // A set device-request flag means the device made the selection itself, and reporting it back
    // would only echo it. The selection counts from 0 and the report from 1, so index 4 goes out
    // as row 5.
    if (oem && !oem->GetDeviceRequest() && m_commands.App().shell.IsPhoneProxyServerInstalled() &&
        messages && messages->GetSafeHwnd() == hList)
        oem->ReportSelectedMessage(
            static_cast<int>(messages->SendMessage(WM_TREEWND_GETSEL, 0, 0)) + 1);
    return -1;
}
