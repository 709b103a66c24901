/*
 * Builds a one-cell table from the first id alone.
 */
#include "panel/CControlLED.h"

CControlLED::CControlLED(UINT nBitmapId, UINT /*nLitId*/, UINT /*nUnlitId*/)
    : CControlBitmapTable(nBitmapId, 1, 1)
{
}
