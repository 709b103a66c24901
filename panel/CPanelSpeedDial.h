// CPanelSpeedDial: dialling people of the phone book from the panel.
//
// The speed-dial menu (from the speed-dial key 5067 or a left click on the tray icon) lists the
// phone book's speed-dial persons; its commands 2024 + k dial person k of the last menu built.
// The tray icon's double click raises the panel and its right click shows the tray menu. The
// alphabet tabs (5096-5122) choose the letters the address list filters by, from the skin's
// strings 3000 + tab and 3050 + tab. The address list 5095's numbers menu (22222-22230) chooses
// which of the selected person's numbers the list dials; its keys scroll it.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <string>
#include <vector>

class CMenu;
class CPanelCommands;

class CPanelSpeedDial
{
public:
    static constexpr UINT kFirstSpeedDial = 2024;

    explicit CPanelSpeedDial(CPanelCommands& commands);

    // Fills the menu with one item per speed-dial person and remembers their ids.
    void BuildSpeedDialMenu(CMenu& menu);
    const std::vector<DWORD>& GetSpeedDialIds() const { return m_speedDialIds; }

    void OnSpeedDialList();
    void OnSpeedDial(UINT nID);
    // The tray icon's callback; always 1.
    LRESULT OnTrayNotify(UINT mouseMessage);
    void OnShowPanel();
    // The phone-book window, opened at the address list's selected person (bAtSelection) or
    // at none; the person picked there is dialled.
    void OnAddressBook(BOOL bAtSelection);

    void OnAlphabetTab(UINT nID);
    const std::string& GetFirstLetter() const;
    const std::string& GetLastLetter() const;

    // The address list 5095.
    void OnPersonNumbersMenu();
    void OnSelectPersonEntry(UINT nID);
    void OnAddressListStep(int nDirection);
    // A list window's selection changed: 0 for the address list, -1 for any other.
    LRESULT OnListSelChange(HWND hList);

private:
    CPanelCommands& m_commands;
    std::vector<DWORD> m_speedDialIds;
};
