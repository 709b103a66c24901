#include "platform/oem/CProxyLibrary.h"

namespace kx::oem {

Result<void, OemLoadError> CProxyLibrary::Bind()
{
    Release();
    auto opened = COemModule::Open(kProxyLibraryName);
    if (!opened)
        return fail(opened.error());
    COemModule& module = opened.value();
    m_pfnFLSPhoneStatus = module.Find<PFN_FLSPhoneStatus>("FLSPhoneStatus");
    m_pfnFLSPhoneCallString = module.Find<PFN_FLSPhoneCallString>("FLSPhoneCallString");
    m_pfnFLSPhoneRegisterApp = module.Find<PFN_FLSPhoneRegisterApp>("FLSPhoneRegisterApp");
    m_pfnFLSPhoneUnregisterApp = module.Find<PFN_FLSPhoneUnregisterApp>("FLSPhoneUnregisterApp");
    m_pfnFLSPhoneNotifyClientMode =
        module.Find<PFN_FLSPhoneNotifyClientMode>("FLSPhoneNotifyClientMode");
    m_pfnFLSPhoneProxyRegister = module.Find<PFN_FLSPhoneProxyRegister>("FLSPhoneProxyRegister");
    m_pfnFLSPhoneProxySendMessage =
        module.Find<PFN_FLSPhoneProxySendMessage>("FLSPhoneProxySendMessage");
    m_pfnFLSPhoneProxyPostMessage =
        module.Find<PFN_FLSPhoneProxyPostMessage>("FLSPhoneProxyPostMessage");
    m_pfnFLSPhoneMessageDescription =
        module.Find<PFN_FLSPhoneMessageDescription>("FLSPhoneMessageDescription");
    m_pfnFLSPhoneWindowMessage = module.Find<PFN_FLSPhoneWindowMessage>("FLSPhoneWindowMessage");
    // The library is bound with all ten entry points or not at all.
    if (!m_pfnFLSPhoneStatus || !m_pfnFLSPhoneCallString || !m_pfnFLSPhoneRegisterApp ||
        !m_pfnFLSPhoneUnregisterApp || !m_pfnFLSPhoneNotifyClientMode ||
        !m_pfnFLSPhoneProxyRegister || !m_pfnFLSPhoneProxySendMessage ||
        !m_pfnFLSPhoneProxyPostMessage || !m_pfnFLSPhoneMessageDescription ||
        !m_pfnFLSPhoneWindowMessage) {
        ClearEntryPoints();
        return fail(OemLoadError::MissingExport);
    }
    m_module = std::move(module);
    return {};
}

void CProxyLibrary::Release()
{
    ClearEntryPoints();
    m_module.reset();
}

void CProxyLibrary::ClearEntryPoints()
{
    m_pfnFLSPhoneStatus = nullptr;
    m_pfnFLSPhoneCallString = nullptr;
    m_pfnFLSPhoneRegisterApp = nullptr;
    m_pfnFLSPhoneUnregisterApp = nullptr;
    m_pfnFLSPhoneNotifyClientMode = nullptr;
    m_pfnFLSPhoneProxyRegister = nullptr;
    m_pfnFLSPhoneProxySendMessage = nullptr;
    m_pfnFLSPhoneProxyPostMessage = nullptr;
    m_pfnFLSPhoneMessageDescription = nullptr;
    m_pfnFLSPhoneWindowMessage = nullptr;
}

std::int32_t CProxyLibrary::FLSPhoneStatus(std::int32_t phone, std::uint16_t kind,
                                           std::uint16_t value) const
{
    return m_pfnFLSPhoneStatus ? m_pfnFLSPhoneStatus(phone, kind, value) : 0;
}

std::int32_t CProxyLibrary::FLSPhoneCallString(const char* text, std::int32_t code) const
{
    return m_pfnFLSPhoneCallString ? m_pfnFLSPhoneCallString(text, code) : 1;
}

void CProxyLibrary::FLSPhoneRegisterApp(std::uint64_t serverWindow, std::int32_t submode,
                                        std::uint64_t panelWindow) const
{
    if (m_pfnFLSPhoneRegisterApp)
        m_pfnFLSPhoneRegisterApp(serverWindow, submode, panelWindow);
}

void CProxyLibrary::FLSPhoneUnregisterApp() const
{
    if (m_pfnFLSPhoneUnregisterApp)
        m_pfnFLSPhoneUnregisterApp();
}

void CProxyLibrary::FLSPhoneNotifyClientMode(std::int32_t submode) const
{
    if (m_pfnFLSPhoneNotifyClientMode)
        m_pfnFLSPhoneNotifyClientMode(submode);
}

void CProxyLibrary::FLSPhoneMessageDescription(std::int32_t number, std::uint16_t kind,
                                               const char* text) const
{
    if (m_pfnFLSPhoneMessageDescription)
        m_pfnFLSPhoneMessageDescription(number, kind, text);
}

void CProxyLibrary::FLSPhoneWindowMessage(std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam) const
{
    if (m_pfnFLSPhoneWindowMessage)
        m_pfnFLSPhoneWindowMessage(message, wParam, lParam);
}

} // namespace kx::oem
