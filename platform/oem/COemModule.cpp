#include "platform/oem/COemModule.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/KxPaths.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace kx::oem {

namespace {

// The canonical form of a path, or its cleaned absolute form while it does not exist.
QString canonical(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : real;
}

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
    if (liesUnder(real, data) || liesUnder(canonical(QString::fromStdString(dir)), data))
        return fail(OemLoadError::InDataDirectory);
    // The resolved absolute path, so that the loader's own search never takes part.
    void* handle = dlopen(real.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(OemLoadError::CannotLoad);
    return COemModule(handle, real.toStdString());
}

COemModule::COemModule(void* handle, std::string path)
    : m_handle(handle), m_strPath(std::move(path))
{
}

COemModule::COemModule(COemModule&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_strPath(std::move(other.m_strPath))
{
}

COemModule& COemModule::operator=(COemModule&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_strPath = std::move(other.m_strPath);
    }
    return *this;
}

COemModule::~COemModule()
{
    if (m_handle)
        dlclose(m_handle);
}

void* COemModule::Find(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace kx::oem
