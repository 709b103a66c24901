#include "platform/resources/CResourceModuleLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::string CResourceModuleLocator::Resolve(const std::string& name)
{
    const QString file = QString::fromStdString(name);
    if (file.isEmpty() || file.contains(QLatin1Char('/')))
        return name;
    QStringList directories;
    if (QCoreApplication::instance()) {
        const QString executable = QCoreApplication::applicationDirPath();
        directories << executable << executable + QStringLiteral("/../share/kexora");
    }
    directories << QString::fromStdString(BuildTreeDirectory());
    for (const QString& directory : directories) {
        const QFileInfo candidate(QDir(directory), file);
        if (candidate.isFile())
            return candidate.absoluteFilePath().toStdString();
    }
    return name;
}

std::string
CResourceModuleLocator::ResourceModulePath(const std::optional<std::string>& registryValue)
{
    if (!registryValue || registryValue->empty())
        return Resolve(kDefaultResourceModule);
    return Resolve(*registryValue);
}

std::string CResourceModuleLocator::BuildTreeDirectory()
{
    return KX_BUILD_RESOURCE_DIR;
}
