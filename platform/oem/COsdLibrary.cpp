#include "platform/oem/COsdLibrary.h"

namespace kx::oem {

Result<void, OemLoadError> COsdLibrary::Bind()
{
    Release();
    auto opened = COemModule::Open(kOsdLibraryName);
    if (!opened)
        return fail(opened.error());
    COemModule& module = opened.value();
    m_pfnOsdAppStatus = module.Find<PFN_OsdAppStatus>("OsdAppStatus");
    m_pfnOsdDisplayBargraph = module.Find<PFN_OsdDisplayBargraph>("OsdDisplayBargraph");
    m_pfnOsdDisplayChannel = module.Find<PFN_OsdDisplayChannel>("OsdDisplayChannel");
    m_pfnOsdDisplayBalance = module.Find<PFN_OsdDisplayBalance>("OsdDisplayBalance");
    m_pfnOsdDisplayNumber = module.Find<PFN_OsdDisplayNumber>("OsdDisplayNumber");
    m_pfnOsdDisplayString = module.Find<PFN_OsdDisplayString>("OsdDisplayString");
    m_pfnOsdDisplayTime = module.Find<PFN_OsdDisplayTime>("OsdDisplayTime");
    m_pfnOsdEnable = module.Find<PFN_OsdEnable>("OsdEnable");
    m_pfnOsdEnableColorOverride = module.Find<PFN_OsdEnableColorOverride>("OsdEnableColorOverride");
    m_pfnOsdGetDefaultColor = module.Find<PFN_OsdGetDefaultColor>("OsdGetDefaultColor");
    m_pfnOsdIsEnabled = module.Find<PFN_OsdIsEnabled>("OsdIsEnabled");
    m_pfnOsdIsRunning = module.Find<PFN_OsdIsRunning>("OsdIsRunning");
    m_pfnOsdSetDefaultColor = module.Find<PFN_OsdSetDefaultColor>("OsdSetDefaultColor");
    m_pfnOsdSetTimeout = module.Find<PFN_OsdSetTimeout>("OsdSetTimeout");
    m_pfnOsdTerminate = module.Find<PFN_OsdTerminate>("OsdTerminate");
    m_pfnOsdReinitialize = module.Find<PFN_OsdReinitialize>("OsdReinitialize");
    // Every export but the status report is required.
    const bool complete = m_pfnOsdDisplayBargraph && m_pfnOsdDisplayChannel &&
                          m_pfnOsdDisplayBalance && m_pfnOsdDisplayNumber &&
                          m_pfnOsdDisplayString && m_pfnOsdDisplayTime && m_pfnOsdEnable &&
                          m_pfnOsdEnableColorOverride && m_pfnOsdGetDefaultColor &&
                          m_pfnOsdIsEnabled && m_pfnOsdIsRunning && m_pfnOsdSetDefaultColor &&
                          m_pfnOsdSetTimeout && m_pfnOsdTerminate && m_pfnOsdReinitialize;
    if (!complete) {
        ClearEntryPoints();
        return fail(OemLoadError::MissingExport);
    }
    m_module = std::move(module);
    return {};
}

void COsdLibrary::Release()
{
    ClearEntryPoints();
    m_module.reset();
}

void COsdLibrary::ClearEntryPoints()
{
    m_pfnOsdAppStatus = nullptr;
    m_pfnOsdDisplayBargraph = nullptr;
    m_pfnOsdDisplayChannel = nullptr;
    m_pfnOsdDisplayBalance = nullptr;
    m_pfnOsdDisplayNumber = nullptr;
    m_pfnOsdDisplayString = nullptr;
    m_pfnOsdDisplayTime = nullptr;
    m_pfnOsdEnable = nullptr;
    m_pfnOsdEnableColorOverride = nullptr;
    m_pfnOsdGetDefaultColor = nullptr;
    m_pfnOsdIsEnabled = nullptr;
    m_pfnOsdIsRunning = nullptr;
    m_pfnOsdSetDefaultColor = nullptr;
    m_pfnOsdSetTimeout = nullptr;
    m_pfnOsdTerminate = nullptr;
    m_pfnOsdReinitialize = nullptr;
}

std::int32_t COsdLibrary::OsdAppStatus(std::int32_t phone, std::uint16_t kind,
                                       std::uint16_t value) const
{
    return m_pfnOsdAppStatus ? m_pfnOsdAppStatus(phone, kind, value) : 0;
}

std::int32_t COsdLibrary::OsdDisplayBargraph(std::int32_t a, const char* caption, std::int32_t b,
                                             std::int32_t level) const
{
    return m_pfnOsdDisplayBargraph ? m_pfnOsdDisplayBargraph(a, caption, b, level) : 1;
}

std::int32_t COsdLibrary::OsdDisplayChannel(std::int32_t a, std::int32_t b, std::int32_t c) const
{
    return m_pfnOsdDisplayChannel ? m_pfnOsdDisplayChannel(a, b, c) : 1;
}

std::int32_t COsdLibrary::OsdDisplayBalance(std::int32_t a, std::int32_t b, std::int32_t c,
                                            std::int32_t d) const
{
    return m_pfnOsdDisplayBalance ? m_pfnOsdDisplayBalance(a, b, c, d) : 1;
}

std::int32_t COsdLibrary::OsdDisplayNumber(std::int32_t a, std::int32_t number,
                                           std::int32_t attributes, std::int32_t row) const
{
    return m_pfnOsdDisplayNumber ? m_pfnOsdDisplayNumber(a, number, attributes, row) : 1;
}

std::int32_t COsdLibrary::OsdDisplayString(std::int32_t a, const char* text,
                                           std::int32_t attributes, std::int32_t row) const
{
    return m_pfnOsdDisplayString ? m_pfnOsdDisplayString(a, text, attributes, row) : 1;
}

std::int32_t COsdLibrary::OsdDisplayTime(std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::int32_t d, std::int32_t e) const
{
    return m_pfnOsdDisplayTime ? m_pfnOsdDisplayTime(a, b, c, d, e) : 1;
}

std::int32_t COsdLibrary::OsdEnable(std::int32_t on) const
{
    return m_pfnOsdEnable ? m_pfnOsdEnable(on) : 1;
}

void COsdLibrary::OsdEnableColorOverride(std::int32_t on) const
{
    if (m_pfnOsdEnableColorOverride)
        m_pfnOsdEnableColorOverride(on);
}

std::uint16_t COsdLibrary::OsdGetDefaultColor() const
{
    return m_pfnOsdGetDefaultColor ? m_pfnOsdGetDefaultColor() : 255;
}

bool COsdLibrary::OsdIsEnabled() const
{
    return m_pfnOsdIsEnabled && m_pfnOsdIsEnabled() != 0;
}

bool COsdLibrary::OsdIsRunning() const
{
    return m_pfnOsdIsRunning && m_pfnOsdIsRunning() != 0;
}

void COsdLibrary::OsdSetDefaultColor(std::int32_t color) const
{
    if (m_pfnOsdSetDefaultColor)
        m_pfnOsdSetDefaultColor(color);
}

std::int32_t COsdLibrary::OsdSetTimeout(std::int32_t a, std::int32_t b) const
{
    return m_pfnOsdSetTimeout && a != 0 ? m_pfnOsdSetTimeout(a, b) : 0;
}

void COsdLibrary::OsdTerminate() const
{
    if (m_pfnOsdTerminate)
        m_pfnOsdTerminate();
}

std::int32_t COsdLibrary::OsdReinitialize() const
{
    return m_pfnOsdReinitialize ? m_pfnOsdReinitialize() : 1;
}

} // namespace kx::oem
