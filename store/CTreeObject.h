// CTreeObject: the base of every stored item of a mailbox (folder, message, component).
//
// A node owns its children in order and knows its parent; it answers a 32-bit type code and
// carries what presents it (description text with tab-separated columns, an icon of one of the
// application's shared image lists, shown and expanded flags). Its stored part is the shown and
// expanded flags and the child list; subclasses write their own fields after it. The mailbox
// document owns the root folders; drawing rows and filling tree-view controls belong to the
// mailbox window, which reads the presentation fields from here.
#pragma once

#include "store/CObject.h"

#include <memory>
#include <string>
#include <vector>

class CStoreContext;

// Options of the list windows that draw the nodes; the second flag keeps children out of the rows.
struct TREE_VIEW_OPTIONS
{
    BOOL bFirst = FALSE;
    BOOL bNoChildren = FALSE;
    BOOL bThird = FALSE;
};

class CTreeObject : public CObject
{
    KX_DECLARE_SERIAL(CTreeObject)

public:
    static constexpr WORD kCurrentVersion = 2;
    using ChildList = std::vector<std::unique_ptr<CTreeObject>>;

    CTreeObject();
    ~CTreeObject() override;

    void Serialize(CArchive& ar) override;

    virtual int AddChild(std::unique_ptr<CTreeObject> child);
    virtual int AddChildHead(std::unique_ptr<CTreeObject> child);
    // Rows that the node and its subtree give in a list window showing the types of typeMask.
    virtual int CountShown(DWORD typeMask, const TREE_VIEW_OPTIONS* options, BOOL recurse) const;
    virtual int CountDescendants(BOOL recurse) const;
    virtual int CountWithFlags(DWORD mask, BOOL recurse) const;
    virtual int CountOfType(DWORD type, BOOL recurse) const;
    // A deep copy of the node and its children; every stored class returns its own class.
    virtual std::unique_ptr<CTreeObject> Clone() const;
    // Copies this node's part into an existing node: the shown and expanded state and clones of
    // the children, appended behind the target's own.
    virtual void CloneInto(CTreeObject& target) const;
    virtual BOOL Contains(const CTreeObject* node) const;
    // The shown node at a row index, walking depth first into expanded nodes only.
    virtual CTreeObject* GetShownItem(int index, int* counter);
    // Index of a direct child, -1 when it is none.
    virtual int FindChild(const CTreeObject* node) const;
    virtual CTreeObject* GetFirstChild();
    virtual CTreeObject* GetNextChild();
    virtual CTreeObject* GetParent() const { return m_pParent; }
    virtual const ChildList& GetChildList() const { return m_Children; }
    virtual DWORD GetType() const { return 0; }
    // Removes and deletes the node from the subtree: 0 done, -1 not found.
    virtual int RemoveChild(CTreeObject* node);
    // Removes the node from the subtree and hands it to the caller with its parent cleared; null
    // when it is not in the subtree.
    virtual std::unique_ptr<CTreeObject> DetachChild(CTreeObject* node);
    virtual int RemoveAllChildren();
    virtual ChildList DetachAllChildren();
    virtual void ClearParent() { m_pParent = nullptr; }
    // The node takes on its parent's store context, with its whole subtree.
    virtual void SetParent(CTreeObject* parent);
    // TRUE when the node knows the command, with its enabled state in *enabled.
    virtual BOOL QueryCommand(UINT id, BOOL* enabled);
    // Recomputes the derived presentation: image list, image, shown flag; the description is made
    // again when it is next asked for.
    virtual void Refresh();
    // The phone panel tells the component it was playing that playback ended.
    virtual void PlaybackStopped(int) {}
    // After a load of the previous release's store, which only reads: converts the files that
    // the node and its subtree name (re-rooted under the default data directory, moved into
    // mailbox 0 for a dissolved mailbox, turned into the current formats), children first, in
    // the order the load read them.
    virtual void ConvertUpgradedFiles();

    // The store the node belongs to: given when the node is made for a mailbox, taken from the
    // archive when it is read and from the parent when it is added to one. Every operation that
    // reaches the application asks for it, so a node is used only once it has one.
    CStoreContext& Context() const;
    bool HasContext() const { return m_pContext != nullptr; }
    void SetContext(CStoreContext& context);

    BOOL HasDescendantOfType(DWORD type) const;
    BOOL HasDescendantWithTypeBits(DWORD mask) const;
    void Collapse();
    void Expand(BOOL recurse);

    // The text that presents the node (tab-separated columns). It is made when first asked for
    // after a refresh, so loading or refreshing many nodes formats none until a window shows it.
    const std::string& GetDescription() const;

    BOOL m_bShown = TRUE;
    BOOL m_bExpanded = FALSE;
    // Kind of the application's shared image list (CKexApp::GetImageList), -1 for none.
    int m_iImageList = -1;
    int m_iImage = -1;

protected:
    // Makes the description from the node's current fields.
    virtual std::string Describe() const;
    // The next GetDescription makes the description again.
    void DescriptionChanged() { m_bDescribed = false; }
    // A fixed description, kept until the next DescriptionChanged.
    void SetDescription(std::string text);

    ChildList m_Children;
    CTreeObject* m_pParent = nullptr;
    std::size_t m_posIter = 0;
    CStoreContext* m_pContext = nullptr;

private:
    mutable std::string m_strDescription;
    mutable bool m_bDescribed = false;
};
