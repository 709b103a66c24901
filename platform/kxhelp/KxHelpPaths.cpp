// The default data directory and the path macro.
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/KxPaths.h"

#include <QFileInfo>
#include <QString>
#include <mutex>

namespace {

// Old files were written on Windows: '\' separators and perhaps a drive letter ("C:\...").
std::string mapOldPath(std::string_view path)
{
    std::string strPath(path);
    for (char& c : strPath) {
        if (c == '\\')
            c = '/';
    }
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (strPath.size() >= 2 && isLetter(strPath[0]) && strPath[1] == ':')
        strPath.erase(0, 2);
    return strPath;
}

// The directory with '/' separators and without trailing separators ("/" stays "/").
std::string cleanDirectory(std::string_view directory)
{
    std::string strDir = mapOldPath(directory);
    while (strDir.size() > 1 && strDir.back() == '/')
        strDir.pop_back();
    return strDir;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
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

std::optional<std::string> kxhelpCollapseMacro(std::string_view path, std::string_view macro,
                                               std::string_view directory)
{
    const std::string strDir = cleanDirectory(directory);
    if (macro.empty() || strDir.empty())
        return std::nullopt;
    const std::string strPath = mapOldPath(path);
    // Paths on this system are case-sensitive, so the directory must match exactly, and only
    // at a whole directory name.
    if (strPath.compare(0, strDir.size(), strDir) != 0)
        return std::nullopt;
    const std::string_view rest = std::string_view(strPath).substr(strDir.size());
    if (strDir == "/") {
        if (strPath.empty() || strPath.front() != '/')
            return std::nullopt;
        return std::string(macro) + strPath;
    }
    if (!rest.empty() && rest.front() != '/')
        return std::nullopt;
    return std::string(macro) + std::string(rest);
}

std::optional<std::string> kxhelpExpandMacro(std::string_view path, std::string_view macro,
                                             std::string_view directory)
{
    const std::string strDir = cleanDirectory(directory);
    if (macro.empty() || strDir.empty())
        return std::nullopt;
    const std::string strPath = mapOldPath(path);
    if (!startsWithNoCase(strPath, macro))
        return strPath != path ? std::optional<std::string>(strPath) : std::nullopt;
    std::string_view rest = std::string_view(strPath).substr(macro.size());
    if (strDir == "/")
        return rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    // The macro stands for a directory: "<<DefDir>>name" is read as "<<DefDir>>/name".
    if (!rest.empty() && rest.front() != '/')
        return strDir + "/" + std::string(rest);
    return strDir + std::string(rest);
}
