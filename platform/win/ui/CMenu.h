// CMenu: the one menu model of the windows: a list of items, each a command (id and text), a
// separator or a pop-up that owns its own CMenu. Menus come from menu resources (Load) and are
// changed by position or by command id as the windows need (delete a pop-up, insert a copy of
// another menu's pop-up). A frame turns its menu into the Qt menu bar; a pop-up is shown through
// TrackPopupMenu, the one entry through which every context menu passes.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class QMenu;
class CCmdUI;
struct MenuItem;

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_MENU_GRAYED = 0x0001;
inline constexpr UINT MF_MENU_CHECKED = 0x0008;
inline constexpr UINT MF_MENU_POPUP = 0x0010;

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu
{
public:
    struct Item
    {
        UINT nFlags = 0; // MF_MENU_GRAYED, MF_MENU_CHECKED, MF_MENU_POPUP, MF_SEPARATOR
        UINT nID = 0;
        std::string text; // "&" marks the mnemonic, "\t" starts the key text
        std::unique_ptr<CMenu> popup;
    };

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // The menu resource of the current resource module; null when it has none or it is damaged.
    static std::unique_ptr<CMenu> Load(WORD nIDResource);
    static std::unique_ptr<CMenu> FromItems(const std::vector<MenuItem>& items);

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command id at a position; -1 (0xFFFFFFFF) for a pop-up or a position out of range.
    UINT GetMenuItemID(int nPos) const;
    CMenu* GetSubMenu(int nPos) const;
    std::string GetMenuString(UINT nIDItem, UINT nFlags) const;
    const Item* GetItem(int nPos) const;

    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const std::string& text = {});
    BOOL AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text);
    BOOL InsertPopup(int nPos, std::unique_ptr<CMenu> popup, const std::string& text);
    // Deletes an item (a pop-up with its menu); by command id the search reaches into pop-ups.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    // Previous state (MF_MENU_GRAYED or 0), -1 (0xFFFFFFFF) when no such item.
    UINT EnableMenuItem(UINT nIDItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDItem, UINT nCheck);

    // Every command id of the menu and its pop-ups, in order.
    std::vector<UINT> CommandIds() const;
    // The item shown in bold, which a double click would choose; 0 for none.
    void SetDefaultItem(UINT nID) { m_nDefaultItem = nID; }
    UINT GetDefaultItem() const { return m_nDefaultItem; }

private:
    Item* FindCommand(UINT nID);

    std::vector<Item> m_items;
    UINT m_nDefaultItem = 0;
};

// A new menu, owned by the caller, copied from menu; null for no menu. bPopup says whether a
// pop-up or a menu bar is copied; both copy every item with its pop-ups.
std::unique_ptr<CMenu> kxhelpCopyMenu(const CMenu* menu, BOOL bPopup);

// Tidies a context menu after items were taken out of it: no separator at its start or end and
// none after another; pop-ups are tidied too. TRUE.
BOOL kxhelpCleanUpContextMenu(CMenu& menu);

// Fills a Qt menu from the model. Each command runs onCommand(id); before the menu opens every
// item's update object runs through onUpdate, which enables, checks and renames the item; F1 on
// a highlighted command runs onHelp(id), when given.
void FillQMenu(QMenu& qmenu, const CMenu& menu, const std::function<void(UINT)>& onCommand,
               const std::function<void(CCmdUI&)>& onUpdate,
               const std::function<void(UINT)>& onHelp = {});

// A child window's private menu: a copy of the frame's menu bar with the pop-ups of the child's
// own menu put in after the frame's first item, in the child's order. Items of the child's menu
// that open no pop-up are left out, and the pop-ups after them keep their own positions (pop-up
// i goes to position i + 1). Null when the frame has no menu to copy; the caller owns it.
std::unique_ptr<CMenu> ComposeChildFrameMenu(const CMenu* pFrameMenu, const CMenu& childMenu);

// Shows a pop-up menu at the screen point, owned by owner. With TPM_RETURNCMD the chosen command
// id is returned (0 for none); otherwise the choice is sent to owner as WM_COMMAND and the result
// is TRUE when an item was chosen. Grayed items cannot be chosen.
UINT TrackPopupMenu(const CMenu& menu, UINT nFlags, int x, int y, CWnd* owner);
