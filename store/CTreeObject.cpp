/*
 * Implements the tree that every stored mailbox item is part of. A node owns its children and
 * holds a plain pointer back to its parent; adding and detaching keep the two in step. The store
 * context flows downwards, from a parent to the subtree that joins it. Counts and searches recurse
 * through the children, and the description is made on demand and cached. GetFirstChild and
 * GetNextChild share one cursor per node, so two walks over the same node cannot overlap.
 */
#include "store/CTreeObject.h"

#include "store/CArchive.h"

#include <algorithm>
#include <cassert>

KX_IMPLEMENT_SERIAL(CTreeObject, 1)

CTreeObject::CTreeObject()
{
    // Virtual dispatch in a constructor stops at this class, so subclasses refresh in their own
    // constructors.
    CTreeObject::Refresh();
}

CTreeObject::~CTreeObject() = default;

void CTreeObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteValues(kCurrentVersion, CArchive::WordOf(m_bShown), CArchive::WordOf(m_bExpanded));
        ar.WriteList(m_Children);
        return;
    }
    // Set before the children are read, because SetParent below passes it on to them.
    m_pContext = &ar.GetContext();
    const WORD version = ar.ReadWord();
    // A record from a newer format is refused before its flags or children are touched.
    if (version > kCurrentVersion) {
        ar.SetError(ArchiveError::BadSchema);
        return;
    }
    // A first word of 2 is followed by both flags. A first word of 0 or 1 is itself the expanded
    // flag, and m_bShown keeps the value it had.
    if (version > 1) {
        m_bShown = ar.ReadWord();
        m_bExpanded = ar.ReadWord();
    } else {
        // Records of the first version hold only the expanded flag, in place of the version.
        m_bExpanded = version;
    }
    // Children already present keep their places and parent; only those the load appends are
    // linked.
    const std::size_t before = m_Children.size();
    ar.ReadList(m_Children);
    // Not through AddChild: a subclass's AddChild marks the mailbox modified, loading does not.
    for (std::size_t i = before; i < m_Children.size(); ++i)
        m_Children[i]->SetParent(this);
}

void CTreeObject::SetParent(CTreeObject* parent)
{
    m_pParent = parent;
    // A parent without a context leaves the child's as it is; SetContext on the parent brings it
    // later.
    if (parent != nullptr && parent->m_pContext != nullptr)
        SetContext(*parent->m_pContext);
}

CStoreContext& CTreeObject::Context() const
{
    assert(m_pContext != nullptr && "a node of a mailbox is used before it belongs to a store");
    return *m_pContext;
}

void CTreeObject::SetContext(CStoreContext& context)
{
    // An unchanged context ends the walk, so code that assigns m_pContext directly must see to the
    // children itself.
    if (m_pContext == &context)
        return;
    m_pContext = &context;
    for (const auto& child : m_Children)
        child->SetContext(context);
}

int CTreeObject::AddChild(std::unique_ptr<CTreeObject> child)
{
    // Comes before the move, after which child is null.
    child->SetParent(this);
    m_Children.push_back(std::move(child));
    return 0;
}

int CTreeObject::AddChildHead(std::unique_ptr<CTreeObject> child)
{
    child->SetParent(this);
    m_Children.insert(m_Children.begin(), std::move(child));
    // The children have shifted by one, so the cursor moves along: at 2 it becomes 3, and
    // GetNextChild still returns the same node. A walk in progress does not meet the new head.
    ++m_posIter;
    return 0;
}

int CTreeObject::CountShown(DWORD typeMask, const TREE_VIEW_OPTIONS* options, BOOL recurse) const
{
    // A hidden node or one of another type adds 0, yet its children are still counted, even when
    // it is collapsed.
    int count = m_bShown && (GetType() & typeMask) != 0 ? 1 : 0;
    if (recurse && (options == nullptr || !options->bNoChildren)) {
        for (const auto& child : m_Children)
            count += child->CountShown(typeMask, options, TRUE);
    }
    return count;
}

int CTreeObject::CountDescendants(BOOL recurse) const
{
    int count = static_cast<int>(m_Children.size());
    if (recurse) {
        for (const auto& child : m_Children)
            count += child->CountDescendants(TRUE);
    }
    return count;
}

int CTreeObject::CountWithFlags(DWORD mask, BOOL recurse) const
{
    int count = 0;
    for (const auto& child : m_Children) {
        // One common bit is enough here, whereas CountOfType wants the whole code: type 0x80200000
        // matches the mask 0x80000000 but not the type 0x80000000. Neither counts the node itself.
        if ((child->GetType() & mask) != 0)
            ++count;
        if (recurse)
            count += child->CountWithFlags(mask, TRUE);
    }
    return count;
}

int CTreeObject::CountOfType(DWORD type, BOOL recurse) const
{
    int count = 0;
    for (const auto& child : m_Children) {
        if (child->GetType() == type)
            ++count;
        if (recurse)
            count += child->CountOfType(type, TRUE);
    }
    return count;
}

std::unique_ptr<CTreeObject> CTreeObject::Clone() const
{
    auto target = std::make_unique<CTreeObject>();
    CloneInto(*target);
    return target;
}

