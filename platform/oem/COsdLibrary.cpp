/*
 * Turns on-screen-display calls into calls through function pointers taken from a device library.
 * Bind fills the pointers in one go through COemBinding, and each wrapper tests its own pointer
 * right before the call. The pointers are valid only while the binding holds the library, so Bind
 * comes first and Release last. The defaults for a null pointer differ: 0 for the status and
 * timeout calls, 255 for the colour, false for the two queries and 1 for the others that return a
 * value.
 */
#include "platform/oem/COsdLibrary.h"

namespace kx::oem {

Result<void, OemLoadError> COsdLibrary::Bind()
{
    // The binding releases the earlier library before this runs, so a failed Bind leaves nothing
    // bound even where one worked before. Find gives null for a name the library lacks, and the
    // test at the end turns a required one into MissingExport.
    return m_binding.Bind(kOsdLibraryName, [](const COemModule& module, Entries& e) {
        // May stay null in a bound library, since the test below leaves it out.
        e.pfnOsdAppStatus = module.Find<PFN_OsdAppStatus>("OsdAppStatus");
        e.pfnOsdDisplayBargraph = module.Find<PFN_OsdDisplayBargraph>("OsdDisplayBargraph");
        e.pfnOsdDisplayChannel = module.Find<PFN_OsdDisplayChannel>("OsdDisplayChannel");
        e.pfnOsdDisplayBalance = module.Find<PFN_OsdDisplayBalance>("OsdDisplayBalance");
        e.pfnOsdDisplayNumber = module.Find<PFN_OsdDisplayNumber>("OsdDisplayNumber");
        e.pfnOsdDisplayString = module.Find<PFN_OsdDisplayString>("OsdDisplayString");
        e.pfnOsdDisplayTime = module.Find<PFN_OsdDisplayTime>("OsdDisplayTime");
        e.pfnOsdEnable = module.Find<PFN_OsdEnable>("OsdEnable");
        e.pfnOsdEnableColorOverride =
            module.Find<PFN_OsdEnableColorOverride>("OsdEnableColorOverride");
        e.pfnOsdGetDefaultColor = module.Find<PFN_OsdGetDefaultColor>("OsdGetDefaultColor");
        e.pfnOsdIsEnabled = module.Find<PFN_OsdIsEnabled>("OsdIsEnabled");
        e.pfnOsdIsRunning = module.Find<PFN_OsdIsRunning>("OsdIsRunning");
        e.pfnOsdSetDefaultColor = module.Find<PFN_OsdSetDefaultColor>("OsdSetDefaultColor");
        e.pfnOsdSetTimeout = module.Find<PFN_OsdSetTimeout>("OsdSetTimeout");
        e.pfnOsdTerminate = module.Find<PFN_OsdTerminate>("OsdTerminate");
        e.pfnOsdReinitialize = module.Find<PFN_OsdReinitialize>("OsdReinitialize");
        // Every export but the status report is required.
        return e.pfnOsdDisplayBargraph && e.pfnOsdDisplayChannel && e.pfnOsdDisplayBalance &&
               e.pfnOsdDisplayNumber && e.pfnOsdDisplayString && e.pfnOsdDisplayTime &&
               e.pfnOsdEnable && e.pfnOsdEnableColorOverride && e.pfnOsdGetDefaultColor &&
               e.pfnOsdIsEnabled && e.pfnOsdIsRunning && e.pfnOsdSetDefaultColor &&
               e.pfnOsdSetTimeout && e.pfnOsdTerminate && e.pfnOsdReinitialize;
    });
}

// Only drops the pointers and the library. OsdTerminate is not called here, so a caller that wants
// it must call it first, while its pointer is still set.
void COsdLibrary::Release()
{
    m_binding.Release();
}

// The null test matters even when IsLoaded is true: a library without this export still binds, and
// the answer is then 0.
std::int32_t COsdLibrary::OsdAppStatus(std::int32_t phone, std::uint16_t kind,
                                       std::uint16_t value) const
{
    return m_binding->pfnOsdAppStatus ? m_binding->pfnOsdAppStatus(phone, kind, value) : 0;
}

std::int32_t COsdLibrary::OsdDisplayBargraph(std::int32_t a, const char* caption, std::int32_t b,
                                             std::int32_t level) const
{
    return m_binding->pfnOsdDisplayBargraph ? m_binding->pfnOsdDisplayBargraph(a, caption, b, level)
                                            : 1;
}

std::int32_t COsdLibrary::OsdDisplayChannel(std::int32_t a, std::int32_t b, std::int32_t c) const
{
    return m_binding->pfnOsdDisplayChannel ? m_binding->pfnOsdDisplayChannel(a, b, c) : 1;
}

std::int32_t COsdLibrary::OsdDisplayBalance(std::int32_t a, std::int32_t b, std::int32_t c,
                                            std::int32_t d) const
{
    return m_binding->pfnOsdDisplayBalance ? m_binding->pfnOsdDisplayBalance(a, b, c, d) : 1;
}

std::int32_t COsdLibrary::OsdDisplayNumber(std::int32_t a, std::int32_t number,
                                           std::int32_t attributes, std::int32_t row) const
{
    return m_binding->pfnOsdDisplayNumber
               ? m_binding->pfnOsdDisplayNumber(a, number, attributes, row)
               : 1;
}

std::int32_t COsdLibrary::OsdDisplayString(std::int32_t a, const char* text,
                                           std::int32_t attributes, std::int32_t row) const
{
    return m_binding->pfnOsdDisplayString ? m_binding->pfnOsdDisplayString(a, text, attributes, row)
                                          : 1;
}

std::int32_t COsdLibrary::OsdDisplayTime(std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::int32_t d, std::int32_t e) const
{
    return m_binding->pfnOsdDisplayTime ? m_binding->pfnOsdDisplayTime(a, b, c, d, e) : 1;
}

std::int32_t COsdLibrary::OsdEnable(std::int32_t on) const
{
    return m_binding->pfnOsdEnable ? m_binding->pfnOsdEnable(on) : 1;
}

void COsdLibrary::OsdEnableColorOverride(std::int32_t on) const
{
    if (m_binding->pfnOsdEnableColorOverride)
        m_binding->pfnOsdEnableColorOverride(on);
}

std::uint16_t COsdLibrary::OsdGetDefaultColor() const
{
    return m_binding->pfnOsdGetDefaultColor ? m_binding->pfnOsdGetDefaultColor() : 255;
}

// The pointer is tested first, so an unbound library reads as not enabled; while bound, any
// non-zero answer becomes true.
bool COsdLibrary::OsdIsEnabled() const
{
    return m_binding->pfnOsdIsEnabled && m_binding->pfnOsdIsEnabled() != 0;
}

bool COsdLibrary::OsdIsRunning() const
{
    return m_binding->pfnOsdIsRunning && m_binding->pfnOsdIsRunning() != 0;
}

void COsdLibrary::OsdSetDefaultColor(std::int32_t color) const
{
    if (m_binding->pfnOsdSetDefaultColor)
        m_binding->pfnOsdSetDefaultColor(color);
}

// A zero a is answered with 0 without a call, even while bound: OsdSetTimeout(0, 5) never reaches
// the library, while OsdSetTimeout(1, 0) does, since b is not tested.
std::int32_t COsdLibrary::OsdSetTimeout(std::int32_t a, std::int32_t b) const
{
    return m_binding->pfnOsdSetTimeout && a != 0 ? m_binding->pfnOsdSetTimeout(a, b) : 0;
}

// The binding stays as it is: IsLoaded is still true afterwards, and the wrappers go on calling
// into the library until Release.
void COsdLibrary::OsdTerminate() const
{
    if (m_binding->pfnOsdTerminate)
        m_binding->pfnOsdTerminate();
}

// Works on the library already bound; it neither loads it again nor looks up the exports anew.
std::int32_t COsdLibrary::OsdReinitialize() const
{
    return m_binding->pfnOsdReinitialize ? m_binding->pfnOsdReinitialize() : 1;
}

} // namespace kx::oem
