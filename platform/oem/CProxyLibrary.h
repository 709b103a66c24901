// CProxyLibrary: the binding of the phone-proxy product's library.
//
// Through it the phone-proxy server registers its window, reports the submode and every phone
// and answering-machine event, sends the dialled number and the caller's identification, describes
// the selected message and forwards window messages. Bind loads it from the device directory and
// needs all ten exports: with one missing nothing is bound and the library is released again.
// While it is not bound every call is skipped (the string export answers 1, the status 0).
#pragma once

#include "platform/base/Result.h"
#include "platform/oem/COemBinding.h"
#include "platform/oem/OemExports.h"

#include <cstdint>

namespace kx::oem {

class CProxyLibrary
{
public:
    CProxyLibrary() = default;
    CProxyLibrary(const CProxyLibrary&) = delete;
    CProxyLibrary& operator=(const CProxyLibrary&) = delete;

    [[nodiscard]] Result<void, OemLoadError> Bind();
    void Release();
    bool IsLoaded() const { return m_binding.IsLoaded(); }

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
    struct Entries
    {
        PFN_FLSPhoneStatus pfnFLSPhoneStatus = nullptr;
        PFN_FLSPhoneCallString pfnFLSPhoneCallString = nullptr;
        PFN_FLSPhoneRegisterApp pfnFLSPhoneRegisterApp = nullptr;
        PFN_FLSPhoneUnregisterApp pfnFLSPhoneUnregisterApp = nullptr;
        PFN_FLSPhoneNotifyClientMode pfnFLSPhoneNotifyClientMode = nullptr;
        PFN_FLSPhoneProxyRegister pfnFLSPhoneProxyRegister = nullptr;
        PFN_FLSPhoneProxySendMessage pfnFLSPhoneProxySendMessage = nullptr;
        PFN_FLSPhoneProxyPostMessage pfnFLSPhoneProxyPostMessage = nullptr;
        PFN_FLSPhoneMessageDescription pfnFLSPhoneMessageDescription = nullptr;
        PFN_FLSPhoneWindowMessage pfnFLSPhoneWindowMessage = nullptr;
    };
    COemBinding<Entries> m_binding;
};

} // namespace kx::oem
