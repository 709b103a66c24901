// Where module files are found.
//
// The resource module is the file the registry value "ResourceDll" names; when the value is
// missing the default module "kexora.kxr" is used. A name with a directory is used as it is; a
// bare name is looked for among the program's shipped files (CShippedFiles), where the build and
// the install put the modules. Skin modules and the help file are found the same way.
#pragma once

#include <optional>
#include <string>

class CResourceModuleLocator
{
public:
    static constexpr const char* kDefaultResourceModule = "kexora.kxr";

    // The path to open for a module name; a bare name found nowhere is returned unchanged, so
    // that opening it reports the missing file under the name the user gave.
    static std::string Resolve(const std::string& name);
    // The resource module's file from the "ResourceDll" value: the default when absent or empty.
    static std::string ResourceModulePath(const std::optional<std::string>& registryValue);
};
