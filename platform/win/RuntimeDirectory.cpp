#include "platform/win/RuntimeDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

// Creates path with mode 0700 unless it exists; then it must be a real directory of ours. Loose
// permissions on our own directory are tightened.
bool PreparePrivateDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    // A symbolic link or someone else's directory under a shared /tmp could redirect our sockets
    // and locks; refuse it rather than follow it.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

} // namespace

Result<std::string, WinError> RuntimeDirectory()
{
    std::string path;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        path = std::string(runtime) + "/kexora";
    } else {
        // Without a runtime directory of the session's, a directory of the user's own cache:
        // a name in the shared /tmp could be taken by another user first.
        const char* cache = std::getenv("XDG_CACHE_HOME");
        std::string base;
        if (cache && cache[0] == '/') {
            base = cache;
        } else {
            const char* home = std::getenv("HOME");
            if (!home || home[0] != '/')
                return fail(WinError::NoRuntimeDirectory);
            base = std::string(home) + "/.cache";
            if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
                return fail(WinError::NoRuntimeDirectory);
        }
        path = base + "/kexora-runtime";
    }
    if (!PreparePrivateDirectory(path))
        return fail(WinError::NoRuntimeDirectory);
    return path;
}

} // namespace kx
