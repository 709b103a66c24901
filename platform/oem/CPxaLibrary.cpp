/*
 * Forwards each call to a function pointer that Bind looked up in the device library, and
 * substitutes a fixed answer where that pointer is null.
 */
#include "platform/oem/CPxaLibrary.h"

namespace kx::oem {

Result<void, OemLoadError> CPxaLibrary::Bind()
{
    return m_binding.Bind(kPxaLibraryName, [](const COemModule& module, Entries& e) {
        e.pfnPxaRegisterApp = module.Find<PFN_PxaRegisterApp>("PxaRegisterApp");
        e.pfnPxaUnregisterApp = module.Find<PFN_PxaUnregisterApp>("PxaUnregisterApp");
        e.pfnPxaNotifyClientMode = module.Find<PFN_PxaNotifyClientMode>("PxaNotifyClientMode");
        e.pfnPxaGetOsdPermitState = module.Find<PFN_PxaGetOsdPermitState>("PxaGetOsdPermitState");
        // The result tells the binding whether the library is usable: a single null pointer makes
        // it false.
        return e.pfnPxaRegisterApp && e.pfnPxaUnregisterApp && e.pfnPxaNotifyClientMode &&
               e.pfnPxaGetOsdPermitState;
    });
}

void CPxaLibrary::Release()
{
    m_binding.Release();
}

std::int32_t CPxaLibrary::PxaRegisterApp(std::int32_t modeId, std::int32_t submode) const
{
    return m_binding->pfnPxaRegisterApp ? m_binding->pfnPxaRegisterApp(modeId, submode) : 1;
}

void CPxaLibrary::PxaUnregisterApp(std::int32_t modeId) const
{
    if (m_binding->pfnPxaUnregisterApp)
        m_binding->pfnPxaUnregisterApp(modeId);
}

void CPxaLibrary::PxaNotifyClientMode(std::int32_t modeId, std::int32_t submode) const
{
    // The export takes a third argument that this wrapper does not offer to its callers; it is
    // passed as 0.
    if (m_binding->pfnPxaNotifyClientMode)
        m_binding->pfnPxaNotifyClientMode(modeId, submode, 0);
}

bool CPxaLibrary::PxaGetOsdPermitState(std::int32_t modeId) const
{
    // The null test comes first, so a missing export gives false without a call; a non-zero answer
    // of the export counts as permission.
    return m_binding->pfnPxaGetOsdPermitState && m_binding->pfnPxaGetOsdPermitState(modeId) != 0;
}

} // namespace kx::oem
