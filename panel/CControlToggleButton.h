// CControlToggleButton: a skinned key with two states (column 0 unchecked, column 1 checked). A
// release inside flips the state and sends NM_CLICK; the panel then sets the state it wants with
// Check or Uncheck. While held, the key shows the look a release there would leave.
#pragma once

#include "panel/CControlBitmapTable.h"

class CControlToggleButton : public CControlBitmapTable
{
public:
    explicit CControlToggleButton(UINT nBitmapId);

    BOOL IsChecked() const { return m_bChecked; }
    void Check();
    void Uncheck();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_bChecked = FALSE;
    bool m_bCaptured = false;
};
