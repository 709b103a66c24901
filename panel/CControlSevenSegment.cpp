/*
 * Paints an unsigned number by copying cells out of one strip bitmap. SetValue stores the number
 * and requests a repaint; OnPaint asks Cells which cell belongs at which position, then copies
 * them from right to left. Without a strip the cell width is 0, and nothing is drawn.
 */
#include "panel/CControlSevenSegment.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr UINT kBlankCell = 10;

} // namespace

CControlSevenSegment::CControlSevenSegment(UINT nBitmapId, UINT nStyle)
    : CControlBitmapTable(nBitmapId, 1, 1), m_nStyle(nStyle)
{
}

void CControlSevenSegment::SetValue(UINT nValue)
{
    m_nValue = nValue;
    Invalidate(TRUE);
}

int CControlSevenSegment::CellCount() const
{
    // Style 3 gives 11 + 2 + 2 = 15 cells, so a 150-pixel strip has cells 10 pixels wide.
    return 11 + ((m_nStyle & 1) ? 2 : 0) + ((m_nStyle & 2) ? 2 : 0);
}

int CControlSevenSegment::CellWidth() const
{
    return HasCellBitmap() ? CellBitmap().width() / CellCount() : 0;
}

std::vector<UINT> CControlSevenSegment::Cells() const
{
    const int w = CellWidth();
    std::vector<UINT> cells;
    if (w <= 0)
        return cells;
    // With a width of 39 and 10-pixel cells, x runs 30, 20, 10, 0: four positions.
    for (int x = GetClientRect().width() - w + 1; x >= 0; x -= w)
        cells.push_back(kBlankCell);
    if (IsWindowEnabled()) {
        UINT nValue = m_nValue;
        // The zero test follows the write, so the value 0 still shows one digit.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            *it = nValue % 10;
            nValue /= 10;
            if (nValue == 0)
                break;
        }
    }
    return cells;
}

void CControlSevenSegment::OnPaint(QPainter& dc)
{
    const int w = CellWidth();
    if (w <= 0)
        return;
    const std::vector<UINT> cells = Cells();
    const int h = CellBitmap().height();
    // Must step exactly as the loop in Cells does, or digits and positions drift apart.
    int x = GetClientRect().width() - w + 1;
    for (auto it = cells.rbegin(); it != cells.rend(); ++it, x -= w)
        dc.drawImage(QPoint(x, 0), CellBitmap(), QRect(static_cast<int>(*it) * w, 0, w, h));
}
