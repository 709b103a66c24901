// The widget half of the stored items (CTreeObject and its kinds): putting a node and its
// children into a tree control, their icons from the application's shared image lists (lent by
// the window that fills the tree), and the context menus of folders, messages and parts, trimmed
// to the commands the node allows.
#pragma once

#include "platform/win/ui/CTreeCtrl.h"

#include <QIcon>

class CAppImageLists;
class CMenu;
class CTreeObject;
class CWnd;

// What InsertIntoTreeCtrl sets on every item it makes beyond the node's own text and image.
struct TREE_ITEM_TEMPLATE
{
    bool bBold = false;
};

// An icon of the shared image list of that kind; empty when there is none.
QIcon SharedImage(const CAppImageLists& images, int nKind, int nImage);
QIcon TreeObjectIcon(const CAppImageLists& images, const CTreeObject& object);

// Inserts the node when it is shown and its type code ANDed with typeMask is not 0, then its
// children (in order) under it, or under parent when the node itself was not inserted. The
// items' data are the nodes; expanded nodes are expanded. A tree with a text callback asks it
// for the items' texts; any other gets each node's description now. Answers the node's item or
// null.
HTREEITEM InsertIntoTreeCtrl(const CAppImageLists& images, CTreeObject& object, CTreeCtrl& tree,
                             HTREEITEM parent, TreeInsert where,
                             const TREE_ITEM_TEMPLATE* pTemplate, DWORD typeMask);

// Trims a context menu for the node: walking from the last item to the first, pop-ups are
// trimmed first and deleted when they end up empty, separators stay, and a command the node
// knows as disabled (QueryCommand) is deleted; then the menu is tidied. TRUE.
BOOL CleanUpContextMenu(CTreeObject& object, CMenu& menu);

// Shows the node's context menu (by its kind: folder, incoming or outgoing message, request,
// sound, fax, document or text part) with the tracking values; the chosen command reaches owner
// as WM_COMMAND. FALSE when the node has no menu or nothing was chosen.
BOOL ShowTreeObjectContextMenu(CTreeObject& object, UINT nFlags, int x, int y, CWnd* owner);
