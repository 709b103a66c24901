// CModuleLibrary: a library file the program loads at run time by its path, and the functions it
// exports: the SIP stack, the sound card and the video stack from the program's own modules, the
// OEM devices' libraries from the device directory; and a library of the system's that the
// program uses only for some of its work, loaded by its name at the first need (libsndfile).
//
// A module is loaded by the path given, as it is, so that the dynamic loader's own search never
// takes part; a system library by its versioned name, found where the program's own libraries
// are. Its symbols stay its own (RTLD_LOCAL). Every symbol it takes from the program
// or its libraries is bound at load, so that a module that does not fit the program fails there
// rather than in the middle of a call. A library loaded to stay for the process is never unloaded:
// the objects it made run its code after the loader is gone. One loaded to go with its owner is
// unloaded when the owner is destroyed; what was found in it is valid only that long.
#pragma once

#include "platform/base/Result.h"

#include <dlfcn.h>
#include <string>
#include <utility>

namespace kx {

class CModuleLibrary
{
public:
    enum class Unload
    {
        Never,     // stays loaded for the process
        WithOwner, // unloaded when this object is destroyed
    };

    // Loads the file at path; the error is the dynamic loader's reason, which names the file.
    [[nodiscard]] static Result<CModuleLibrary, std::string> Load(const std::string& path,
                                                                  Unload unload)
    {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            return fail(std::string(reason ? reason : path + ": cannot be loaded"));
        }
        return CModuleLibrary(handle, path, unload);
    }

    // Loads a library of the system's by its versioned name (libsndfile.so.1), which stays loaded
    // for the process: a name without a slash, which the loader searches for.
    [[nodiscard]] static Result<CModuleLibrary, std::string> LoadSystem(const std::string& soname)
    {
        return Load(soname, Unload::Never);
    }

    CModuleLibrary(CModuleLibrary&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr)), m_strPath(std::move(other.m_strPath)),
          m_unload(other.m_unload)
    {
    }
    CModuleLibrary& operator=(CModuleLibrary&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_handle = std::exchange(other.m_handle, nullptr);
            m_strPath = std::move(other.m_strPath);
            m_unload = other.m_unload;
        }
        return *this;
    }
    CModuleLibrary(const CModuleLibrary&) = delete;
    CModuleLibrary& operator=(const CModuleLibrary&) = delete;
    ~CModuleLibrary() { Release(); }

    // An export's address, or null when the library has none of that name.
    void* Find(const char* name) const { return m_handle ? ::dlsym(m_handle, name) : nullptr; }
    template <typename F> F Find(const char* name) const { return reinterpret_cast<F>(Find(name)); }
    const std::string& GetPath() const { return m_strPath; }

private:
    CModuleLibrary(void* handle, std::string path, Unload unload)
        : m_handle(handle), m_strPath(std::move(path)), m_unload(unload)
    {
    }
    void Release()
    {
        if (m_handle && m_unload == Unload::WithOwner)
            ::dlclose(m_handle);
        m_handle = nullptr;
    }

    void* m_handle = nullptr;
    std::string m_strPath;
    Unload m_unload = Unload::Never;
};

} // namespace kx
