/*
 * Links one built library under the OEM file names in a directory, names that directory in the
 * registry, and loads the same library for the test's own use. The class reaches the library's
 * control functions by name through dlsym. Calls made by the code under test land in the library's
 * log, which Calls() splits into lines and can filter by export. When a control function is not
 * found, the methods do nothing or return an empty list.
 */
#include "OemTestDevice.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/oem/OemExports.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>

namespace kx::test {

namespace {

// F must match the export's real signature, as dlsym hands back an untyped address; a name that is
// not found gives null.
template <typename F> F control(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

} // namespace

std::string COemTestDevice::LibraryPath(OemDeviceVariant variant)
{
    switch (variant) {
    case OemDeviceVariant::Complete:
        return KX_TEST_DEVICE_COMPLETE;
    case OemDeviceVariant::NoAppStatus:
        return KX_TEST_DEVICE_NO_APP_STATUS;
    case OemDeviceVariant::NoTerminate:
        return KX_TEST_DEVICE_NO_TERMINATE;
    case OemDeviceVariant::NoClientModeExport:
        return KX_TEST_DEVICE_NO_CLIENT_MODE_EXPORT;
    case OemDeviceVariant::NoProxyExport:
        return KX_TEST_DEVICE_NO_PROXY_EXPORT;
    }
    return {};
}

COemTestDevice::COemTestDevice(const QString& directory, OemDeviceVariant variant,
                               std::initializer_list<const char*> names)
{
    const QString library = QString::fromStdString(LibraryPath(variant));
    EXPECT_TRUE(QDir().mkpath(directory));
    static constexpr std::initializer_list<const char*> kEvery = {
        kx::oem::kOsdLibraryName, kx::oem::kPxaLibraryName, kx::oem::kProxyLibraryName};
    const std::initializer_list<const char*> files = names.size() == 0 ? kEvery : names;
    for (const char* name : files) {
        const QString link = directory + QLatin1Char('/') + QLatin1String(name);
        // QFile::link fails when the link name is taken, so an entry left from an earlier device
        // must go first.
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(library, link)) << link.toStdString();
    }
    EXPECT_TRUE(kxhelpSetRegistryLocalString("\\Devices", "DeviceDirectory",
                                             QDir(directory).absolutePath().toStdString()));
    // Opened by the path of the built file, not through one of the links. RTLD_LOCAL keeps its
    // exports from resolving symbols of libraries loaded later.
    m_handle = dlopen(library.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(m_handle, nullptr) << dlerror();
    // The library may still be loaded from before, with an older log and answers.
    Reset();
}

COemTestDevice::~COemTestDevice()
{
    if (m_handle)
        dlclose(m_handle);
}

void COemTestDevice::Reset()
{
    if (auto reset = control<void (*)()>(m_handle, "KxTestDevice_Reset"))
        reset();
}

void COemTestDevice::SetAnswer(const char* exportName, int value)
{
    if (auto set = control<void (*)(const char*, std::int32_t)>(m_handle, "KxTestDevice_SetAnswer"))
        set(exportName, value);
}

std::vector<std::string> COemTestDevice::Calls() const
{
    std::vector<std::string> calls;
    auto log = control<const char* (*)()>(m_handle, "KxTestDevice_Log");
    if (!log)
        return calls;
    std::istringstream lines(log());
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

std::vector<std::string> COemTestDevice::Calls(const std::string& exportName) const
{
    std::vector<std::string> calls;
    for (const std::string& call : Calls()) {
        // The bracket is part of the comparison so that a longer name does not match: for
        // "OsdEnable" the first 10 characters must be "OsdEnable(", which
        // "OsdEnableColorOverride(1)" fails.
        if (call.compare(0, exportName.size() + 1, exportName + "(") == 0)
            calls.push_back(call);
    }
    return calls;
}

void COemTestDevice::ClearCalls()
{
    if (auto clear = control<void (*)()>(m_handle, "KxTestDevice_ClearLog"))
        clear();
}

} // namespace kx::test
