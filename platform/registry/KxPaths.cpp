#include "platform/registry/KxPaths.h"

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace kx {

namespace {

std::string resolve(const char* pszOverride, const char* pszXdg, const char* pszHomeRelative)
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

} // namespace kx
