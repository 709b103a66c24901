// The exports of the OEM device libraries, as C signatures.
//
// Three libraries come with OEM devices and are installed in the device directory
// (COemModule): the on-screen-display library (sixteen exports), the client-mode manager (four)
// and the phone-proxy library (ten). Each takes and answers 32-bit values unless a signature
// says otherwise; window handles travel as 64-bit values. The program calls every export only
// through a wrapper that answers a fixed default while the export is not bound (COsdLibrary,
// CPxaLibrary and the phone-proxy server's binding).
#pragma once

#include <cstdint>

extern "C" {

// --- On-screen-display library ----------------------------------------------------------------
using PFN_OsdAppStatus = std::int32_t (*)(std::int32_t phone, std::uint16_t kind,
                                          std::uint16_t value);
using PFN_OsdDisplayBargraph = std::int32_t (*)(std::int32_t, const char* caption, std::int32_t,
                                                std::int32_t level);
using PFN_OsdDisplayChannel = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);
using PFN_OsdDisplayBalance = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t,
                                               std::int32_t);
using PFN_OsdDisplayNumber = std::int32_t (*)(std::int32_t, std::int32_t number,
                                              std::int32_t attributes, std::int32_t row);
using PFN_OsdDisplayString = std::int32_t (*)(std::int32_t, const char* text,
                                              std::int32_t attributes, std::int32_t row);
using PFN_OsdDisplayTime = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                            std::int32_t);
using PFN_OsdEnable = std::int32_t (*)(std::int32_t);
using PFN_OsdEnableColorOverride = void (*)(std::int32_t);
using PFN_OsdGetDefaultColor = std::uint16_t (*)();
using PFN_OsdIsEnabled = std::int32_t (*)();
using PFN_OsdIsRunning = std::int32_t (*)();
using PFN_OsdSetDefaultColor = void (*)(std::int32_t);
using PFN_OsdSetTimeout = std::int32_t (*)(std::int32_t, std::int32_t);
using PFN_OsdTerminate = void (*)();
using PFN_OsdReinitialize = std::int32_t (*)();

// --- Client-mode manager --------------------------------------------------------------------
using PFN_PxaRegisterApp = std::int32_t (*)(std::int32_t modeId, std::int32_t submode);
using PFN_PxaUnregisterApp = void (*)(std::int32_t modeId);
using PFN_PxaNotifyClientMode = void (*)(std::int32_t modeId, std::int32_t submode,
                                         std::int32_t reserved);
using PFN_PxaGetOsdPermitState = std::int32_t (*)(std::int32_t modeId);

// --- Phone-proxy library --------------------------------------------------------------------
using PFN_FLSPhoneStatus = std::int32_t (*)(std::int32_t phone, std::uint16_t kind,
                                            std::uint16_t value);
// code 0x400: the dialled number; 0x404: the caller identification.
using PFN_FLSPhoneCallString = std::int32_t (*)(const char* text, std::int32_t code);
using PFN_FLSPhoneRegisterApp = void (*)(std::uint64_t serverWindow, std::int32_t submode,
                                         std::uint64_t panelWindow);
using PFN_FLSPhoneUnregisterApp = void (*)();
using PFN_FLSPhoneNotifyClientMode = void (*)(std::int32_t submode);
using PFN_FLSPhoneProxyRegister = void (*)(std::int32_t, std::int32_t, std::int32_t);
using PFN_FLSPhoneProxySendMessage = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);
using PFN_FLSPhoneProxyPostMessage = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);
// kind 0: a sound or other message; 1: a fax.
using PFN_FLSPhoneMessageDescription = void (*)(std::int32_t number, std::uint16_t kind,
                                                const char* text);
using PFN_FLSPhoneWindowMessage = void (*)(std::uint32_t message, std::uint64_t wParam,
                                           std::int64_t lParam);

} // extern "C"

namespace kx::oem {

// The libraries' file names in the device directory.
inline constexpr const char* kOsdLibraryName = "qdvosd32.so";
inline constexpr const char* kPxaLibraryName = "pxacln32.so";
inline constexpr const char* kProxyLibraryName = "PProxy.so";

} // namespace kx::oem
