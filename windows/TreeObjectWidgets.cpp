/*
 * Connects the store's tree objects to the user interface: their icons, their items in a tree
 * control and their context menus. InsertIntoTreeCtrl walks an object and its children
 * recursively. For a context menu, menuFor picks the resource and default command by the object's
 * class, CleanUpContextMenu removes what the object reports as disabled, and the rest is shown.
 * Both menu steps ask the object itself through QueryCommand.
 */
#include "windows/TreeObjectWidgets.h"

#include "app/CAppImageLists.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/COutgoing.h"
#include "store/CRequestBack.h"
#include "store/CTextMsg.h"
#include "uisupport/CImageList.h"

namespace {

constexpr int kDefaultImageList = 1;

// A command the object does not answer for counts as disabled here, whereas trim keeps such a
// command.
bool isEnabled(CTreeObject& object, UINT nID)
{
    BOOL bEnabled = FALSE;
    return object.QueryCommand(nID, &bEnabled) && bEnabled;
}

void trim(CTreeObject& object, CMenu& menu)
{
    // Runs backwards because a deletion shifts the items after it: removing item 2 of 4 leaves 1
    // and 0 in place for the next rounds.
    for (int i = menu.GetMenuItemCount() - 1; i >= 0; --i) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->popup) {
            // The pop-up is trimmed before it is counted, so one that loses its last item here
            // goes too.
            trim(object, *item->popup);
            if (item->popup->GetMenuItemCount() == 0)
                menu.DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        if (item->nFlags & MF_SEPARATOR)
            continue;
        BOOL bEnabled = TRUE;
        if (object.QueryCommand(item->nID, &bEnabled) && !bEnabled)
            menu.DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
    }
}

struct MenuChoice
{
    // 0 means the object has no context menu.
    WORD nIDMenu = 0;
    UINT nDefault = 0;
};

// The menu of a node's kind and its default item.
MenuChoice menuFor(CTreeObject& object)
{
    if (dynamic_cast<CFolder*>(&object))
        return {IDR_MENU_FOLDER, 0};
    if (dynamic_cast<CRequestBack*>(&object))
        return {IDR_MENU_REQUEST_BACK, ID_MESSAGE_OPEN};
    const bool bIncoming = dynamic_cast<CIncoming*>(&object) != nullptr;
    if (bIncoming || dynamic_cast<COutgoing*>(&object)) {
        // Play wins over opening the document, and plain open remains when neither is enabled.
        UINT nDefault = ID_MESSAGE_OPEN;
        if (isEnabled(object, ID_MESSAGE_PLAY))
            nDefault = ID_MESSAGE_PLAY;
        else if (isEnabled(object, ID_MESSAGE_OPEN_DOCUMENT))
            nDefault = ID_MESSAGE_OPEN_DOCUMENT;
        return {static_cast<WORD>(bIncoming ? IDR_MENU_INCOMING : IDR_MENU_OUTGOING), nDefault};
    }
    if (dynamic_cast<CAudio*>(&object))
        return {IDR_MENU_AUDIO, ID_SOUND_PLAY};
    if (dynamic_cast<CFax*>(&object))
        return {IDR_MENU_FAX, ID_FAX_OPEN};
    if (dynamic_cast<CDocFile*>(&object)) {
        if (isEnabled(object, ID_DOCUMENT_OPEN))
            return {IDR_MENU_DOCFILE, ID_DOCUMENT_OPEN};
        // With neither command enabled the default is 0, as for a folder.
        return {IDR_MENU_DOCFILE,
                isEnabled(object, ID_DOCUMENT_VIEW_IMAGE) ? UINT(ID_DOCUMENT_VIEW_IMAGE) : 0u};
    }
    if (dynamic_cast<CTextMsg*>(&object)) {
        if (isEnabled(object, ID_TEXT_EDIT))
            return {IDR_MENU_TEXT, ID_TEXT_EDIT};
        return {IDR_MENU_TEXT,
                isEnabled(object, ID_TEXT_VIEW_IMAGE) ? UINT(ID_TEXT_VIEW_IMAGE) : 0u};
    }
    return {};
}

} // namespace

QIcon SharedImage(const CAppImageLists& images, int nKind, int nImage)
{
    const CImageList* list = images.GetImageList(nKind);
    return list ? list->GetIcon(nImage) : QIcon();
}

QIcon TreeObjectIcon(const CAppImageLists& images, const CTreeObject& object)
{
    // A negative list number means the object names none, and list 1 is used.
    return SharedImage(images, object.m_iImageList >= 0 ? object.m_iImageList : kDefaultImageList,
                       object.m_iImage);
}

HTREEITEM InsertIntoTreeCtrl(const CAppImageLists& images, CTreeObject& object, CTreeCtrl& tree,
                             HTREEITEM parent, TreeInsert where,
                             const TREE_ITEM_TEMPLATE* pTemplate, DWORD typeMask)
{
    HTREEITEM item = nullptr;
    // An object that is hidden or outside the mask gets no item, but its children are still
    // visited.
    if (object.m_bShown && (object.GetType() & typeMask) != 0) {
        const QIcon icon = TreeObjectIcon(images, object);
        item = tree.HasTextCallback()
                   ? tree.InsertCallbackItem(icon, &object, parent, where)
                   : tree.InsertItem(object.GetDescription(), icon, &object, parent, where);
        if (pTemplate && pTemplate->bBold)
            tree.SetItemBold(item, true);
    }
    // Children of a skipped object move up to its parent: if B in A > B > C is hidden, C lands
    // under A.
    HTREEITEM childParent = item ? item : parent;
    // Under an inserted item, children are appended in list order; those of a skipped object use
    // the position meant for it.
    for (const auto& child : object.GetChildList())
        InsertIntoTreeCtrl(images, *child, tree, childParent, item ? TreeInsert::Last : where,
                           pTemplate, typeMask);
    // Expanded last, once the children are in the tree.
    if (item && object.m_bExpanded)
        tree.Expand(item, TVE_EXPAND);
    return item;
}

BOOL CleanUpContextMenu(CTreeObject& object, CMenu& menu)
{
    // Must come before the general cleanup, which then works on the menu as trim left it.
    trim(object, menu);
    return kxhelpCleanUpContextMenu(menu);
}

BOOL ShowTreeObjectContextMenu(CTreeObject& object, UINT nFlags, int x, int y, CWnd* owner)
{
    const MenuChoice choice = menuFor(object);
    if (choice.nIDMenu == 0)
        return FALSE;
    // The popup belongs to the loaded bar, so the bar has to live until TrackPopupMenu returns.
    auto bar = CMenu::Load(choice.nIDMenu);
    CMenu* popup = bar ? bar->GetSubMenu(0) : nullptr;
    if (!popup)
        return FALSE;
    CleanUpContextMenu(object, *popup);
    popup->SetDefaultItem(choice.nDefault);
    return TrackPopupMenu(*popup, nFlags, x, y, owner) != 0 ? TRUE : FALSE;
}
