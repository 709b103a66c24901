// A device library with the thirty OEM exports, for tests. Every call is recorded as one line
// "Name(arg,arg,...)" and answers what the test told it (KxTestDevice_SetAnswer), else its
// default. The variants leave one export out (KX_OMIT_OSD_APP_STATUS, KX_OMIT_OSD_TERMINATE,
// KX_OMIT_CLIENT_MODE_EXPORT, KX_OMIT_PROXY_EXPORT). One file serves under all three library
// names: the loader maps a file once, so the server's handle and the test's handle share the
// record.
#include "platform/oem/OemExports.h"

#include <cstdint>
#include <map>
#include <string>

namespace {

// The calls since the last clear, oldest first, each ended by a newline; the test side splits on
// that newline.
std::string g_log;
// Answers set by the test, keyed by export name. An export without an entry falls back to
// defaultAnswer().
std::map<std::string, std::int32_t> g_answers;

std::int32_t defaultAnswer(const std::string& name)
{
    // A device that registers, shows and permits by default.
    if (name == "OsdIsEnabled" || name == "OsdIsRunning" || name == "PxaGetOsdPermitState")
        return 1;
    return 0;
}

// Looks up with find() and not operator[], which would insert a 0 for an unset name and so hide
// its default on the next call.
std::int32_t answer(const std::string& name)
{
    const auto it = g_answers.find(name);
    return it != g_answers.end() ? it->second : defaultAnswer(name);
}

// Ends the recursion of the template below. It has to be declared first: the recursive call with
// an empty pack finds it by ordinary lookup at the template's definition.
void addArgs(std::string&) {}
// Appends one argument and recurses on the rest, with commas between arguments but none after the
// last. The arguments 1, "Hi", 0 give "1,Hi,0".
template <typename T, typename... Rest> void addArgs(std::string& line, T first, Rest... rest)
{
    // The branch is chosen at compile time, because std::to_string has no overload for text. A
    // null pointer is written as "(null)", as appending it to a string would be undefined.
    if constexpr (std::is_same_v<T, const char*>)
        line += first ? first : "(null)";
    else
        line += std::to_string(first);
    if constexpr (sizeof...(rest) > 0)
        line += ',';
    addArgs(line, rest...);
}

// Builds the whole line before adding it to the log, then looks up the answer. record("OsdEnable",
// 1) adds "OsdEnable(1)" and a newline; a call without arguments still gets its brackets, as in
// "OsdTerminate()".
template <typename... Args> std::int32_t record(const char* name, Args... args)
{
    std::string line = name;
    line += '(';
    addArgs(line, args...);
    line += ")\n";
    g_log += line;
    return answer(name);
}

} // namespace

// C linkage keeps the names unmangled, so that dlsym finds them by their plain spelling; default
// visibility exports them even in a build that hides symbols.
#define KX_EXPORT extern "C" __attribute__((visibility("default")))

// Clears both globals, so that exports return to their default answers; KxTestDevice_ClearLog
// keeps the answers.
KX_EXPORT void KxTestDevice_Reset()
{
    g_log.clear();
    g_answers.clear();
}
// The name is copied into the map and an earlier answer for it is replaced. It is not checked
// against the exports, so a misspelt name has no effect on any of them.
KX_EXPORT void KxTestDevice_SetAnswer(const char* name, std::int32_t value)
{
    g_answers[name] = value;
}
// The pointer refers to the live log and is good only until the next recorded call, clear or
// reset; the caller copies the text at once.
KX_EXPORT const char* KxTestDevice_Log()
{
    return g_log.c_str();
}
KX_EXPORT void KxTestDevice_ClearLog()
{
    g_log.clear();
}

