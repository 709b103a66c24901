// CControlLED: a fixed picture, the skin's LED bitmap as its one cell.
#pragma once

#include "panel/CControlBitmapTable.h"

class CControlLED : public CControlBitmapTable
{
public:
    // The two further values are the lit and unlit pictures' ids as skins give them; the LED
    // shows its first bitmap.
    CControlLED(UINT nBitmapId, UINT nLitId, UINT nUnlitId);
};
