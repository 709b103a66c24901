// The text of a string of the current resource module; empty when the module has no such string.
#pragma once

#include "platform/resources/CResourceModuleStack.h"

#include <string>

inline std::string LoadResourceText(UINT nID)
{
    return CResourceModuleStack::Process().Current().LoadString(nID).value_or(std::string());
}
