// CAppPaths: the data paths the application hands to the windows, pages and servers above it.
//
// The default data directory, the error log and the profile file in it, and the "<<DefDir>>"
// macro of stored paths.
// CKexApp implements it; a window or page that reads or writes a file of the data directory is
// given it when it is made, and a test gives it a temporary directory of its own.
#pragma once

#include <string>

namespace kx {
class CProfileFile;
}

class CAppPaths
{
public:
    virtual ~CAppPaths() = default;

    // The default data directory, always ending in '/'.
    virtual const std::string& GetDefaultDir() const = 0;
    // The error log "KEXORA.ERR" in the default data directory.
    virtual const std::string& GetErrorLogPath() const = 0;
    // A path under the default data directory written as "<<DefDir>>", and back; any other path
    // stays as it is.
    virtual void CollapseDefDir(std::string& path) const = 0;
    virtual void ExpandDefDir(std::string& path) const = 0;
    // The profile file "KXAPP.INI", read when first used.
    virtual kx::CProfileFile& GetProfile() = 0;
};