// --- On-screen display ------------------------------------------------------------------------
#ifndef KX_OMIT_OSD_APP_STATUS
KX_EXPORT std::int32_t OsdAppStatus(std::int32_t phone, std::uint16_t kind, std::uint16_t value)
{
    return record("OsdAppStatus", phone, kind, value);
}
#endif
// The caption goes into the line as text and the numbers as decimals, in parameter order: (0,
// "Volume", 1, 5) is logged as "OsdDisplayBargraph(0,Volume,1,5)".
KX_EXPORT std::int32_t OsdDisplayBargraph(std::int32_t a, const char* caption, std::int32_t b,
                                          std::int32_t level)
{
    return record("OsdDisplayBargraph", a, caption, b, level);
}
KX_EXPORT std::int32_t OsdDisplayChannel(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return record("OsdDisplayChannel", a, b, c);
}
KX_EXPORT std::int32_t OsdDisplayBalance(std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::int32_t d)
{
    return record("OsdDisplayBalance", a, b, c, d);
}
KX_EXPORT std::int32_t OsdDisplayNumber(std::int32_t a, std::int32_t number, std::int32_t attr,
                                        std::int32_t row)
{
    return record("OsdDisplayNumber", a, number, attr, row);
}
KX_EXPORT std::int32_t OsdDisplayString(std::int32_t a, const char* text, std::int32_t attr,
                                        std::int32_t row)
{
    return record("OsdDisplayString", a, text, attr, row);
}
KX_EXPORT std::int32_t OsdDisplayTime(std::int32_t a, std::int32_t b, std::int32_t c,
                                      std::int32_t d, std::int32_t e)
{
    return record("OsdDisplayTime", a, b, c, d, e);
}
KX_EXPORT std::int32_t OsdEnable(std::int32_t on)
{
    return record("OsdEnable", on);
}
// An export that returns nothing drops what record() gives back, so an answer set for it changes
// nothing.
KX_EXPORT void OsdEnableColorOverride(std::int32_t on)
{
    record("OsdEnableColorOverride", on);
}
// The answer is cut to its low 16 bits: 0x12345 set by the test comes back as 0x2345.
KX_EXPORT std::uint16_t OsdGetDefaultColor()
{
    return static_cast<std::uint16_t>(record("OsdGetDefaultColor"));
}
// Asked before every display; not recorded, so that the record shows what was displayed.
KX_EXPORT std::int32_t OsdIsEnabled()
{
    return answer("OsdIsEnabled");
}
KX_EXPORT std::int32_t OsdIsRunning()
{
    return record("OsdIsRunning");
}
KX_EXPORT void OsdSetDefaultColor(std::int32_t color)
{
    record("OsdSetDefaultColor", color);
}
KX_EXPORT std::int32_t OsdSetTimeout(std::int32_t a, std::int32_t b)
{
    return record("OsdSetTimeout", a, b);
}
#ifndef KX_OMIT_OSD_TERMINATE
KX_EXPORT void OsdTerminate()
{
    record("OsdTerminate");
}
#endif
KX_EXPORT std::int32_t OsdReinitialize()
{
    return record("OsdReinitialize");
}

// --- Client-mode manager ----------------------------------------------------------------------
KX_EXPORT std::int32_t PxaRegisterApp(std::int32_t modeId, std::int32_t submode)
{
    return record("PxaRegisterApp", modeId, submode);
}
KX_EXPORT void PxaUnregisterApp(std::int32_t modeId)
{
    record("PxaUnregisterApp", modeId);
}
#ifndef KX_OMIT_CLIENT_MODE_EXPORT
// The reserved argument is recorded like the others, so a test that compares the line must include
// it.
KX_EXPORT void PxaNotifyClientMode(std::int32_t modeId, std::int32_t submode, std::int32_t reserved)
{
    record("PxaNotifyClientMode", modeId, submode, reserved);
}
#endif
// Asked after every submode change; not recorded.
KX_EXPORT std::int32_t PxaGetOsdPermitState(std::int32_t)
{
    return answer("PxaGetOsdPermitState");
}

// --- Phone proxy ------------------------------------------------------------------------------
KX_EXPORT std::int32_t FLSPhoneStatus(std::int32_t phone, std::uint16_t kind, std::uint16_t value)
{
    return record("FLSPhoneStatus", phone, kind, value);
}
KX_EXPORT std::int32_t FLSPhoneCallString(const char* text, std::int32_t code)
{
    return record("FLSPhoneCallString", text, code);
}
// The two 64-bit arguments are logged as unsigned decimals, so a test must format its expected
// values the same way.
KX_EXPORT void FLSPhoneRegisterApp(std::uint64_t server, std::int32_t submode, std::uint64_t panel)
{
    record("FLSPhoneRegisterApp", server, submode, panel);
}
KX_EXPORT void FLSPhoneUnregisterApp()
{
    record("FLSPhoneUnregisterApp");
}
KX_EXPORT void FLSPhoneNotifyClientMode(std::int32_t submode)
{
    record("FLSPhoneNotifyClientMode", submode);
}
KX_EXPORT void FLSPhoneProxyRegister(std::int32_t a, std::int32_t b, std::int32_t c)
{
    record("FLSPhoneProxyRegister", a, b, c);
}
KX_EXPORT std::int32_t FLSPhoneProxySendMessage(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return record("FLSPhoneProxySendMessage", a, b, c);
}
KX_EXPORT std::int32_t FLSPhoneProxyPostMessage(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return record("FLSPhoneProxyPostMessage", a, b, c);
}
KX_EXPORT void FLSPhoneMessageDescription(std::int32_t number, std::uint16_t kind, const char* text)
{
    record("FLSPhoneMessageDescription", number, kind, text);
}
#ifndef KX_OMIT_PROXY_EXPORT
// The signs differ: with every bit set, wParam is logged as 18446744073709551615 and lParam as -1.
KX_EXPORT void FLSPhoneWindowMessage(std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t lParam)
{
    record("FLSPhoneWindowMessage", message, wParam, lParam);
}
#endif
