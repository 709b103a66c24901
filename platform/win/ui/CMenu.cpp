/*
 * Holds a menu as a tree of items and turns it into Qt menus on demand. The model comes from a
 * resource or from copying and composing other menus; a popup item owns its submenu, and searches
 * by id descend into it. FillQMenu copies text, ids and state into a QMenu, which then works
 * through the callbacks it was given and no longer needs the model. TrackPopupMenu takes the same
 * path for a menu that lives only during the call.
 */
#include "platform/win/ui/CMenu.h"

#include "platform/resources/CMenuResource.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/ResourceTypes.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CWidgetWnd.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace {

// The answer of the id and flag methods when there is no such command; GetMenuItemID also gives it
// for a popup.
constexpr UINT kNoItem = 0xFFFFFFFF;

// Copies popups recursively, so the result shares nothing with the source and either may be
// changed or destroyed alone.
std::unique_ptr<CMenu> copyOf(const CMenu& menu)
{
    auto copy = std::make_unique<CMenu>();
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->popup)
            copy->AppendPopup(copyOf(*item->popup), item->text);
        else
            copy->AppendMenu(item->nFlags, item->nID, item->text);
    }
    copy->SetDefaultItem(menu.GetDefaultItem());
    return copy;
}

// F1 on the highlighted command of an open menu asks for that command's help.
class MenuHelpFilter : public QObject
{
public:
    MenuHelpFilter(QMenu& menu, std::function<void(UINT)> onHelp)
        : QObject(&menu), m_menu(menu), m_onHelp(std::move(onHelp))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return QObject::eventFilter(watched, event);
        const QAction* action = m_menu.activeAction();
        if (action && !action->isSeparator() && !action->menu())
            m_onHelp(action->data().toUInt());
        // F1 is taken even when no command is highlighted, so QMenu does not see it.
        return true;
    }

private:
    QMenu& m_menu;
    std::function<void(UINT)> m_onHelp;
};

} // namespace

std::unique_ptr<CMenu> CMenu::Load(WORD nIDResource)
{
    auto data = CResourceModuleStack::Process().Current().Find(RT_MENU, nIDResource);
    if (!data)
        return nullptr;
    auto parsed = CMenuResource::Parse(data.value());
    if (!parsed)
        return nullptr;
    return FromItems(parsed.value().Items());
}

std::unique_ptr<CMenu> CMenu::FromItems(const std::vector<MenuItem>& items)
{
    auto menu = std::make_unique<CMenu>();
    for (const MenuItem& item : items) {
        if (item.IsPopup())
            menu->AppendPopup(FromItems(item.children), item.text.toStdString());
        else if (item.IsSeparator())
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(item.wFlags & (MF_MENU_GRAYED | MF_MENU_CHECKED), item.wId,
                             item.text.toStdString());
    }
    return menu;
}

const CMenu::Item* CMenu::GetItem(int nPos) const
{
    return nPos >= 0 && nPos < GetMenuItemCount() ? &m_items[static_cast<std::size_t>(nPos)]
                                                  : nullptr;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    const Item* item = GetItem(nPos);
    return item && !item->popup ? item->nID : kNoItem;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    const Item* item = GetItem(nPos);
    return item ? item->popup.get() : nullptr;
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const
{
    if (nFlags & MF_BYPOSITION) {
        const Item* item = GetItem(static_cast<int>(nIDItem));
        return item ? item->text : std::string();
    }
    const Item* item = const_cast<CMenu*>(this)->FindCommand(nIDItem);
    return item ? item->text : std::string();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const std::string& text)
{
    Item item;
    // The popup flag is dropped because this item has no submenu behind it; InsertPopup sets the
    // flag together with one.
    item.nFlags = nFlags & ~MF_MENU_POPUP;
    item.nID = (nFlags & MF_SEPARATOR) ? 0 : nIDNewItem;
    item.text = (nFlags & MF_SEPARATOR) ? std::string() : text;
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text)
{
    return InsertPopup(GetMenuItemCount(), std::move(popup), text);
}

BOOL CMenu::InsertPopup(int nPos, std::unique_ptr<CMenu> popup, const std::string& text)
{
    if (!popup)
        return FALSE;
    Item item;
    item.nFlags = MF_MENU_POPUP;
    item.text = text;
    item.popup = std::move(popup);
    // With three items, a position of 9 becomes 3 and appends, and -1 becomes 0.
    nPos = std::clamp(nPos, 0, GetMenuItemCount());
    m_items.insert(m_items.begin() + nPos, std::move(item));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    if (nFlags & MF_BYPOSITION) {
        if (nPosition >= m_items.size())
            return FALSE;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(nPosition));
        return TRUE;
    }
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        // Separators carry id 0 and popups have no command id of their own, so both are passed
        // over; otherwise a search for 0 would hit them.
        if (!it->popup && !(it->nFlags & MF_SEPARATOR) && it->nID == nPosition) {
            // The erase invalidates the iterator, so the method returns at once; with a duplicate
            // id only the first in menu order goes.
            m_items.erase(it);
            return TRUE;
        }
        if (it->popup && it->popup->DeleteMenu(nPosition, nFlags))
            return TRUE;
    }
    return FALSE;
}

