/*
 * Moves addresses between a flat list and a two-level tree, always by copying, so list and tree
 * never share an object. Each tree item holds a raw pointer to its copy as item data.
 * InsertAddressItem hands that ownership over and DeleteAddressItem takes it back, so the pair
 * must be used for every item that carries an address.
 */
#include "windows/AddressTreeItems.h"

#include "platform/base/Utf8Cut.h"
#include "windows/TreeObjectWidgets.h"

namespace {

// The image list of kind 0 holds the addresses' pictures.
constexpr int kAddressImageList = 0;

std::string itemText(const std::string& text)
{
    // Only the shown text is cut; the copy behind the item keeps its full name, and that is what
    // GetAddressesFromTree reads back.
    return kx::Utf8Cut(text, kAddressItemTextMax);
}

std::unique_ptr<CMsgAddress> copyOf(const CMsgAddress& address)
{
    auto copy = std::make_unique<CMsgAddress>();
    copy->Copy(address);
    return copy;
}

} // namespace

void FillTreeWithAddresses(const CAppImageLists& images, const CAddressList& list, CTreeCtrl& tree,
                           BOOL clearFirst)
{
    if (clearFirst)
        DeleteTreeAddresses(tree);
    for (const auto& address : list) {
        const bool bNamed = !address->m_strName.empty();
        const bool bGrouped = !address->m_strGroup.empty();
        if (bNamed && !bGrouped) {
            InsertAddressItem(images, tree, copyOf(*address), address->m_strName,
                              address->GetImageIndex(), TVI_ROOT, TreeInsert::Sort);
        } else if (bGrouped && !bNamed) {
            HTREEITEM head = InsertAddressItem(images, tree, copyOf(*address), address->m_strGroup,
                                               kGroupImage, TVI_ROOT, TreeInsert::Sort);
            // Without a head there is no parent to put the members under, so the whole group is
            // skipped.
            if (!head)
                continue;
            // The full list is searched for every head, so members may stand before or after it.
            // Two heads with the same group name each get their own copies of the members.
            for (const auto& member : list)
                if (!member->m_strName.empty() && member->m_strGroup == address->m_strGroup)
                    InsertAddressItem(images, tree, copyOf(*member), member->m_strName,
                                      member->GetImageIndex(), head, TreeInsert::Sort);
        }
    }
}

void GetAddressesFromTree(CAddressList& list, const CTreeCtrl& tree, BOOL clearFirst)
{
    if (clearFirst)
        DeleteAddressList(list);
    // Only root items and their direct children are read, which matches the depth that
    // FillTreeWithAddresses builds.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        if (const CMsgAddress* address = TreeItemAddress(tree, item))
            list.push_back(copyOf(*address));
        for (HTREEITEM child = tree.GetChildItem(item); child;
             child = tree.GetNextSiblingItem(child))
            if (const CMsgAddress* member = TreeItemAddress(tree, child))
                list.push_back(copyOf(*member));
    }
}

CMsgAddress* TreeItemAddress(const CTreeCtrl& tree, HTREEITEM item)
{
    return static_cast<CMsgAddress*>(tree.GetItemData(item));
}

HTREEITEM InsertAddressItem(const CAppImageLists& images, CTreeCtrl& tree,
                            std::unique_ptr<CMsgAddress> address, const std::string& text,
                            int image, HTREEITEM parent, TreeInsert where)
{
    HTREEITEM item = tree.InsertItem(itemText(text), SharedImage(images, kAddressImageList, image),
                                     address.get(), parent, where);
    // Until this point the unique_ptr still owns the address, so a failed insertion deletes it on
    // return.
    if (item)
        address.release(); // the item owns it now
    return item;
}

void DeleteAddressItem(CTreeCtrl& tree, HTREEITEM item)
{
    if (!item)
        return;
    // The first child is asked for again on each pass, because the one before it is gone. Children
    // go first so that their addresses are freed while their items still exist.
    while (HTREEITEM child = tree.GetChildItem(item))
        DeleteAddressItem(tree, child);
    // The pointer has to be fetched before the item is deleted. The address itself lives until the
    // function ends, so it outlasts the item that refers to it.
    std::unique_ptr<CMsgAddress> owned(TreeItemAddress(tree, item));
    tree.DeleteItem(item);
}

void DeleteTreeAddresses(CTreeCtrl& tree)
{
    while (HTREEITEM item = tree.GetRootItem())
        DeleteAddressItem(tree, item);
}
