// The values that a window's hit test, its system commands and the power broadcasts carry, as
// the windows of the system expect them.
#pragma once

#include "platform/base/WinTypes.h"

// WM_NCHITTEST results.
inline constexpr UINT HTNOWHERE = 0;
inline constexpr UINT HTCLIENT = 1;
inline constexpr UINT HTCAPTION = 2;
inline constexpr UINT HTSYSMENU = 3;

// WM_SYSCOMMAND commands; the low four bits are the system's own.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MOUSEMENU = 0xF090;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_KEYMENU = 0xF100;
inline constexpr UINT SC_RESTORE = 0xF120;
inline constexpr UINT SC_DEFAULT = 0xF160;
inline constexpr UINT SC_CONTEXTHELP = 0xF180;

// WM_POWERBROADCAST events, and the answer that refuses a suspend.
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0;
inline constexpr WPARAM PBT_APMQUERYSUSPENDFAILED = 2;
inline constexpr WPARAM PBT_APMSUSPEND = 4;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 7;
inline constexpr WPARAM PBT_APMBATTERYLOW = 9;
inline constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 10;
inline constexpr LRESULT BROADCAST_QUERY_DENY = 0x424D5144;
