// The language of the stack's current resource module: its version record's first translation,
// or 1033 (US English) when the module names none. The voice prompts' order and the dial
// strings' form follow it.
#pragma once

#include "platform/base/WinTypes.h"

class CResourceModuleStack;

WORD CurrentResourceLanguage(const CResourceModuleStack& resources);
