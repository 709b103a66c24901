// CTreeWnd: an owner-drawn, scrolling list of stored items (messages, parts, phone-book entries)
// over an optional background picture, as the phone panel places it among its skin items.
//
// The items (CTreeObject) stay the creator's: the window keeps a pointer to the creator's list of
// root items and never deletes them. It decides which rows are visible and which is selected,
// draws each row (picture and description) and composes the whole: rows dark over the picture,
// the selected row inverted, whole rows centred in the height. Other windows drive it with
// WM_TREEWND_MOVESEL, WM_TREEWND_GETSEL and WM_TREEWND_GETITEM, and scroll it with WM_VSCROLL
// (a line up or down, or to a row); it tells its owner of every new
// list and selection with WM_TREEWND_SELCHANGED, and its parent of a right click with NM_RCLICK.
//
// Rows: with display options whose second flag is set (a flat list) the shown root items of the
// type mask; otherwise every shown item of the type mask, children after their parent. Moving
// the selection to an object that is no row changes nothing and answers -1. A click picks the
// row drawn under the point: the centring of the rows and the pixel offset of a smooth scroll
// count, so the top pixels of a row select that row. The second press of a double click selects
// the row under it too before the subclass acts on the double click, so that the row
// double-clicked is the one acted on even when the list was filled again after the first press.
#pragma once

#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/ColorRef.h"
#include "store/CTreeObject.h"

#include <QImage>
#include <QRect>
#include <string>
#include <vector>

class CAppImageLists;
class CResourceModuleStack;
class QFont;
class QPainter;
class QScrollBar;

inline constexpr UINT WM_TREEWND_MOVESEL = 0x0590;
inline constexpr UINT WM_TREEWND_GETSEL = 0x0591;
inline constexpr UINT WM_TREEWND_GETITEM = 0x0592;
inline constexpr UINT WM_TREEWND_SELCHANGED = 0x05C2;

// WM_TREEWND_MOVESEL's wParam.
inline constexpr WPARAM TREEWND_NEXT = 1;
inline constexpr WPARAM TREEWND_PREVIOUS = 2;
inline constexpr WPARAM TREEWND_OBJECT = 3;
inline constexpr WPARAM TREEWND_INDEX = 4;
inline constexpr WPARAM TREEWND_RESELECT = 5;
// WM_TREEWND_GETITEM's wParam.
inline constexpr WPARAM TREEWND_ITEM_OBJECT = 1;
inline constexpr WPARAM TREEWND_ITEM_TYPE = 2;

// What the list shows and where: colours, type mask, picture, fonts, rows and selection.
struct TREE_PAINT_INFO
{
    COLORREF crBack = 0;
    COLORREF crText = 0;
    COLORREF crHighlight = 0;
    COLORREF crHighlightText = 0;
    UINT nOffset = 0; // pixels of a smooth scroll, in steps of 2
    DWORD dwTypeMask = 0xFFFFFFFF;
    HFONT hNormalFont = nullptr;
    HFONT hBoldFont = nullptr;
    int nSelected = 0;
    int nPressed = -1;
    int nRowHeight = 16;
    int nRowWidth = 1024;
    int nFirstVisible = 0;
    int nLastVisible = 0;
    int nAnchorFirst = 0;
    int nAnchorLast = 0;
    int nRowCount = 0;
    QRect rcBackground;
    const TREE_VIEW_OPTIONS* pOptions = nullptr;
};

class CTreeWnd : public CChildWnd
{
public:
    using ItemList = std::vector<CTreeObject*>;

    // The rows' pictures come from the shared image lists lent here, the background picture and
    // the empty list's text from the resource modules.
    CTreeWnd(const CAppImageLists& images, const CResourceModuleStack& resources);
    ~CTreeWnd() override;

    BOOL Create(const QRect& rect, HWND parent, UINT nID);

