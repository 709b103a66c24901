// CControlSevenSegment: a count drawn from a strip of digit cells (0 to 9, then a blank; two more
// cells per style bit narrow every cell). Digits fill the positions from the right; digits that
// do not fit are dropped, the rest of the positions are blank, and a disabled control shows only
// blanks.
#pragma once

#include "panel/CControlBitmapTable.h"

class CControlSevenSegment : public CControlBitmapTable
{
public:
    CControlSevenSegment(UINT nBitmapId, UINT nStyle);

    void SetValue(UINT nValue);
    UINT GetValue() const { return m_nValue; }
    // The cell shown at each position, leftmost first.
    std::vector<UINT> Cells() const;

protected:
    void OnPaint(QPainter& dc) override;
    bool PaintsInside() const override { return false; }

private:
    int CellCount() const;
    int CellWidth() const;

    UINT m_nStyle;
    UINT m_nValue = 0;
};
