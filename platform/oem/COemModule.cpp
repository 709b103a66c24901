/*
 * Finds an OEM device library on disk, checks where it really lies and hands it to the dynamic
 * loader. Open asks DeviceDirectory for the directory anew on each call, builds the path, resolves
 * links and compares the result with the data directory. Loading comes last, after both location
 * checks have passed, and the first step that fails decides the error.
 */
#include "platform/oem/COemModule.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/KxPaths.h"

#include <QDir>
#include <QFileInfo>

namespace kx::oem {

namespace {

// The canonical form of a path, or its cleaned absolute form while it does not exist.
QString canonical(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : real;
}

// Both paths must be in the form canonical gives. The added '/' keeps siblings apart: with
// directory /home/u/data, /home/u/data/x.so lies under it and /home/u/data2/x.so does not.
bool liesUnder(const QString& path, const QString& directory)
{
    return path == directory || path.startsWith(directory + QLatin1Char('/'));
}

} // namespace

const char* toString(OemLoadError error)
{
    switch (error) {
    case OemLoadError::RelativeDirectory:
        return "the device directory is not an absolute path";
    case OemLoadError::NotInstalled:
        return "the device library is not installed";
    case OemLoadError::InDataDirectory:
        return "the device library lies in the data directory";
    case OemLoadError::CannotLoad:
        return "the device library cannot be loaded";
    case OemLoadError::MissingExport:
        return "the device library lacks an entry point";
    }
    return "unknown error";
}

std::string COemModule::DeviceDirectory()
{
    if (auto stored = kxhelpGetRegistryLocalString("\\Devices", "DeviceDirectory");
        stored && !stored->empty()) {
        const QString dir = QString::fromStdString(*stored);
        // A relative value gives an empty result, which Open reports as RelativeDirectory, instead
        // of falling back to the installed directory.
        if (QDir::isRelativePath(dir))
            return {};
        return QDir::cleanPath(dir).toStdString();
    }
    return KX_OEM_DEVICE_DIR;
}

Result<COemModule, OemLoadError> COemModule::Open(std::string_view fileName)
{
    const std::string dir = DeviceDirectory();
    if (dir.empty())
        return fail(OemLoadError::RelativeDirectory);
    const QString path = QString::fromStdString(dir) + QLatin1Char('/') +
                         QString::fromUtf8(fileName.data(), qsizetype(fileName.size()));
    if (!QFileInfo(path).isFile())
        return fail(OemLoadError::NotInstalled);
    const QString real = canonical(path);
    const QString data = canonical(QString::fromStdString(dataDirectory()));
    // Two tests are needed: the first catches a link elsewhere that leads into the data directory,
    // the second a device directory inside it whose entry links out.
    if (liesUnder(real, data) || liesUnder(canonical(QString::fromStdString(dir)), data))
        return fail(OemLoadError::InDataDirectory);
    // The resolved absolute path, so that the loader's own search never takes part.
    auto library = CModuleLibrary::Load(real.toStdString(), CModuleLibrary::Unload::WithOwner);
    if (!library)
        return fail(OemLoadError::CannotLoad);
    return COemModule(std::move(library).value());
}

} // namespace kx::oem
