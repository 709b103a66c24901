/*
 * Turns a row count into a resolution and that into its printed word, anything but Fine reading
 * "standard".
 */
#include "tools/bench/LetterPages.h"

#include "platform/imaging/CFaxImage.h"

kx::FaxResolution LetterResolution(int rowsAnInch)
{
    return rowsAnInch == 98 ? kx::FaxResolution::Normal : kx::FaxResolution::Fine;
}

const char* LetterResolutionName(kx::FaxResolution resolution)
{
    return resolution == kx::FaxResolution::Fine ? "fine" : "standard";
}
