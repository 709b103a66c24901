// The write-fault shim: see WriteFaults.h.
#include "tests/faults/WriteFaults.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Stands in front of the C library's write, flush and free-space calls and makes chosen ones fail.
// Each write or flush wrapper asks ShouldFail about its descriptor, then either returns -1 with
// errno already set or passes the call on to the definition that dlsym finds next. The statvfs
// wrappers run the real call first and clear the free blocks afterwards if HasNoSpaceAt says so.
// All of them share one Plan, guarded by its mutex, and g_armed lets them skip it while nothing is
// armed.
struct Plan
{
    std::mutex mutex;
    std::string folder; // with a trailing '/'
    long nth = 0;
    int error = ENOSPC;
    // Stands still while the fullWhile file exists, because that path skips the counting.
    long counted = 0;
    std::string fullWhile;    // while this file exists, every operation fails
    std::string noSpaceWhile; // while this file exists, the disk has no space left
};

std::atomic<bool> g_armed{false};
std::atomic<long> g_injected{0};

// Built on first use, so it is ready for ArmFromEnvironment whatever the order of static
// initialisation.
Plan& plan()
{
    static Plan p;
    return p;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    // The size test must come first: for a text shorter than the suffix the subtraction would wrap
    // round.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool IsSqliteFile(const std::string& path)
{
    return EndsWith(path, ".db") || EndsWith(path, ".DB") || EndsWith(path, "-wal") ||
           EndsWith(path, "-shm") || EndsWith(path, "-journal");
}

// Whether this operation on fd fails: counts it when fd is a file under the plan's folder.
bool ShouldFail(int fd)
{
    if (!g_armed.load(std::memory_order_relaxed))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    const std::string path(target, static_cast<std::size_t>(n));
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    // With folder "/t/fax/", "/t/fax/a.tif" matches by prefix and the folder itself, "/t/fax", by
    // the second test, so flushing the directory counts too; "/t/faxes/a" matches neither.
    if (path.compare(0, p.folder.size(), p.folder) != 0 && path + '/' != p.folder)
        return false;
    struct stat marker;
    const bool full = !p.fullWhile.empty() && ::stat(p.fullWhile.c_str(), &marker) == 0;
    if (!full) {
        if (IsSqliteFile(path))
            return false;
        ++p.counted;
        // With nth 3 the first two operations pass, the third fails and the fourth passes again,
        // since the count runs on. With nth 0 they are counted but none fails.
        if (p.nth == 0 || p.counted != p.nth)
            return false;
    }
    g_injected.fetch_add(1);
    // Set after readlink and stat, which could overwrite errno; the caller reads it together with
    // the wrapper's -1.
    errno = p.error;
    return true;
}

// Whether the disk of the plan's folder has no space left now, asked of a path in it or of a
// folder above it (the free-space check asks the mount point).
bool HasNoSpaceAt(const char* path)
{
    if (!g_armed.load(std::memory_order_relaxed) || path == nullptr)
        return false;
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    std::string name = path;
    if (name.empty() || name.back() != '/')
        name += '/';
    // For folder "/mnt/t/fax/", "/mnt/t" becomes "/mnt/t/" and matches as a parent, while
    // "/mnt/t/fa" becomes "/mnt/t/fa/" and does not.
    if (name.compare(0, p.folder.size(), p.folder) != 0 &&
        p.folder.compare(0, name.size(), name) != 0)
        return false;
    struct stat marker;
    return !p.noSpaceWhile.empty() && ::stat(p.noSpaceWhile.c_str(), &marker) == 0;
}

template <typename F> F Real(const char* name)
{
    // RTLD_NEXT searches the libraries after this one; finding the wrapper itself would recurse
    // without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int ErrnoNamed(const char* name)
{
    if (name == nullptr || std::strcmp(name, "ENOSPC") == 0)
        return ENOSPC;
    if (std::strcmp(name, "EIO") == 0)
        return EIO;
    return std::atoi(name);
}

// Runs as the library is loaded. Without a folder in the environment the shim stays disarmed,
// which leaves arming to a test that links it.
__attribute__((constructor)) void ArmFromEnvironment()
{
    const char* folder = std::getenv("KX_FAULT_FOLDER");
    if (folder == nullptr || *folder == '\0')
        return;
    const char* nth = std::getenv("KX_FAULT_NTH");
    // Must stay ahead of the lock below: kxFaultArm takes the same mutex, which is not recursive.
    kxFaultArm(folder, nth ? std::atol(nth) : 0, ErrnoNamed(std::getenv("KX_FAULT_ERRNO")));
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    if (const char* fullWhile = std::getenv("KX_FAULT_FULL_WHILE"))
        p.fullWhile = fullWhile;
    if (const char* noSpaceWhile = std::getenv("KX_FAULT_NO_SPACE_WHILE"))
        p.noSpaceWhile = noSpaceWhile;
}

} // namespace

extern "C" {

void kxFaultArm(const char* folder, long nth, int error)
{
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    p.folder = folder;
    // The closing slash keeps "/t/fax" from also covering "/t/faxes".
    if (p.folder.empty() || p.folder.back() != '/')
        p.folder += '/';
    p.nth = nth;
    p.error = error;
    p.counted = 0;
    // Set last and under the lock, so a wrapper that sees it waits for the mutex and finds the
    // plan complete.
    g_armed = true;
}

void kxFaultDisarm()
{
    // Only the flag changes, so the count can still be read after disarming.
    g_armed = false;
}

long kxFaultCounted()
{
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    return p.counted;
}

long kxFaultInjected()
{
    return g_injected.load();
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return ShouldFail(fd) ? -1 : real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return ShouldFail(fd) ? -1 : real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return ShouldFail(fd) ? -1 : real(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return ShouldFail(fd) ? -1 : real(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    return ShouldFail(fd) ? -1 : real(fd, parts, count, offset);
}

int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    return ShouldFail(fd) ? -1 : real(fd);
}

int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    return ShouldFail(fd) ? -1 : real(fd);
}

// A full disk has no room left, as the free-space check sees it.
int statvfs(const char* path, struct statvfs* info)
{
    static const auto real = Real<int (*)(const char*, struct statvfs*)>("statvfs");
    // The real call fills in the other fields; only a successful result is altered.
    const int result = real(path, info);
    if (result == 0 && HasNoSpaceAt(path))
        info->f_bavail = info->f_bfree = 0;
    return result;
}

int statvfs64(const char* path, struct statvfs64* info)
{
    static const auto real = Real<int (*)(const char*, struct statvfs64*)>("statvfs64");
    const int result = real(path, info);
    if (result == 0 && HasNoSpaceAt(path))
        info->f_bavail = info->f_bfree = 0;
    return result;
}
}
