// CControlBitmapTable: a skinned control that shows one cell of a bitmap cut into a grid of equal
// cells, over a piece of the panel's background.
//
// Bitmaps come from a resource module (the one current when the control was made, normally the
// skin, or the one SetResourceHandle names) and are loaded once per SetBitmapTable; a bitmap
// without a colour table is refused. Painting is unstretched: the background piece at the
// top-left, then the cell at the top-left. Column and row are clamped to the grid by an unsigned
// comparison, so a value beyond the last index (or a negative one) selects the last. A row
// animation (timer 0x8001) steps the row, looping or stopping at the last row. The kinds in
// this folder derive from it and pass unhandled messages here.
#pragma once

#include "panel/CDraggableWindow.h"

#include <QImage>
#include <QRect>
#include <memory>

class CResourceModule;
class QPainter;

inline constexpr UINT_PTR kRowAnimationTimer = 0x8001;

class CControlBitmapTable : public CDraggableWindow
{
public:
    CControlBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows);

    BOOL Create(const QRect& rect, HWND parent, UINT nID);

    // Columns and rows are at least 1 whenever an id is given; 0 as id means no cell bitmap.
    virtual BOOL SetBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows, BOOL bRedraw);
    void SetColumn(UINT nColumn, BOOL bRedraw);
    void SetRow(UINT nRow, BOOL bRedraw);
    void SetCell(UINT nColumn, UINT nRow, BOOL bRedraw);
    UINT GetColumn() const { return m_nColumn; }
    UINT GetRow() const { return m_nRow; }
    QSize GetCellSize() const { return {m_nCellWidth, m_nCellHeight}; }
    bool HasCellBitmap() const { return !m_cell.isNull(); }

    // The background piece: the source rectangle of the bitmap drawn at the control's top-left.
    BOOL SetBackgroundBitmap(UINT nBitmapId, const QRect& source);
    // Null: the module current at each load.
    void SetResourceHandle(std::shared_ptr<const CResourceModule> module);
    // After a skin change: the module becomes the new skin's and the cell bitmap is loaded from
    // it again; column, row and every other state stay.
    void ReloadFrom(std::shared_ptr<const CResourceModule> module);

    BOOL StartRowAnimation(UINT nPeriod, BOOL bLoop);
    BOOL StopRowAnimation();
    bool IsRowAnimating() const { return m_nAnimationTimer != 0; }

    BOOL DrawBackground(QPainter& dc) const;
    // Whether every paint stays inside the client rectangle, so that whoever paints the control
    // may leave out clipping it: here when the cell and the background piece fit. The kinds that
    // paint otherwise answer for themselves.
    virtual bool PaintsInside() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // WM_PAINT: the background piece, then the cell. The kinds that draw otherwise override it.
    virtual void OnPaint(QPainter& dc);
    // WM_ERASEBKGND: TRUE when erased; FALSE leaves it to default processing (the base draws
    // nothing; the meter kinds draw the background piece).
    virtual BOOL OnEraseBkgnd(QPainter& dc);
    // Loads a bitmap with its colour table from the control's module; a null image when missing.
    QImage LoadBitmap(UINT nBitmapId) const;
    // The module bitmaps are loaded from now.
    const CResourceModule* Module() const;

    const QImage& CellBitmap() const { return m_cell; }
    const QImage& BackgroundBitmap() const { return m_background; }
    const QRect& BackgroundSource() const { return m_backgroundSource; }
    QPoint CellOrigin() const { return {m_nOriginX, m_nOriginY}; }

private:
    void UpdateOrigin();

    BOOL m_bLoop = FALSE;
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    QImage m_background;
    QImage m_cell;
    std::shared_ptr<const CResourceModule> m_module;
    QRect m_backgroundSource;
    UINT_PTR m_nAnimationTimer = 0;
    UINT m_nColumn = 0;
    UINT m_nRow = 0;
    UINT m_nBitmapId = 0;
    UINT m_nLastColumn = 0;
    UINT m_nLastRow = 0;
};
