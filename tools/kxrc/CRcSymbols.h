// The constants a resource source may use without defining them: window, dialog and control
// styles, the standard dialog ids, virtual keys, version flags. Numeric values as the dialog
// template and accelerator formats define them.
#pragma once

#include <optional>
#include <string>

class CRcSymbols
{
public:
    static std::optional<long long> Find(const std::string& name);
};
