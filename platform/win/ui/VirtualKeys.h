// Virtual-key codes and Qt keys both ways, and the key sequence of an accelerator-table entry.
// The frames' and the panel's accelerators and the windows' keyboard messages use them.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/resources/CAcceleratorTable.h"

#include <QKeySequence>
#include <cstdint>

// The Qt key of a virtual-key code, or 0 when there is none.
int QtKeyFromVirtualKey(WORD vk);
// The virtual-key code of a Qt key, or 0 for keys the windows do not use.
std::uintptr_t VirtualKeyFromQtKey(int key);
// The keys of an entry (a virtual key or a character, with Shift, Ctrl and Alt); empty when the
// key has no Qt equivalent.
QKeySequence AcceleratorKeySequence(const Accelerator& entry);
