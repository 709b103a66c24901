/*
 * Splits and joins paths, and copies, finds and deletes files on top of POSIX calls. The wildcard
 * listing in search is the base of the existence test and of both bulk deletions, while the
 * copying functions all end in copyBytes, which creates the target itself. Deletions go through
 * one replaceable remover, the only state shared between calls; just the cleanup of a failed copy
 * bypasses it. Failures come back as codes or FALSE, and a bulk deletion carries on after one.
 */
#include "uisupport/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kSeparator = '/';

bool defaultRemove(const std::string& path)
{
    return ::remove(path.c_str()) == 0;
}

FileRemover& remover()
{
    // Being local, the remover is initialised on first use, so it is ready even for a call made
    // during static initialisation.
    static FileRemover current = defaultRemove;
    return current;
}

bool hasWildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

// '*' matches any run of characters, '?' one character; nothing else is special.
bool matches(std::string_view pattern, std::string_view name)
{
    // Taken literally the pattern would demand a dot and miss a name such as "README".
    if (pattern == "*.*")
        return true;
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // With "*ab" and "aab", the first try fails at the second 'a'; the star then takes the
            // first 'a' and "ab" fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The entries of the pattern's directory whose names match its file-name part, as full paths
// (directory part of the pattern plus the name).
std::vector<std::string> search(std::string_view pattern)
{
    std::vector<std::string> found;
    std::string directory;
    GetDirectoryPart(pattern, directory);
    const std::string_view name = GetFileNamePart(pattern);
    if (!hasWildcard(name)) {
        struct stat st;
        // lstat finds a link even when its target is gone. A path ending in a separator has an
        // empty name and finds nothing.
        if (!name.empty() && ::lstat(std::string(pattern).c_str(), &st) == 0)
            found.emplace_back(pattern);
        return found;
    }
    // The whole list is collected before a caller deletes anything, so deletions cannot disturb
    // the iteration. The iterator leaves out "." and "..", which the recursion in
    // DeleteDirectoryTree relies on. An error ends the listing with what was found so far.
    std::error_code error;
    for (fs::directory_iterator it(directory.empty() ? fs::path(".") : fs::path(directory), error),
         end;
         !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (matches(name, entry))
            found.push_back(directory + entry);
    }
    return found;
}

bool isRealDirectory(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link to a directory answers false and is deleted as a
    // link.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the bytes into a target that must not exist yet; a failed copy removes what it made.
bool copyBytes(const std::string& source, const std::string& target, struct stat& sourceStat)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // Asking the open descriptor ties the type check and the time stamps to the very file being
    // read.
    if (::fstat(in, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
        ::close(in);
        return false;
    }
    // A copy in the program's directories is the user's alone, whatever the source allowed.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // No unlink here: with O_EXCL the open also fails when the target exists, and that file is not
    // ours to remove.
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // write may take fewer bytes than offered, so the rest is offered again.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    // The calls stand left of && so that they run even after a failed copy; the descriptor must be
    // closed either way. An error reported only at fsync or close also fails the copy.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(target.c_str());
    return ok;
}

} // namespace

std::string& AppendPath(std::string& out, std::string_view directory, std::string_view name)
{
    // Either argument may be out itself: copy both before writing.
    std::string joined(directory);
    const std::string ownName(name);
    // An empty directory gets the separator too: "" and "a" give "/a", not a relative path.
    if (joined.empty() || joined.back() != kSeparator)
        joined += kSeparator;
    joined += ownName;
    out = std::move(joined);
    return out;
}

std::string_view GetFileNamePart(std::string_view path)
{
    const std::size_t slash = path.rfind(kSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view GetFileExtension(std::string_view path)
{
    const std::string_view name = GetFileNamePart(path);
    const std::size_t dot = name.rfind('.');
    // Without a dot the answer is an empty view at the end of the name. Views returned here point
    // into the caller's string and last no longer than it.
    return dot == std::string_view::npos ? name.substr(name.size()) : name.substr(dot + 1);
}

BOOL GetDirectoryPart(std::string_view path, std::string& out)
{
    // Cleared before path is read, so path must not be a view of out.
    out.clear();
    if (path.size() < 2)
        return FALSE;
    // Leaving out the last character skips a trailing separator: in "/data/box/" the search covers
    // "/data/box", finds the slash at index 5 and yields "/data/".
    const std::size_t slash = path.substr(0, path.size() - 1).rfind(kSeparator);
    if (slash == std::string_view::npos)
        return FALSE;
    out.assign(path.substr(0, slash + 1));
    return TRUE;
}

void RemoveTrailingBackslash(std::string& path)
{
    if (!path.empty() && path.back() == kSeparator)
        path.pop_back();
}

BOOL FileExists(std::string_view path)
{
    return search(path).empty() ? FALSE : TRUE;
}

BOOL IsDirectory(std::string_view path)
{
    std::string copy(path);
    // The length test keeps the root "/" from becoming an empty path.
    if (copy.size() > 1)
        RemoveTrailingBackslash(copy);
    struct stat st;
    return !copy.empty() && ::stat(copy.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

int CopyFileWithTimes(std::string_view source, std::string_view target)
{
    if (!FileExists(source))
        return kFileSourceMissing;
    // A target that appears after this test is still not overwritten, because copyBytes creates it
    // exclusively; the answer is then kFileCopyFailed.
    if (FileExists(target))
        return kFileTargetExists;
    const std::string targetPath(target);
    struct stat sourceStat;
    if (!copyBytes(std::string(source), targetPath, sourceStat))
        return kFileCopyFailed;
    // Linux keeps no creation time; access and modification times travel with the copy.
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::utimensat(AT_FDCWD, targetPath.c_str(), times, 0);
    return kFileOk;
}

int CopyFileToDirectory(std::string_view source, std::string_view directory)
{
    std::string target;
    AppendPath(target, directory, GetFileNamePart(source));
    return CopyFileWithTimes(source, target);
}

void MoveFileWithTimes(std::string_view source, std::string_view target)
{
    // Copying and then deleting, unlike a rename, also works between file systems.
    if (CopyFileWithTimes(source, target) == kFileOk)
        remover()(std::string(source));
}

int DeleteFilesMatching(std::string_view pattern)
{
    int result = kFileOk;
    for (const std::string& entry : search(pattern)) {
        // Directories are refused before the remover is asked, since the default one would delete
        // an empty directory.
        if (isRealDirectory(entry) || !remover()(entry))
            result = kFileNotAllDeleted;
    }
    return result;
}

int RemoveEmptyDirectory(std::string_view directory)
{
    if (!IsDirectory(directory))
        return kFileNotADirectory;
    std::string path(directory);
    if (path.size() > 1)
        RemoveTrailingBackslash(path);
    return remover()(path) ? kFileOk : kFileDirNotRemoved;
}

int DeleteDirectoryTree(std::string_view directory)
{
    if (!IsDirectory(directory))
        return kFileNotADirectory;
    std::string base(directory);
    if (base.size() > 1)
        RemoveTrailingBackslash(base);
    int result = kFileOk;
    // Keeps the first failure: a file that cannot be deleted gives -4, and the -6 that follows for
    // the non-empty directory does not replace it.
    auto note = [&result](int code) {
        if (result == kFileOk)
            result = code;
    };
    std::string pattern;
    for (const std::string& entry : search(AppendPath(pattern, base, "*"))) {
        if (isRealDirectory(entry))
            note(DeleteDirectoryTree(entry));
    }
    // Lists the directory afresh with the pattern AppendPath built above. Subdirectories still
    // present are skipped, as their failure is already noted.
    for (const std::string& entry : search(pattern)) {
        if (!isRealDirectory(entry) && !remover()(entry))
            note(kFileNotAllDeleted);
    }
    note(RemoveEmptyDirectory(base));
    return result;
}

BOOL MakeUniqueFileName(std::string& buffer, std::string_view directory, std::string_view extension)
{
    const std::string prefix = buffer;
    // The prefix "ab" leaves six digits, so the first names tried are "ab000000" and "ab000001"
    // plus the extension. A prefix of eight or more characters gets the counter without padding.
    const int digits = prefix.size() < 8 ? 8 - static_cast<int>(prefix.size()) : 0;
    std::string stem;
    AppendPath(stem, directory, prefix);
    for (DWORD counter = 0;; ++counter) {
        char number[16];
        std::snprintf(number, sizeof number, "%0*X", digits, counter);
        buffer = stem + number + "." + std::string(extension);
        // Stopping here also keeps the counter from wrapping to 0 and the loop from running
        // forever.
        if (counter == 0xFFFFFFFF)
            return FALSE;
        if (!FileExists(buffer))
            return TRUE;
    }
}

FileRemover SetFileRemover(FileRemover newRemover)
{
    FileRemover previous = std::move(remover());
    // The remover is never left empty, because calling an empty std::function throws.
    remover() = newRemover ? std::move(newRemover) : FileRemover(defaultRemove);
    return previous;
}
