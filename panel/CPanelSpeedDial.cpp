#include "panel/CPanelSpeedDial.h"

#include "panel/CControlPanel.h"
#include "panel/CControlToggleButton.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelDisplay.h"
#include "panel/CSkinBracket.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMsgAddress.h"
#include "windows/CPhoneBookDlg.h"
#include "windows/SpeedDialMenu.h"

#include <QCursor>
#include <QWidget>

namespace {

constexpr UINT kSpeedDialKey = 5067;
constexpr UINT kFirstTab = 5096;
constexpr UINT kFirstLetterString = 3000;
constexpr UINT kLastLetterString = 3050;
constexpr int kLastTab = 26;
// The kind of an address the phone book's phone or e-mail entry gave.
constexpr DWORD kKindPhoneBookEntry = 0x100000;

} // namespace

CPanelSpeedDial::CPanelSpeedDial(CPanelCommands& commands) : m_commands(commands) {}

void CPanelSpeedDial::BuildSpeedDialMenu(CMenu& menu)
{
    m_speedDialIds.clear();
    CAddressBook* book = m_commands.AddressBook();
    if (!book)
        return;
    const auto bytes = kxhelpGetRegistryUserBinary("\\Kxadr", "SortPreference");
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
    QPoint at = QCursor::pos();
    if (CChildWnd* key = m_commands.Panel().GetControl(kSpeedDialKey))
        at = key->GetWidget()->mapToGlobal(QPoint(key->GetWidget()->width(), 0));
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x(), at.y(), &m_commands.Panel());
}

void CPanelSpeedDial::OnSpeedDial(UINT nID)
{
    const std::size_t k = nID - kFirstSpeedDial;
    CAddressBook* book = m_commands.AddressBook();
    if (k >= m_speedDialIds.size() || !book)
        return;
    ADDR_RECORD record;
    record.SetDword(AddrRecordLayout::kEntryId, m_speedDialIds[k]);
    if (!book->GetPerson(record))
        return;
    CMsgAddress address;
    address.SetPersonRecord(&record);
    // A person without a phone-book number entry is dialled as a number the user typed. (The
    // store marks a number from a phone entry with a kind of its own.)
    if ((address.m_dwKind & kKindPhoneBookEntry) == 0 &&
        address.m_dwKind != CMsgAddress::kKindNumberFromPhone)
        address.m_dwKind = CPanelDialer::kTypedNumberKind;
    m_commands.Dialer().ContactAddress(address, FALSE, FALSE);
}

LRESULT CPanelSpeedDial::OnTrayNotify(UINT mouseMessage)
{
    const QPoint cursor = QCursor::pos();
    CControlPanel& panel = m_commands.Panel();
    // The desktop's tray reports a click as the button's release.
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        CMenu menu;
        BuildSpeedDialMenu(menu);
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

void CPanelSpeedDial::OnAddressBook()
{
    ADDR_RECORD record;
    record.SetDword(AddrRecordLayout::kEntryId, AddrRecordLayout::kNewPerson);
    if (GetAddressBook(&m_commands.Panel(), record, 0) != CPhoneBookDlg::kPicked)
        return;
    CMsgAddress address;
    address.SetPersonRecord(&record);
    m_commands.Dialer().ContactAddress(address, FALSE, FALSE);
}

void CPanelSpeedDial::OnShowPanel()
{
    m_commands.Display().BringToFront(FALSE);
}

void CPanelSpeedDial::OnAlphabetTab(UINT nID)
{
    CControlPanel& panel = m_commands.Panel();
    const int nTab = static_cast<int>(nID - kFirstTab);
    if (nTab < 0 || nTab > kLastTab)
        return;
    if (nTab != panel.GetAlphabetTab()) {
        const UINT nOld = kFirstTab + static_cast<UINT>(panel.GetAlphabetTab());
        if (auto* old = dynamic_cast<CControlToggleButton*>(panel.GetControl(nOld)))
            old->Uncheck();
        panel.SetAlphabetTab(nTab);
        if (auto* tab = dynamic_cast<CControlToggleButton*>(panel.GetControl(nID)))
            tab->Check();
    }
    // The skin names the letters; without its strings the tabs are A to Z and the last tab
    // filters nothing.
    const auto letter = [nTab](UINT nBase) {
        const auto text =
            CResourceModuleStack::Process().Current().LoadString(nBase + static_cast<UINT>(nTab));
        if (text)
            return *text;
        return nTab < kLastTab ? std::string(1, static_cast<char>('A' + nTab)) : std::string();
    };
    CSkinBracket skin;
    m_strFirstLetter = letter(kFirstLetterString);
    m_strLastLetter = letter(kLastLetterString);
}
