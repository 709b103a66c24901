// Addresses in tree controls: the recipient lists of the address dialogs show an address list as
// a tree whose items carry copies of the addresses, groups as a head item (an address with only a
// group name) with their members as children.
//
// FillTreeWithAddresses puts copies of a list's addresses into a tree; GetAddressesFromTree reads
// copies back in list form (each head followed by its members). The copies belong to the tree's
// items: whoever removes items with addresses, or empties such a tree, does it through
// DeleteAddressItem or DeleteTreeAddresses, which delete the copies with them.
#pragma once

#include "platform/win/ui/CTreeCtrl.h"
#include "store/CMsgAddress.h"

#include <memory>

class CAppImageLists;

// The longest text an address item shows.
inline constexpr std::size_t kAddressItemTextMax = 128;

// The images of a group head, closed and selected.
inline constexpr int kGroupImage = 29;
inline constexpr int kGroupSelectedImage = 30;

// Inserts copies of the list's addresses at the root, sorted by text: single addresses (a name
// without group), group heads (a group name without name) with every address of the list that
// has a name and exactly that group name as a sorted child. Members without their head, and
// addresses with neither name, are not shown. With clearFirst the tree is emptied first.
void FillTreeWithAddresses(const CAppImageLists& images, const CAddressList& list, CTreeCtrl& tree,
                           BOOL clearFirst);
// Appends copies of the tree's addresses in tree order: every root item's, then its children's.
// With clearFirst the list is emptied first.
void GetAddressesFromTree(CAddressList& list, const CTreeCtrl& tree, BOOL clearFirst);

// The address an item carries, or null.
CMsgAddress* TreeItemAddress(const CTreeCtrl& tree, HTREEITEM item);
// Inserts an item that takes over the address; null (and the address deleted) when it could not
// be inserted.
HTREEITEM InsertAddressItem(const CAppImageLists& images, CTreeCtrl& tree,
                            std::unique_ptr<CMsgAddress> address, const std::string& text,
                            int image, HTREEITEM parent, TreeInsert where);
// Deletes an item with its children and the addresses they carry.
void DeleteAddressItem(CTreeCtrl& tree, HTREEITEM item);
// Empties the tree, deleting every address its items carry.
void DeleteTreeAddresses(CTreeCtrl& tree);
