// CPxaLibrary: the binding of an OEM device's client-mode manager.
//
// The manager decides whether the program is in its phone or its answering-machine submode and
// whether it may write to the device's display. Bind loads it from the device directory and
// needs all four exports; otherwise it is released again. The wrappers answer the fixed
// defaults while it is not bound: registration refused (1), display not permitted.
#pragma once

#include "platform/base/Result.h"
#include "platform/oem/COemBinding.h"
#include "platform/oem/OemExports.h"

#include <cstdint>

namespace kx::oem {

class CPxaLibrary
{
public:
    CPxaLibrary() = default;
    CPxaLibrary(const CPxaLibrary&) = delete;
    CPxaLibrary& operator=(const CPxaLibrary&) = delete;

    [[nodiscard]] Result<void, OemLoadError> Bind();
    void Release();
    bool IsLoaded() const { return m_binding.IsLoaded(); }

    // 0: registered.
    std::int32_t PxaRegisterApp(std::int32_t modeId, std::int32_t submode) const;
    void PxaUnregisterApp(std::int32_t modeId) const;
    void PxaNotifyClientMode(std::int32_t modeId, std::int32_t submode) const;
    bool PxaGetOsdPermitState(std::int32_t modeId) const;

private:
    struct Entries
    {
        PFN_PxaRegisterApp pfnPxaRegisterApp = nullptr;
        PFN_PxaUnregisterApp pfnPxaUnregisterApp = nullptr;
        PFN_PxaNotifyClientMode pfnPxaNotifyClientMode = nullptr;
        PFN_PxaGetOsdPermitState pfnPxaGetOsdPermitState = nullptr;
    };
    COemBinding<Entries> m_binding;
};

} // namespace kx::oem
