// Paths cross the system's interfaces as the file system's bytes (std::string) and reach Qt as
// QString; these two conversions are the only way between the forms, so a name that is not valid
// in the locale's encoding still comes back to the same file.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace kx {

inline QString ToQtPath(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

inline std::string ToNativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace kx
