// The fonts of the phone panel's skinned controls, numbered as the panel asks for them (a
// control's id minus 1000, or the number its set-up names).
//
// The current skin's font table is the local registry key "\CPI\<skin>\Fonts": string values
// named by number, each "family,pixel height[,bold]". A number without an entry, or an entry
// that does not read, gets the default font (the desktop's sans-serif at 11 pixels). The helper
// library owns the fonts: a handle stays valid for the process, and a number created again after
// its last destroy is read afresh (the skin may have changed). A separate target, as it needs Qt
// Gui.
#pragma once

#include "platform/base/WinTypes.h"

class QFont;

const QFont* kxhelpCreateCpiFont(int nFont);
// FALSE when the number has no font that was created and not yet destroyed.
BOOL kxhelpDestroyCpiFont(int nFont);
