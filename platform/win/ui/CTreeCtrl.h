// CTreeCtrl: the tree control of the windows, on a QTreeWidget that it creates and that its
// parent widget owns. Items are handles (HTREEITEM) with a text, an image, a bold state and one
// data pointer. What the user does reaches the owner as notifications through one callback, as a
// WM_NOTIFY would: selection changes, the focus arriving, double and right clicks, the keys a
// window acts on, the start of a drag and the expanding or collapsing of an item. A double click
// first selects the item under it, so the owner told of it reads that item as the selection.
// While the owner holds the mouse (SetCapture), moves and the button release over the tree go to
// the owner's mouse callback.
#pragma once

#include "platform/base/WinTypes.h"

#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTreeWidgetItem;
class QWidget;
class CTreeCtrl;

using HTREEITEM = QTreeWidgetItem*;

// Where InsertItem puts an item among its siblings (besides after a given item).
inline const HTREEITEM TVI_ROOT = nullptr;
enum class TreeInsert
{
    First,
    Last,
    Sort, // by text, without regard to case
};

inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int NM_SETFOCUS = -7;
inline constexpr int TVN_SELCHANGING = -401;
inline constexpr int TVN_SELCHANGED = -402;
inline constexpr int TVN_ITEMEXPANDED = -406;
inline constexpr int TVN_BEGINDRAG = -407;
inline constexpr int TVN_KEYDOWN = -412;

inline constexpr UINT TVE_COLLAPSE = 1;
inline constexpr UINT TVE_EXPAND = 2;

inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_APPS = 0x5D;
inline constexpr WORD VK_F10 = 0x79;

struct NMTREEVIEW
{
    CTreeCtrl* pFrom = nullptr;
    UINT idFrom = 0;
    int code = 0;
    UINT action = 0; // TVN_ITEMEXPANDED: TVE_COLLAPSE or TVE_EXPAND
    HTREEITEM itemOld = nullptr;
    HTREEITEM itemNew = nullptr;
    QPoint ptDrag;       // TVN_BEGINDRAG: in the tree's viewport
    WORD wVKey = 0;      // TVN_KEYDOWN
    bool bShift = false; // TVN_KEYDOWN
};

class CTreeCtrl
{
public:
    using NotifyHandler = std::function<LRESULT(NMTREEVIEW&)>;
    // (message WM_MOUSEMOVE or WM_LBUTTONUP, global position, Ctrl held)
    using MouseHandler = std::function<void(UINT message, QPoint global, bool bCtrl)>;
    // The text of an item made with InsertCallbackItem, from its data; nothing while the data
    // cannot be read (the item shows no text then, and asks again the next time).
    using TextCallback = std::function<std::optional<std::string>(void* data)>;

    CTreeCtrl();
    ~CTreeCtrl();
    CTreeCtrl(const CTreeCtrl&) = delete;
    CTreeCtrl& operator=(const CTreeCtrl&) = delete;

    // Creates the control in parent (which owns the widget) with a control id.
    BOOL Create(QWidget* parent, UINT nID);
    // Takes over a tree widget that already exists (a dialog template's tree view); FALSE when
    // the control already has one.
    BOOL Attach(QTreeWidget* tree, UINT nID);
    QTreeWidget* GetWidget() const { return m_pTree; }
    UINT GetDlgCtrlID() const { return m_nID; }
    void SetNotifyHandler(NotifyHandler handler) { m_notify = std::move(handler); }

    HTREEITEM InsertItem(const std::string& text, const QIcon& icon, void* data, HTREEITEM parent,
                         TreeInsert where);
    // An item whose text the tree asks the text callback for when the text is first needed
    // (drawn, read or compared) and keeps from then on, as a list control's text callback does:
    // a long list makes no text for the rows nobody scrolls to. SetItemText fixes the text. The
    // callback may be changed or taken away (null) at any time; the items ask the current one.
    void SetTextCallback(TextCallback callback);
    bool HasTextCallback() const { return static_cast<bool>(m_pShared->callback); }
    HTREEITEM InsertCallbackItem(const QIcon& icon, void* data, HTREEITEM parent, TreeInsert where);
    HTREEITEM InsertItemAfter(const std::string& text, const QIcon& icon, void* data,
                              HTREEITEM parent, HTREEITEM after);
    // A long list fills apart from the tree, so that the view hears of one insertion rather than
    // one per item: CreateItem makes an item outside the tree, items are inserted under it (and
    // expanded, sorted) as under any other, and AttachItem puts it with all it holds at the top
    // of the tree. An expansion asked for outside the tree applies when the item is attached.
    HTREEITEM CreateItem(const std::string& text, const QIcon& icon, void* data);
    void AttachItem(HTREEITEM item, TreeInsert where);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();

    // The first item (depth first) whose data is data, or null.
    HTREEITEM FindItem(const void* data) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const { return m_pDropHilight; }
    int GetCount() const;

    BOOL SelectItem(HTREEITEM item);
    BOOL SelectDropTarget(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT nCode);
    void EnsureVisible(HTREEITEM item);

    void* GetItemData(HTREEITEM item) const;
    std::string GetItemText(HTREEITEM item) const;
    void SetItemText(HTREEITEM item, const std::string& text);
    // Shown in the bold form of the tree's font, whichever font the tree is given later.
    void SetItemBold(HTREEITEM item, bool bBold);
    bool IsItemBold(HTREEITEM item) const;
    // The item's text rectangle in the tree's viewport; empty when it is not shown.
    QRect GetItemRect(HTREEITEM item) const;
    // The item at a point of the tree's viewport, or null.
    HTREEITEM HitTest(QPoint point) const;

    void SetFont(const QFont& font);
    void SetFocus();

    // The owner holds the mouse: moves and the release of the left button go to handler.
    void SetCapture(MouseHandler handler);
    void ReleaseCapture();

protected:
    // Hands a notification to the owner's handler.
    LRESULT Notify(NMTREEVIEW& nm);

private:
    class Filter;
    class CItem;
    // What the control's items share with it; they may outlive it.
    struct ItemShared
    {
        TextCallback callback;
        // The bold form of the tree's font, made again when the tree's font changes.
        const QFont& BoldOf(const QTreeWidget* tree) const;

    private:
        mutable QFont m_boldOf;
        mutable QFont m_bold;
        mutable bool m_bBoldMade = false;
    };
    void PlaceItem(HTREEITEM item, HTREEITEM parent, TreeInsert where);
    QTreeWidgetItem* Take(HTREEITEM parent, int index);
    bool HandleEvent(QObject* watched, class QEvent* event);

    // The widget's parent owns it; it may go before this object does.
    QPointer<QTreeWidget> m_pTree;
    UINT m_nID = 0;
    NotifyHandler m_notify;
    MouseHandler m_capture;
    std::shared_ptr<ItemShared> m_pShared;
    // Walking siblings asks for each next one: where the last answer stood among its siblings,
    // so that the next step need not search for it.
    mutable HTREEITEM m_pSiblingHint = nullptr;
    mutable int m_nSiblingHintIndex = -1;
    HTREEITEM m_pDropHilight = nullptr;
    HTREEITEM m_pPressed = nullptr;
    QPoint m_pressPoint;
    bool m_bDragStarted = false;
    std::unique_ptr<Filter> m_pFilter;
};
