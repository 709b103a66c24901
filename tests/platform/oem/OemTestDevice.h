// COemTestDevice: the test device library installed for one test.
//
// It links the chosen variant of the test device library into a device directory under all
// three OEM library names (or the ones asked for), names that directory in the registry as the
// device directory, and reads the library's record of calls. The registry and the data
// directory must already point at the test's own directories.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

namespace kx::test {

enum class OemDeviceVariant
{
    Complete,
    NoAppStatus,        // the display library lacks "OsdAppStatus"
    NoTerminate,        // the display library lacks "OsdTerminate"
    NoClientModeExport, // the client-mode manager lacks "PxaNotifyClientMode"
    NoProxyExport,      // the proxy library lacks "FLSPhoneWindowMessage"
};

class COemTestDevice
{
public:
    // Every library name when names is empty.
    COemTestDevice(const QString& directory, OemDeviceVariant variant,
                   std::initializer_list<const char*> names = {});
    ~COemTestDevice();
    COemTestDevice(const COemTestDevice&) = delete;
    COemTestDevice& operator=(const COemTestDevice&) = delete;

    static std::string LibraryPath(OemDeviceVariant variant);

    // Forgets the calls and the answers set.
    void Reset();
    // What the export answers from now on.
    void SetAnswer(const char* exportName, int value);
    // The calls since the last reset or clear, one "Name(arg,...)" each.
    std::vector<std::string> Calls() const;
    // The calls of one export only.
    std::vector<std::string> Calls(const std::string& exportName) const;
    void ClearCalls();

private:
    void* m_handle = nullptr;
};

} // namespace kx::test
