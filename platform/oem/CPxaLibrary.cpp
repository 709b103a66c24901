#include "platform/oem/CPxaLibrary.h"

namespace kx::oem {

Result<void, OemLoadError> CPxaLibrary::Bind()
{
    Release();
    auto opened = COemModule::Open(kPxaLibraryName);
    if (!opened)
        return fail(opened.error());
    COemModule& module = opened.value();
    m_pfnPxaRegisterApp = module.Find<PFN_PxaRegisterApp>("PxaRegisterApp");
    m_pfnPxaUnregisterApp = module.Find<PFN_PxaUnregisterApp>("PxaUnregisterApp");
    m_pfnPxaNotifyClientMode = module.Find<PFN_PxaNotifyClientMode>("PxaNotifyClientMode");
    m_pfnPxaGetOsdPermitState = module.Find<PFN_PxaGetOsdPermitState>("PxaGetOsdPermitState");
    if (!m_pfnPxaRegisterApp || !m_pfnPxaUnregisterApp || !m_pfnPxaNotifyClientMode ||
        !m_pfnPxaGetOsdPermitState) {
        ClearEntryPoints();
        return fail(OemLoadError::MissingExport);
    }
    m_module = std::move(module);
    return {};
}

void CPxaLibrary::Release()
{
    ClearEntryPoints();
    m_module.reset();
}

void CPxaLibrary::ClearEntryPoints()
{
    m_pfnPxaRegisterApp = nullptr;
    m_pfnPxaUnregisterApp = nullptr;
    m_pfnPxaNotifyClientMode = nullptr;
    m_pfnPxaGetOsdPermitState = nullptr;
}

std::int32_t CPxaLibrary::PxaRegisterApp(std::int32_t modeId, std::int32_t submode) const
{
    return m_pfnPxaRegisterApp ? m_pfnPxaRegisterApp(modeId, submode) : 1;
}

void CPxaLibrary::PxaUnregisterApp(std::int32_t modeId) const
{
    if (m_pfnPxaUnregisterApp)
        m_pfnPxaUnregisterApp(modeId);
}

void CPxaLibrary::PxaNotifyClientMode(std::int32_t modeId, std::int32_t submode) const
{
    if (m_pfnPxaNotifyClientMode)
        m_pfnPxaNotifyClientMode(modeId, submode, 0);
}

bool CPxaLibrary::PxaGetOsdPermitState(std::int32_t modeId) const
{
    return m_pfnPxaGetOsdPermitState && m_pfnPxaGetOsdPermitState(modeId) != 0;
}

} // namespace kx::oem
