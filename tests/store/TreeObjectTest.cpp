// The tree part of every stored item: its record versions and the operations on the subtree.
#include "FakeStoreHost.h"
#include "store/CArchive.h"
#include "store/CMessage.h"
#include "store/CTreeObject.h"
#include "store/StoreClasses.h"

namespace {

// Builds small trees in memory and checks how nodes are read from an archive, detached, counted,
// cloned and mapped to display rows. Parents own their children through unique_ptr, so a detached
// node lives only as long as the pointer handed back. Two flags on each node, m_bShown and
// m_bExpanded, steer the row tests.
class TreeObjectTest : public StoreTest
{
};

// Each number adds one child to the root, with that many children of its own: {1, 2} gives 2
// children and 3 grandchildren, 5 descendants in all.
std::unique_ptr<CTreeObject> Tree(std::initializer_list<int> childCounts)
{
    auto root = std::make_unique<CTreeObject>();
    for (int count : childCounts) {
        auto child = std::make_unique<CTreeObject>();
        for (int i = 0; i < count; ++i)
            child->AddChild(std::make_unique<CTreeObject>());
        root->AddChild(std::move(child));
    }
    return root;
}

} // namespace

TEST_F(TreeObjectTest, FirstVersionRecordsHoldOnlyTheExpandedFlag)
{
    struct Case
    {
        QByteArray bytes;
        BOOL shown;
        BOOL expanded;
    };
    // The first two records begin with the expanded flag itself, and shown defaults to TRUE. A
    // leading 2 cannot be that flag and introduces the longer record, which can also store a
    // hidden node.
    const Case cases[] = {
        {W(1) + W(0), TRUE, TRUE},
        {W(0) + W(0), TRUE, FALSE},
        {W(2) + W(0) + W(1) + W(0), FALSE, TRUE},
    };
    for (const Case& c : cases) {
        CTreeObject node;
        CArchive ar(c.bytes, StoreClasses());
        ar.SetContext(m_context);
        node.Serialize(ar);
        ASSERT_FALSE(ar.failed());
        EXPECT_EQ(node.m_bShown, c.shown);
        EXPECT_EQ(node.m_bExpanded, c.expanded);
    }
}

TEST_F(TreeObjectTest, RemovingAGrandchildThroughTheRootClearsItsParent)
{
    auto root = Tree({0, 2});
    CTreeObject* grandchild = root->GetChildList()[1]->GetChildList()[1].get();
    EXPECT_TRUE(root->Contains(grandchild));
    // The root is not the direct parent, so the search has to go down the tree. Keeping the result
    // in detached keeps grandchild valid for the checks below.
    auto detached = root->DetachChild(grandchild);
    ASSERT_EQ(detached.get(), grandchild);
    EXPECT_EQ(grandchild->GetParent(), nullptr);
    EXPECT_FALSE(root->Contains(grandchild));
    CTreeObject stranger;
    EXPECT_EQ(root->RemoveChild(&stranger), -1);
    // {0, 2} starts with 4 descendants; one was detached, and the failed removal changed nothing.
    EXPECT_EQ(root->CountDescendants(TRUE), 3);
}

TEST_F(TreeObjectTest, CountsWalkAndCloneTheSubtree)
{
    auto root = Tree({1, 2});
    EXPECT_EQ(root->CountDescendants(FALSE), 2);
    EXPECT_EQ(root->CountDescendants(TRUE), 5);
    EXPECT_EQ(root->CountOfType(0, TRUE), 5);
    EXPECT_EQ(root->CountWithFlags(0xFFFFFFFF, TRUE), 0);

    // Rows: only expanded nodes are walked into.
    int counter = 0;
    EXPECT_EQ(root->GetShownItem(1, &counter), nullptr);
    root->Expand(FALSE);
    counter = 0;
    // The second child follows the first directly, because Expand(FALSE) left the first child
    // collapsed and its own child takes no row.
    EXPECT_EQ(root->GetShownItem(2, &counter), root->GetChildList()[1].get());

    root->Expand(TRUE);
    root->GetChildList()[0]->m_bShown = FALSE;
    auto clone = root->Clone();
    EXPECT_EQ(clone->CountDescendants(TRUE), 5);
    EXPECT_TRUE(clone->m_bExpanded);
    EXPECT_FALSE(clone->GetChildList()[0]->m_bShown);
    // The copy's children must point to the copy, not to the original root.
    EXPECT_EQ(clone->GetChildList()[1]->GetParent(), clone.get());

    std::vector<CTreeObject*> seen;
    // GetNextChild takes no position, so the node itself remembers it; nested loops over the same
    // node would disturb each other.
    for (CTreeObject* child = root->GetFirstChild(); child; child = root->GetNextChild())
        seen.push_back(child);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TreeObjectTest, RowsCountShownNodesOfTheMaskAndChildrenOfHiddenOnes)
{
    CTreeObject root;
    auto hidden = std::make_unique<CMessage>();
    hidden->AddChild(std::make_unique<CMessage>());
    hidden->AddChild(std::make_unique<CMessage>());
    hidden->m_bShown = FALSE; // (adding a part shows a message)
    root.AddChild(std::move(hidden));
    root.AddChild(std::make_unique<CMessage>());
    // The root itself (type 0) gives no row; the hidden message's children do.
    EXPECT_EQ(root.CountShown(0xFFFFFFFF, nullptr, TRUE), 3);
    EXPECT_EQ(root.CountShown(0xC0000000, nullptr, FALSE), 0);
    // Only the mask differs from the call that gave 3, so the mask alone drops those rows.
    EXPECT_EQ(root.CountShown(0x80000000, nullptr, TRUE), 0);
    TREE_VIEW_OPTIONS options;
    options.bNoChildren = TRUE;
    EXPECT_EQ(root.GetChildList()[1]->CountShown(0xFFFFFFFF, &options, TRUE), 1);
    // With bNoChildren a shown message still counts itself, but the root has no row of its own and
    // its children are not visited.
    EXPECT_EQ(root.CountShown(0xFFFFFFFF, &options, TRUE), 0);
}
