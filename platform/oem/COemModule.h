// COemModule: one loaded OEM device library.
//
// Device libraries are loaded only by absolute path from the device directory: the local
// registry value "DeviceDirectory" under "\Devices" when it names an absolute directory, else the
// installed lib/kexora/devices. A library that lies in the data directory (itself or through a
// link) never loads, since any program of the user may write there. The module unloads the
// library when it is destroyed; entry points found through it are valid only that long.
#pragma once

#include "platform/base/Result.h"

#include <string>
#include <string_view>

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

    COemModule(COemModule&& other) noexcept;
    COemModule& operator=(COemModule&& other) noexcept;
    COemModule(const COemModule&) = delete;
    COemModule& operator=(const COemModule&) = delete;
    ~COemModule();

    // An export's address, or null.
    void* Find(const char* name) const;
    template <typename F> F Find(const char* name) const { return reinterpret_cast<F>(Find(name)); }
    const std::string& GetPath() const { return m_strPath; }

private:
    COemModule(void* handle, std::string path);

    void* m_handle = nullptr;
    std::string m_strPath;
};

} // namespace kx::oem
