// COsdLibrary: the binding of an OEM device's on-screen-display library.
//
// Bind loads the library from the device directory and looks up its sixteen exports. Every one
// is required except "OsdAppStatus" (a device without status reports): a library that lacks
// another is released again and the binding fails as a whole. Each export is called only
// through the wrapper of its name, which answers the fixed default while it is not bound, so a
// missing library never faults its callers. The OEM servers own one and call it on the user
// interface thread.
#pragma once

#include "platform/base/Result.h"
#include "platform/oem/COemBinding.h"
#include "platform/oem/OemExports.h"

#include <cstdint>

namespace kx::oem {

class COsdLibrary
{
public:
    COsdLibrary() = default;
    COsdLibrary(const COsdLibrary&) = delete;
    COsdLibrary& operator=(const COsdLibrary&) = delete;

    // Releases any earlier binding first.
    [[nodiscard]] Result<void, OemLoadError> Bind();
    void Release();
    bool IsLoaded() const { return m_binding.IsLoaded(); }

    std::int32_t OsdAppStatus(std::int32_t phone, std::uint16_t kind, std::uint16_t value) const;
    std::int32_t OsdDisplayBargraph(std::int32_t a, const char* caption, std::int32_t b,
                                    std::int32_t level) const;
    std::int32_t OsdDisplayChannel(std::int32_t a, std::int32_t b, std::int32_t c) const;
    std::int32_t OsdDisplayBalance(std::int32_t a, std::int32_t b, std::int32_t c,
                                   std::int32_t d) const;
    std::int32_t OsdDisplayNumber(std::int32_t a, std::int32_t number, std::int32_t attributes,
                                  std::int32_t row) const;
    std::int32_t OsdDisplayString(std::int32_t a, const char* text, std::int32_t attributes,
                                  std::int32_t row) const;
    std::int32_t OsdDisplayTime(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                std::int32_t e) const;
    std::int32_t OsdEnable(std::int32_t on) const;
    void OsdEnableColorOverride(std::int32_t on) const;
    std::uint16_t OsdGetDefaultColor() const;
    bool OsdIsEnabled() const;
    bool OsdIsRunning() const;
    void OsdSetDefaultColor(std::int32_t color) const;
    // Passed on only for a non-zero first value.
    std::int32_t OsdSetTimeout(std::int32_t a, std::int32_t b) const;
    void OsdTerminate() const;
    std::int32_t OsdReinitialize() const;

private:
    struct Entries
    {
        PFN_OsdAppStatus pfnOsdAppStatus = nullptr;
        PFN_OsdDisplayBargraph pfnOsdDisplayBargraph = nullptr;
        PFN_OsdDisplayChannel pfnOsdDisplayChannel = nullptr;
        PFN_OsdDisplayBalance pfnOsdDisplayBalance = nullptr;
        PFN_OsdDisplayNumber pfnOsdDisplayNumber = nullptr;
        PFN_OsdDisplayString pfnOsdDisplayString = nullptr;
        PFN_OsdDisplayTime pfnOsdDisplayTime = nullptr;
        PFN_OsdEnable pfnOsdEnable = nullptr;
        PFN_OsdEnableColorOverride pfnOsdEnableColorOverride = nullptr;
        PFN_OsdGetDefaultColor pfnOsdGetDefaultColor = nullptr;
        PFN_OsdIsEnabled pfnOsdIsEnabled = nullptr;
        PFN_OsdIsRunning pfnOsdIsRunning = nullptr;
        PFN_OsdSetDefaultColor pfnOsdSetDefaultColor = nullptr;
        PFN_OsdSetTimeout pfnOsdSetTimeout = nullptr;
        PFN_OsdTerminate pfnOsdTerminate = nullptr;
        PFN_OsdReinitialize pfnOsdReinitialize = nullptr;
    };
    COemBinding<Entries> m_binding;
};

} // namespace kx::oem
