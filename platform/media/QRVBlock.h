// QRVBlock: the memory blocks that carry a caller ID or a fax remote id in a message's wParam.
//
// The media framework allocates a block, posts its handle, and the window that handles the
// message reads it (Lock) and frees it (Free). Handles come from a counter and are never reused,
// so a stale handle finds nothing. Blocks whose message was never handled (the window was gone)
// are released by QRVApp::Shutdown. Layouts: caller ID: number zero-terminated at byte 4, name
// zero-terminated at byte 132, 260 bytes in all; remote id: one zero-terminated string.
#pragma once

#include "platform/base/WinTypes.h"

#include <string_view>
#include <vector>

class QRVBlock
{
public:
    static inline constexpr std::size_t kCallerNumberOffset = 4;
    static inline constexpr std::size_t kCallerNameOffset = 132;
    static inline constexpr std::size_t kCallerIdSize = 260;

    static WPARAM Alloc(std::vector<BYTE> bytes);
    static WPARAM AllocCallerId(std::string_view number, std::string_view name);
    static WPARAM AllocString(std::string_view text);

    // The block's bytes, or null for a handle that is not (or no longer) allocated.
    static const std::vector<BYTE>* Lock(WPARAM handle);
    static void Free(WPARAM handle);
    static void FreeAll();
    static std::size_t Count();
};
