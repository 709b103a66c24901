#include "platform/video/CVideoStackLoader.h"

#include "platform/base/CModuleLibrary.h"
#include "platform/resources/CShippedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <iostream>

namespace {

CVideoStackLoader* g_pInstalled = nullptr;

} // namespace

std::unique_ptr<CVideoModule> CVideoStackLoader::Load(const std::string& path)
{
    const QFileInfo library(QString::fromStdString(path));
    if (library.fileName().compare(QStringLiteral("JUX20.DLL"), Qt::CaseInsensitive) != 0)
        return nullptr; // the first generation's libraries do not exist here
    // The module stays loaded for the process once it has been, so the stack it made may be
    // destroyed at any time.
    auto module = kx::CModuleLibrary::Load(
        library.dir().filePath(QString::fromLatin1(kModuleFile)).toStdString(),
        kx::CModuleLibrary::Unload::Never);
    if (!module) {
        std::cerr << "The video stack cannot be loaded: " << module.error() << '\n';
        return nullptr;
    }
    const auto create = module.value().Find<decltype(&kxCreateVideoStack)>(kVideoStackFactoryName);
    if (!create)
        return nullptr;
    return std::unique_ptr<CVideoModule>(create());
}

std::string CVideoStackLoader::ModuleDirectory()
{
    return QFileInfo(QString::fromStdString(CShippedFiles::ModulePath(kModuleFile)))
        .path()
        .toStdString();
}

CVideoStackLoader& CVideoStackLoader::Installed()
{
    static CVideoStackLoader loader;
    return g_pInstalled ? *g_pInstalled : loader;
}

void CVideoStackLoader::Install(CVideoStackLoader* loader)
{
    g_pInstalled = loader;
}
