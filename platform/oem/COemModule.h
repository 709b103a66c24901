// COemModule: one loaded OEM device library.
//
// Device libraries are loaded only by absolute path from the device directory: the local
// registry value "DeviceDirectory" under "\Devices" when it names an absolute directory, else the
// installed lib/kexora/devices. A library that lies in the data directory (itself or through a
// link) never loads, since any program of the user may write there. The module unloads the
// library when it is destroyed; entry points found through it are valid only that long.
#pragma once

#include "platform/base/CModuleLibrary.h"
#include "platform/base/Result.h"

#include <string>
#include <string_view>
#include <utility>

namespace kx::oem {

enum class OemLoadError
{
    RelativeDirectory, // the device directory set in the registry is not an absolute path
    NotInstalled,      // no library of that name in the device directory
    InDataDirectory,   // the library lies in the data directory and is refused
    CannotLoad,        // the dynamic loader refused the file
    MissingExport,     // an export the binding needs is missing
};

const char* toString(OemLoadError error);

class COemModule
{
public:
    // The device directory, without a trailing '/'; empty when the registry names a relative one.
    static std::string DeviceDirectory();
    // Loads the library of that file name from the device directory.
    [[nodiscard]] static Result<COemModule, OemLoadError> Open(std::string_view fileName);

    // An export's address, or null.
    template <typename F> F Find(const char* name) const { return m_library.Find<F>(name); }
    const std::string& GetPath() const { return m_library.GetPath(); }

private:
    explicit COemModule(CModuleLibrary library) : m_library(std::move(library)) {}

    CModuleLibrary m_library;
};

} // namespace kx::oem