// Searches depth first in menu order and gives the first match. The pointer holds only until the
// item list that contains it changes.
CMenu::Item* CMenu::FindCommand(UINT nID)
{
    for (Item& item : m_items) {
        if (item.popup) {
            if (Item* found = item.popup->FindCommand(nID))
                return found;
        } else if (!(item.nFlags & MF_SEPARATOR) && item.nID == nID) {
            return &item;
        }
    }
    return nullptr;
}

UINT CMenu::EnableMenuItem(UINT nIDItem, UINT nEnable)
{
    Item* item = FindCommand(nIDItem);
    if (!item)
        return kNoItem;
    // The old state comes back as the bit itself, nonzero for a grayed item and 0 for an enabled
    // one; the other bits of nEnable are ignored.
    const UINT previous = item->nFlags & MF_MENU_GRAYED;
    item->nFlags = (item->nFlags & ~MF_MENU_GRAYED) | (nEnable & MF_MENU_GRAYED);
    return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDItem, UINT nCheck)
{
    Item* item = FindCommand(nIDItem);
    if (!item)
        return kNoItem;
    const UINT previous = item->nFlags & MF_MENU_CHECKED;
    item->nFlags = (item->nFlags & ~MF_MENU_CHECKED) | (nCheck & MF_MENU_CHECKED);
    return previous;
}

std::vector<UINT> CMenu::CommandIds() const
{
    std::vector<UINT> ids;
    for (const Item& item : m_items) {
        if (item.popup) {
            const auto inner = item.popup->CommandIds();
            ids.insert(ids.end(), inner.begin(), inner.end());
        } else if (!(item.nFlags & MF_SEPARATOR)) {
            ids.push_back(item.nID);
        }
    }
    return ids;
}

std::unique_ptr<CMenu> kxhelpCopyMenu(const CMenu* menu, BOOL /*bPopup*/)
{
    return menu ? copyOf(*menu) : nullptr;
}

// Leaves single separators between items. For separator, Cut, separator, separator, Paste,
// separator the loop drops the first and the fourth entry and the last step drops the final one,
// which leaves Cut, separator, Paste.
BOOL kxhelpCleanUpContextMenu(CMenu& menu)
{
    bool bPreviousSeparator = true; // a separator at the start goes too
    for (int i = 0; i < menu.GetMenuItemCount();) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->popup)
            kxhelpCleanUpContextMenu(*item->popup);
        const bool bSeparator = (item->nFlags & MF_SEPARATOR) != 0;
        if (bSeparator && bPreviousSeparator) {
            // The next item moves into position i, so i is not advanced.
            menu.DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        bPreviousSeparator = bSeparator;
        ++i;
    }
    const int last = menu.GetMenuItemCount() - 1;
    if (last >= 0 && (menu.GetItem(last)->nFlags & MF_SEPARATOR))
        menu.DeleteMenu(static_cast<UINT>(last), MF_BYPOSITION);
    return TRUE;
}

