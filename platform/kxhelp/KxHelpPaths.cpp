// The default data directory and the path macro.
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/KxPaths.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <mutex>

namespace {

// Old files were written on Windows: '\' separators and perhaps a drive letter ("C:\...").
// The path as this system writes it: the view itself where it needs no change (every stored
// path goes through here), else the mapped copy kept in storage.
std::string_view mapOldPath(std::string_view path, std::string& storage)
{
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const bool drive = path.size() >= 2 && isLetter(path[0]) && path[1] == ':';
    if (!drive && path.find('\\') == std::string_view::npos)
        return path;
    storage.assign(path);
    std::replace(storage.begin(), storage.end(), '\\', '/');
    if (drive)
        storage.erase(0, 2);
    return storage;
}

// The directory with '/' separators and without trailing separators ("/" stays "/").
std::string_view cleanDirectory(std::string_view directory, std::string& storage)
{
    std::string_view dir = mapOldPath(directory, storage);
    while (dir.size() > 1 && dir.back() == '/')
        dir.remove_suffix(1);
    return dir;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Every stored path is checked: plain ASCII, the common case, is compared as it stands.
    const auto ascii = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const std::string_view head = text.substr(0, prefix.size());
    if (ascii(head) && ascii(prefix)) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return std::equal(head.begin(), head.end(), prefix.begin(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(prefix.size()))
               .compare(QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())),
                        Qt::CaseInsensitive) == 0;
}

} // namespace

std::string kxhelpGetDefaultDirectory()
{
    // Created on demand, for its user alone; a directory that cannot be made is still the one to
    // report, and the first file operation in it then fails with its own error. An existing one
    // is left as it is here: start-up closes it to others and says so.
    // Every stored path goes through here: the directory is made once, not again for each path,
    // and again only when the data directory moves.
    static std::mutex mutex;
    static std::string made;
    const std::string strDir = kx::dataDirectory();
    std::lock_guard lock(mutex);
    if (strDir != made &&
        (QFileInfo(QString::fromStdString(strDir)).isDir() || kx::ensurePrivateDirectory(strDir)))
        made = strDir;
    return strDir;
}

std::optional<std::string_view> kxhelpPathBelow(std::string_view path, std::string_view directory,
                                                std::string& storage)
{
    // Every stored path of a mailbox passes here on every save, nearly all of them empty or as
    // this system writes them below the directory as given: those are decided without the
    // directory being cleaned or the path mapped (a directory that such a path starts with has no
    // drive letter and no '\' either, and without a trailing separator it is clean).
    if (path.empty())
        return std::nullopt;
    const auto plain = [](std::string_view text) {
        return !(text.size() >= 2 && text[1] == ':') && text.find('\\') == std::string_view::npos;
    };
    if (!directory.empty() && directory.back() != '/' && path.starts_with(directory) &&
        (path.size() == directory.size() || path[directory.size()] == '/') && plain(path))
        return path.substr(directory.size());
    std::string dirStorage;
    const std::string_view strDir = cleanDirectory(directory, dirStorage);
    if (strDir.empty())
        return std::nullopt;
    const std::string_view strPath = mapOldPath(path, storage);
    // Paths on this system are case-sensitive, so the directory must match exactly, and only
    // at a whole directory name.
    if (strPath.substr(0, strDir.size()) != strDir)
        return std::nullopt;
    if (strDir == "/") {
        if (strPath.empty() || strPath.front() != '/')
            return std::nullopt;
        return strPath;
    }
    const std::string_view rest = strPath.substr(strDir.size());
    if (!rest.empty() && rest.front() != '/')
        return std::nullopt;
    return rest;
}

std::optional<std::string> kxhelpCollapseMacro(std::string_view path, std::string_view macro,
                                               std::string_view directory)
{
    std::string storage;
    const std::optional<std::string_view> rest =
        macro.empty() ? std::nullopt : kxhelpPathBelow(path, directory, storage);
    if (!rest)
        return std::nullopt;
    std::string collapsed;
    collapsed.reserve(macro.size() + rest->size());
    return collapsed.append(macro).append(*rest);
}

std::optional<std::string> kxhelpExpandMacro(std::string_view path, std::string_view macro,
                                             std::string_view directory)
{
    std::string dirStorage;
    const std::string_view strDir = cleanDirectory(directory, dirStorage);
    if (macro.empty() || strDir.empty())
        return std::nullopt;
    std::string pathStorage;
    const std::string_view strPath = mapOldPath(path, pathStorage);
    if (!startsWithNoCase(strPath, macro))
        return strPath != path ? std::optional<std::string>(strPath) : std::nullopt;
    std::string_view rest = strPath.substr(macro.size());
    if (strDir == "/")
        return rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    // The macro stands for a directory: "<<DefDir>>name" is read as "<<DefDir>>/name".
    if (!rest.empty() && rest.front() != '/')
        return std::string(strDir) + "/" + std::string(rest);
    return std::string(strDir) + std::string(rest);
}
