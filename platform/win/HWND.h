// Window handles, atoms and the queued-message record.
//
// An HWND names a window for the life of the process: handles come from a 64-bit counter and are
// never reused, so a message or a timer that outlives its window finds no window under its handle
// and is dropped, instead of reaching a newer window that happens to sit at the same address.
// A handle is a value; the window table (CWindowTable) maps it to the live CWnd. Handles travel in
// message parameters (a client registering its window passes its handle in lParam), hence the
// conversions to and from WPARAM and LPARAM.
#pragma once

#include "platform/base/WinTypes.h"

#include <compare>
#include <cstdint>

using UINT_PTR = std::uintptr_t;
using ATOM = WORD;

struct HWND
{
    std::uint64_t m_id = 0;

    explicit operator bool() const { return m_id != 0; }
    friend auto operator<=>(const HWND&, const HWND&) = default;
};

// SendMessage and PostMessage to this handle reach every top-level window of the process.
inline constexpr HWND HWND_BROADCAST{0xFFFF};

inline LPARAM HwndToParam(HWND hWnd)
{
    return static_cast<LPARAM>(hWnd.m_id);
}
inline HWND HwndFromParam(LPARAM param)
{
    return HWND{static_cast<std::uint64_t>(param)};
}
inline HWND HwndFromParam(WPARAM param)
{
    return HWND{static_cast<std::uint64_t>(param)};
}

// One queued message, as the message filter sees it.
struct MSG
{
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