std::unique_ptr<CMenu> ComposeChildFrameMenu(const CMenu* pFrameMenu, const CMenu& childMenu)
{
    std::unique_ptr<CMenu> pMenu = kxhelpCopyMenu(pFrameMenu, FALSE);
    if (!pMenu)
        return nullptr;
    for (int i = 0; i < childMenu.GetMenuItemCount(); ++i) {
        const CMenu::Item* pItem = childMenu.GetItem(i);
        if (!pItem || !pItem->popup)
            continue;
        // With File, Help in the frame and Edit, View in the child, Edit goes to 1 and View to 2,
        // which gives File, Edit, View, Help. A skipped child item still counts in i, so later
        // popups land one place further on, or at the end when the menu is shorter.
        pMenu->InsertPopup(i + 1, kxhelpCopyMenu(pItem->popup.get(), TRUE), pItem->text);
    }
    return pMenu;
}

void FillQMenu(QMenu& qmenu, const CMenu& menu, const std::function<void(UINT)>& onCommand,
               const std::function<void(CCmdUI&)>& onUpdate,
               const std::function<void(UINT)>& onHelp)
{
    if (onHelp)
        qmenu.installEventFilter(new MenuHelpFilter(qmenu, onHelp));
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->nFlags & MF_SEPARATOR) {
            qmenu.addSeparator();
        } else if (item->popup) {
            QMenu* sub = qmenu.addMenu(QString::fromStdString(item->text));
            FillQMenu(*sub, *item->popup, onCommand, onUpdate, onHelp);
        } else {
            const UINT nID = item->nID;
            QAction* action = qmenu.addAction(QString::fromStdString(item->text));
            // The update and help code read the id back from here.
            action->setData(nID);
            action->setEnabled(!(item->nFlags & MF_MENU_GRAYED));
            if (nID == menu.GetDefaultItem()) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            if (item->nFlags & MF_MENU_CHECKED) {
                // Only an item that shows a check is made checkable, since Qt toggles a checkable
                // action when it is picked.
                action->setCheckable(true);
                action->setChecked(true);
            }
            QObject::connect(action, &QAction::triggered, &qmenu, [onCommand, nID] {
                if (onCommand)
                    onCommand(nID);
            });
        }
    }
    if (!onUpdate)
        return;
    // Runs before each opening, for this level only. A value that the update leaves unset keeps
    // what the action last had.
    QObject::connect(&qmenu, &QMenu::aboutToShow, &qmenu, [&qmenu, onUpdate] {
        for (QAction* action : qmenu.actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            CCmdUI update(action->data().toUInt());
            onUpdate(update);
            if (update.IsEnableSet())
                action->setEnabled(update.IsEnabled());
            if (update.GetCheck()) {
                action->setCheckable(true);
                action->setChecked(*update.GetCheck() != 0);
            }
            if (update.GetText())
                action->setText(QString::fromStdString(*update.GetText()));
        }
    });
}

UINT TrackPopupMenu(const CMenu& menu, UINT nFlags, int x, int y, CWnd* owner)
{
    // Written by the lambda through a reference: exec returns only after the menu closes, so the
    // variable outlives that use. 0 means that nothing was picked.
    UINT nChosen = 0;
    auto* visible = dynamic_cast<CWidgetWnd*>(owner);
    QMenu qmenu(visible ? visible->GetWidget() : nullptr);
    // No update callback is passed, so the items show the flags of the model.
    FillQMenu(
        qmenu, menu, [&nChosen](UINT nID) { nChosen = nID; }, nullptr);
    qmenu.exec(QPoint(x, y));
    // Picking id 101 with TPM_RETURNCMD returns 101 and sends nothing; without the flag the owner
    // gets WM_COMMAND with 101 and the answer is TRUE.
    if (nFlags & TPM_RETURNCMD)
        return nChosen;
    if (nChosen != 0 && owner)
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nChosen), 0), 0);
    return nChosen != 0 ? TRUE : FALSE;
}
