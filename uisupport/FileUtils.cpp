#include "uisupport/FileUtils.h"

#include "platform/file/CDurableFile.h"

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
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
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
        if (!name.empty() && ::lstat(std::string(pattern).c_str(), &st) == 0)
            found.emplace_back(pattern);
        return found;
    }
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
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string& AppendPath(std::string& out, std::string_view directory, std::string_view name)
{
    // Either argument may be out itself: copy both before writing.
    std::string joined(directory);
    const std::string ownName(name);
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
    return dot == std::string_view::npos ? name.substr(name.size()) : name.substr(dot + 1);
}

BOOL GetDirectoryPart(std::string_view path, std::string& out)
{
    out.clear();
    if (path.size() < 2)
        return FALSE;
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
    if (copy.size() > 1)
        RemoveTrailingBackslash(copy);
    struct stat st;
    return !copy.empty() && ::stat(copy.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

int CopyFileWithTimes(std::string_view source, std::string_view target)
{
    if (!FileExists(source))
        return kFileSourceMissing;
    if (FileExists(target))
        return kFileTargetExists;
    const std::string targetPath(target);
    struct stat sourceStat;
    if (::stat(std::string(source).c_str(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode) ||
        // A copy in the program's directories is the user's alone, whatever the source allowed.
        !kx::CopyFileDurably(QString::fromStdString(std::string(source)),
                             QString::fromStdString(targetPath),
                             kx::CDurableFile::Reporting::ByCaller,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner))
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
    if (CopyFileWithTimes(source, target) == kFileOk)
        remover()(std::string(source));
}

int DeleteFilesMatching(std::string_view pattern)
{
    int result = kFileOk;
    for (const std::string& entry : search(pattern)) {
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
    auto note = [&result](int code) {
        if (result == kFileOk)
            result = code;
    };
    std::string pattern;
    for (const std::string& entry : search(AppendPath(pattern, base, "*"))) {
        if (isRealDirectory(entry))
            note(DeleteDirectoryTree(entry));
    }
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
    const int digits = prefix.size() < 8 ? 8 - static_cast<int>(prefix.size()) : 0;
    std::string stem;
    AppendPath(stem, directory, prefix);
    for (DWORD counter = 0;; ++counter) {
        char number[16];
        std::snprintf(number, sizeof number, "%0*X", digits, counter);
        buffer = stem + number + "." + std::string(extension);
        if (counter == 0xFFFFFFFF)
            return FALSE;
        if (!FileExists(buffer))
            return TRUE;
    }
}

FileRemover SetFileRemover(FileRemover newRemover)
{
    FileRemover previous = std::move(remover());
    remover() = newRemover ? std::move(newRemover) : FileRemover(defaultRemove);
    return previous;
}
