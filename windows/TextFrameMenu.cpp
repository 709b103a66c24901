/*
 * Builds the combined menu from copies, leaving both source menus unchanged.
 */
#include "windows/TextFrameMenu.h"

std::unique_ptr<CMenu> ComposeTextFrameMenu(const CMenu* pViewerMenu, const CMenu& editorMenu)
{
    std::unique_ptr<CMenu> pMenu = kxhelpCopyMenu(pViewerMenu, FALSE);
    if (!pMenu)
        return nullptr;
    for (int i = 0; i < editorMenu.GetMenuItemCount(); ++i) {
        const CMenu::Item* pItem = editorMenu.GetItem(i);
        if (!pItem || !pItem->popup)
            continue;
        // Going upwards keeps the editor's order: pop-ups 0 and 1 land at 1 and 2.
        pMenu->InsertPopup(i + 1, kxhelpCopyMenu(pItem->popup.get(), TRUE), pItem->text);
    }
    return pMenu;
}