void CTreeObject::CloneInto(CTreeObject& target) const
{
    if (target.m_pContext == nullptr)
        target.m_pContext = m_pContext;
    target.m_bShown = m_bShown;
    // Collapse reaches the target's existing children, while Expand(FALSE) opens the target alone.
    // Both run before the clones are added, so these keep their own state.
    if (!m_bExpanded)
        target.Collapse();
    else
        target.Expand(FALSE);
    for (const auto& child : m_Children)
        target.AddChild(child->Clone());
}

BOOL CTreeObject::Contains(const CTreeObject* node) const
{
    return std::any_of(m_Children.begin(), m_Children.end(), [&](const auto& child) {
        return child.get() == node || child->Contains(node);
    });
}

// The caller starts the counter at 0 and each shown node passed adds 1. For index 2 under an
// expanded root with two shown leaves, the root raises it to 1, the first leaf to 2, and the
// second leaf matches. A hidden node takes no row, but its children can.
CTreeObject* CTreeObject::GetShownItem(int index, int* counter)
{
    if (m_bShown) {
        if (*counter == index)
            return this;
        ++*counter;
    }
    if (!m_bExpanded)
        return nullptr;
    for (const auto& child : m_Children) {
        if (CTreeObject* hit = child->GetShownItem(index, counter))
            return hit;
    }
    return nullptr;
}

int CTreeObject::FindChild(const CTreeObject* node) const
{
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        if (m_Children[i].get() == node)
            return static_cast<int>(i);
    }
    return -1;
}

CTreeObject* CTreeObject::GetFirstChild()
{
    m_posIter = 0;
    return GetNextChild();
}

CTreeObject* CTreeObject::GetNextChild()
{
    // The cursor stays at the end, so further calls keep returning null.
    if (m_posIter >= m_Children.size())
        return nullptr;
    return m_Children[m_posIter++].get();
}

int CTreeObject::RemoveChild(CTreeObject* node)
{
    // The detached node is deleted as this statement ends, so the caller's pointer is invalid
    // after a result of 0.
    return DetachChild(node) ? 0 : -1;
}

std::unique_ptr<CTreeObject> CTreeObject::DetachChild(CTreeObject* node)
{
    const int index = FindChild(node);
    if (index >= 0) {
        // Taken out before the erase, which would otherwise delete the node.
        std::unique_ptr<CTreeObject> child = std::move(m_Children[static_cast<std::size_t>(index)]);
        m_Children.erase(m_Children.begin() + index);
        // Keeps a walk in step: with the cursor at 3, removing index 1 makes it 2, and the next
        // child is the same as before.
        if (m_posIter > static_cast<std::size_t>(index))
            --m_posIter;
        child->ClearParent();
        return child;
    }
    for (const auto& child : m_Children) {
        if (auto found = child->DetachChild(node))
            return found;
    }
    return nullptr;
}

int CTreeObject::RemoveAllChildren()
{
    DetachAllChildren();
    return 0;
}

CTreeObject::ChildList CTreeObject::DetachAllChildren()
{
    ChildList children = std::move(m_Children);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_Children.clear();
    m_posIter = 0;
    for (auto& child : children)
        child->ClearParent();
    return children;
}

BOOL CTreeObject::QueryCommand(UINT, BOOL*)
{
    return FALSE;
}

void CTreeObject::ConvertUpgradedFiles()
{
    for (const auto& child : m_Children)
        child->ConvertUpgradedFiles();
}

void CTreeObject::Refresh()
{
    m_iImageList = -1;
    m_iImage = -1;
    DescriptionChanged();
}

const std::string& CTreeObject::GetDescription() const
{
    // The reference returned is to the cache, so its text changes when the description is next
    // made.
    if (!m_bDescribed) {
        m_strDescription = Describe();
        m_bDescribed = true;
    }
    return m_strDescription;
}

std::string CTreeObject::Describe() const
{
    return "CTreeObject: I have no default description!";
}

void CTreeObject::SetDescription(std::string text)
{
    m_strDescription = std::move(text);
    m_bDescribed = true;
}

BOOL CTreeObject::HasDescendantOfType(DWORD type) const
{
    return std::any_of(m_Children.begin(), m_Children.end(), [&](const auto& child) {
        return child->GetType() == type || child->HasDescendantOfType(type);
    });
}

BOOL CTreeObject::HasDescendantWithTypeBits(DWORD mask) const
{
    return std::any_of(m_Children.begin(), m_Children.end(), [&](const auto& child) {
        return (child->GetType() & mask) != 0 || child->HasDescendantWithTypeBits(mask);
    });
}

void CTreeObject::Collapse()
{
    m_bExpanded = FALSE;
    // The subtree closes too, so a later Expand(FALSE) shows the children collapsed.
    for (const auto& child : m_Children)
        child->Collapse();
}

void CTreeObject::Expand(BOOL recurse)
{
    m_bExpanded = TRUE;
    if (recurse) {
        for (const auto& child : m_Children)
            child->Expand(TRUE);
    }
}
