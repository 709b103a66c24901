#include "platform/registry/KxPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <map>
#include <string_view>
#include <sys/stat.h>

namespace kx {

namespace {

// A directory is asked for at every look-up of a hive: it is kept while the variables it is made
// of (the override, the XDG base and the home) stay as they were when it was made.
struct Resolved
{
    std::string strOverride;
    std::string strXdg;
    std::string strHome;
    std::string strDir;
};

const char* variable(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue ? pszValue : "";
}

std::string resolveAnew(const char* pszOverride, const char* pszXdg, const char* pszHomeRelative)
{
    QString strDir = qEnvironmentVariable(pszOverride);
    if (strDir.isEmpty()) {
        QString strBase = qEnvironmentVariable(pszXdg);
        if (strBase.isEmpty())
            strBase = QDir::homePath() + QLatin1Char('/') + QLatin1String(pszHomeRelative);
        strDir = strBase + QStringLiteral("/kexora");
    }
    // cleanPath gives '/' separators and drops a trailing one (but keeps a lone "/").
    return QDir::cleanPath(strDir).toStdString();
}

std::string resolve(const char* pszOverride, const char* pszXdg, const char* pszHomeRelative)
{
    thread_local std::map<std::string_view, Resolved> kept;
    const char* pszOverrideValue = variable(pszOverride);
    const char* pszXdgValue = variable(pszXdg);
    const char* pszHomeValue = variable("HOME");
    const auto found = kept.find(pszOverride);
    if (found != kept.end() && found->second.strOverride == pszOverrideValue &&
        found->second.strXdg == pszXdgValue && found->second.strHome == pszHomeValue)
        return found->second.strDir;
    std::string strDir = resolveAnew(pszOverride, pszXdg, pszHomeRelative);
    kept[pszOverride] = Resolved{pszOverrideValue, pszXdgValue, pszHomeValue, strDir};
    return strDir;
}

} // namespace

const char* toString(PathError error)
{
    switch (error) {
    case PathError::CannotCreate:
        return "the directory could not be created";
    }
    return "unknown path error";
}

std::string configDirectory()
{
    return resolve("KEXORA_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

std::string dataDirectory()
{
    return resolve("KEXORA_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

Result<std::string, PathError> ensureDirectory(const std::string& strPath)
{
    if (!QDir().mkpath(QString::fromStdString(strPath)))
        return fail(PathError::CannotCreate);
    return strPath;
}

Result<std::string, PathError> ensurePrivateDirectory(const std::string& strPath, bool* pbTightened)
{
    if (pbTightened)
        *pbTightened = false;
    const QString strDir = QString::fromStdString(strPath);
    if (!QDir(strDir).exists()) {
        const QString strParent = QFileInfo(strDir).absolutePath();
        if (!QDir().mkpath(strParent) || ::mkdir(strPath.c_str(), 0700) != 0)
            return fail(PathError::CannotCreate);
        // The mode asked for is masked by the umask, which never widens it.
        return strPath;
    }
    struct stat info
    {
    };
    if (::stat(strPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(PathError::CannotCreate);
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        if (::chmod(strPath.c_str(), info.st_mode & S_IRWXU) != 0)
            return fail(PathError::CannotCreate);
        if (pbTightened)
            *pbTightened = true;
    }
    return strPath;
}

} // namespace kx
