// CProxyLibrary: the binding of the phone-proxy product's library.
//
// Through it the phone-proxy server registers its window, reports the submode and every phone
// and answering-machine event, sends the dialled number and the caller's identification, describes
// the selected message and forwards window messages. Bind loads it from the device directory and
// needs all ten exports: with one missing nothing is bound and the library is released again.
// While it is not bound every call is skipped (the string export answers 1, the status 0).
#pragma once

#include "platform/base/Result.h"
#include "platform/oem/COemModule.h"
#include "platform/oem/OemExports.h"

#include <cstdint>
#include <optional>

namespace kx::oem {

class CProxyLibrary
{
public:
    CProxyLibrary() = default;
    CProxyLibrary(const CProxyLibrary&) = delete;
    CProxyLibrary& operator=(const CProxyLibrary&) = delete;

    [[nodiscard]] Result<void, OemLoadError> Bind();
    void Release();
    bool IsLoaded() const { return m_module.has_value(); }

    std::int32_t FLSPhoneStatus(std::int32_t phone, std::uint16_t kind, std::uint16_t value) const;
    std::int32_t FLSPhoneCallString(const char* text, std::int32_t code) const;
    void FLSPhoneRegisterApp(std::uint64_t serverWindow, std::int32_t submode,
                             std::uint64_t panelWindow) const;
    void FLSPhoneUnregisterApp() const;
    void FLSPhoneNotifyClientMode(std::int32_t submode) const;
    void FLSPhoneMessageDescription(std::int32_t number, std::uint16_t kind,
                                    const char* text) const;
    void FLSPhoneWindowMessage(std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) const;

private:
    void ClearEntryPoints();

    std::optional<COemModule> m_module;
    PFN_FLSPhoneStatus m_pfnFLSPhoneStatus = nullptr;
    PFN_FLSPhoneCallString m_pfnFLSPhoneCallString = nullptr;
    PFN_FLSPhoneRegisterApp m_pfnFLSPhoneRegisterApp = nullptr;
    PFN_FLSPhoneUnregisterApp m_pfnFLSPhoneUnregisterApp = nullptr;
    PFN_FLSPhoneNotifyClientMode m_pfnFLSPhoneNotifyClientMode = nullptr;
    // Bound because the product's library must have them, never called.
    PFN_FLSPhoneProxyRegister m_pfnFLSPhoneProxyRegister = nullptr;
    PFN_FLSPhoneProxySendMessage m_pfnFLSPhoneProxySendMessage = nullptr;
    PFN_FLSPhoneProxyPostMessage m_pfnFLSPhoneProxyPostMessage = nullptr;
    PFN_FLSPhoneMessageDescription m_pfnFLSPhoneMessageDescription = nullptr;
    PFN_FLSPhoneWindowMessage m_pfnFLSPhoneWindowMessage = nullptr;
};

} // namespace kx::oem