    // Hands back the previous list; the new one starts at its first row, selected.
    const ItemList* SetItems(const ItemList* pItems);
    const ItemList* GetItems() const { return m_pItems; }
    CTreeObject* GetSelectedItem();
    int CountRows();
    // The picture behind the rows, from the current resource module, at the rectangle (null: the
    // picture's own size at the origin). FALSE, and no picture, when it cannot be loaded.
    BOOL SetBackgroundBitmap(UINT nBitmapId, const QRect* pRect);

    void SetShowScrollBar(BOOL bShow) { m_bScrollBar = bShow; }
    void SetBackColor(COLORREF cr) { m_info.crBack = cr; }
    void SetTextColor(COLORREF cr) { m_info.crText = cr; }
    void SetHighlightColor(COLORREF cr) { m_info.crHighlight = cr; }
    void SetHighlightTextColor(COLORREF cr) { m_info.crHighlightText = cr; }
    void SetTypeMask(DWORD dwMask) { m_info.dwTypeMask = dwMask; }
    DWORD GetTypeMask() const { return m_info.dwTypeMask; }
    void SetSorted(BOOL bSorted);
    void SetDisplayOptions(const TREE_VIEW_OPTIONS* pOptions) { m_info.pOptions = pOptions; }
    void SetDoubleClick(BOOL bDoubleClick) { m_bDoubleClick = bDoubleClick; }
    void SetKeepSelectionVisible(BOOL bKeep) { m_bKeepSelectionVisible = bKeep; }
    void SetSmoothScrolling(BOOL bSmooth) { m_bSmoothScroll = bSmooth; }
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    const TREE_PAINT_INFO& GetPaintInfo() const { return m_info; }

    // Exchange sort of the root items: ascending description, case ignored.
    virtual void SortItems();
    virtual void OnBeginDrag() {}
    virtual void OnDrop(CWnd*) {}
    // Sends the owner the message (wParam: this window); -1 without owner.
    virtual LRESULT NotifyOwner(UINT message, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const CResourceModuleStack& Resources() const { return m_resources; }

    // The text of a list without rows.
    virtual std::string EmptyText();
    // Whether a row's description is drawn in the bold font.
    virtual bool IsBold(const CTreeObject&) const { return false; }
    // The fonts of a paint: the list font, or the painter's.
    virtual void PrepareFonts(QPainter& painter);
    void Paint(QPainter& painter);
    void OnLButtonDown(QPoint point);
    // A double click on the list; the row under it is selected by then.
    virtual void OnLButtonDblClk() {}
    CTreeObject* RowItem(int row);
    BOOL DoubleClickEnabled() const { return m_bDoubleClick; }
    HFONT GetListFont() const { return m_hFont; }

    TREE_PAINT_INFO m_info;

private:
    struct Row
    {
        CTreeObject* pItem;
        int nLevel;
    };
    std::vector<Row> Rows();
    void CollectRows(CTreeObject& item, int level, bool flat, std::vector<Row>& rows);
    LRESULT MoveSelection(WPARAM how, LPARAM lParam);
    LRESULT GetItem(WPARAM what, int row);
    void InvalidateRow(int row);
    void ScrollToRow(int row);
    int VisibleRows() const;
    int ClientHeight() const;
    int ClientWidth() const;
    void UpdateScrollBar();
    void OnSize(int cy);
    void OnScroll(int position);
    int RowAt(QPoint point);
    void SelectRowAt(QPoint point);
    void DrawRow(QPainter& painter, const Row& row, int y);

    const CAppImageLists& m_images;
    const CResourceModuleStack& m_resources;
    const ItemList* m_pItems = nullptr;
    CWnd* m_pOwner = nullptr;
    HFONT m_hFont = nullptr;
    QImage m_background;
    QScrollBar* m_pScrollBar = nullptr;
    BOOL m_bSortBeforePaint = FALSE;
    BOOL m_bDragging = FALSE;
    BOOL m_bDoubleClick = TRUE;
    BOOL m_bKeepSelectionVisible = TRUE;
    BOOL m_bLeftDown = FALSE;
    BOOL m_bScrollBar = TRUE;
    BOOL m_bSmoothScroll = TRUE;
    bool m_bScrolling = false;
};
