/*
 * Passes phone events, call texts and window messages on to a proxy library through looked-up
 * function pointers. Bind fetches the ten pointers and accepts them only together, so in each
 * wrapper the null test amounts to asking whether the library is bound. A caller therefore needs
 * no test of its own: calls before Bind, after a failed Bind or after Release do nothing or return
 * a fixed value.
 */
#include "platform/oem/CProxyLibrary.h"

namespace kx::oem {

Result<void, OemLoadError> CProxyLibrary::Bind()
{
    // Runs on a fresh set of null pointers, which the binding keeps only if this returns true; a
    // single missing name makes Bind fail with MissingExport.
    return m_binding.Bind(kProxyLibraryName, [](const COemModule& module, Entries& e) {
        e.pfnFLSPhoneStatus = module.Find<PFN_FLSPhoneStatus>("FLSPhoneStatus");
        e.pfnFLSPhoneCallString = module.Find<PFN_FLSPhoneCallString>("FLSPhoneCallString");
        e.pfnFLSPhoneRegisterApp = module.Find<PFN_FLSPhoneRegisterApp>("FLSPhoneRegisterApp");
        e.pfnFLSPhoneUnregisterApp =
            module.Find<PFN_FLSPhoneUnregisterApp>("FLSPhoneUnregisterApp");
        e.pfnFLSPhoneNotifyClientMode =
            module.Find<PFN_FLSPhoneNotifyClientMode>("FLSPhoneNotifyClientMode");
        e.pfnFLSPhoneProxyRegister =
            module.Find<PFN_FLSPhoneProxyRegister>("FLSPhoneProxyRegister");
        e.pfnFLSPhoneProxySendMessage =
            module.Find<PFN_FLSPhoneProxySendMessage>("FLSPhoneProxySendMessage");
        e.pfnFLSPhoneProxyPostMessage =
            module.Find<PFN_FLSPhoneProxyPostMessage>("FLSPhoneProxyPostMessage");
        e.pfnFLSPhoneMessageDescription =
            module.Find<PFN_FLSPhoneMessageDescription>("FLSPhoneMessageDescription");
        e.pfnFLSPhoneWindowMessage =
            module.Find<PFN_FLSPhoneWindowMessage>("FLSPhoneWindowMessage");
        // The library is bound with all ten entry points or not at all.
        return e.pfnFLSPhoneStatus && e.pfnFLSPhoneCallString && e.pfnFLSPhoneRegisterApp &&
               e.pfnFLSPhoneUnregisterApp && e.pfnFLSPhoneNotifyClientMode &&
               e.pfnFLSPhoneProxyRegister && e.pfnFLSPhoneProxySendMessage &&
               e.pfnFLSPhoneProxyPostMessage && e.pfnFLSPhoneMessageDescription &&
               e.pfnFLSPhoneWindowMessage;
    });
}

// Does not call FLSPhoneUnregisterApp: a caller that registered has to unregister before this,
// because afterwards the pointer is null and the call is silently skipped.
void CProxyLibrary::Release()
{
    m_binding.Release();
}

std::int32_t CProxyLibrary::FLSPhoneStatus(std::int32_t phone, std::uint16_t kind,
                                           std::uint16_t value) const
{
    return m_binding->pfnFLSPhoneStatus ? m_binding->pfnFLSPhoneStatus(phone, kind, value) : 0;
}

std::int32_t CProxyLibrary::FLSPhoneCallString(const char* text, std::int32_t code) const
{
    return m_binding->pfnFLSPhoneCallString ? m_binding->pfnFLSPhoneCallString(text, code) : 1;
}

void CProxyLibrary::FLSPhoneRegisterApp(std::uint64_t serverWindow, std::int32_t submode,
                                        std::uint64_t panelWindow) const
{
    if (m_binding->pfnFLSPhoneRegisterApp)
        m_binding->pfnFLSPhoneRegisterApp(serverWindow, submode, panelWindow);
}

void CProxyLibrary::FLSPhoneUnregisterApp() const
{
    if (m_binding->pfnFLSPhoneUnregisterApp)
        m_binding->pfnFLSPhoneUnregisterApp();
}

void CProxyLibrary::FLSPhoneNotifyClientMode(std::int32_t submode) const
{
    if (m_binding->pfnFLSPhoneNotifyClientMode)
        m_binding->pfnFLSPhoneNotifyClientMode(submode);
}

// The text goes on as the bare pointer, with no copy and no null test here, so it must stay valid
// at least for the length of the call.
void CProxyLibrary::FLSPhoneMessageDescription(std::int32_t number, std::uint16_t kind,
                                               const char* text) const
{
    if (m_binding->pfnFLSPhoneMessageDescription)
        m_binding->pfnFLSPhoneMessageDescription(number, kind, text);
}

// Returns nothing, so a caller cannot learn from it whether the message was passed on; IsLoaded
// tells that.
void CProxyLibrary::FLSPhoneWindowMessage(std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam) const
{
    if (m_binding->pfnFLSPhoneWindowMessage)
        m_binding->pfnFLSPhoneWindowMessage(message, wParam, lParam);
}

} // namespace kx::oem
