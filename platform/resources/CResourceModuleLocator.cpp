/*
 * Maps a module name to a path without opening anything, so a name that cannot be found shows up
 * as an error only when the caller opens the result.
 */
#include "platform/resources/CResourceModuleLocator.h"

#include "platform/resources/CShippedFiles.h"

#include <QFileInfo>

std::string CResourceModuleLocator::Resolve(const std::string& name)
{
    const QString file = QString::fromStdString(name);
    if (file.isEmpty() || file.contains(QLatin1Char('/')))
        return name;
    const QFileInfo candidate(QString::fromStdString(CShippedFiles::Path(name)));
    // isFile is false for a directory, so one of that name is not taken.
    return candidate.isFile() ? candidate.absoluteFilePath().toStdString() : name;
}

std::string
CResourceModuleLocator::ResourceModulePath(const std::optional<std::string>& registryValue)
{
    if (!registryValue || registryValue->empty())
        return Resolve(kDefaultResourceModule);
    return Resolve(*registryValue);
}
