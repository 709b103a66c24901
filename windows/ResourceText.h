// The text of a string of the stack's current resource module; empty when the module has no such
// string.
#pragma once

#include "platform/resources/CResourceModuleStack.h"

#include <string>

inline std::string LoadResourceText(const CResourceModuleStack& resources, UINT nID)
{
    return resources.Current().LoadString(nID).value_or(std::string());
}
