// QRVBlock: the memory blocks that carry a caller ID or a fax remote id in a message's wParam.
//
// The media framework allocates a block, posts its handle, and the window that handles the
// message reads it (Lock) and frees it (Free). Handles come from a counter and are never reused,
// so a stale handle finds nothing. Blocks whose message was never handled (the window was gone)
// are released by QRVApp::Shutdown. Layouts: caller ID: number zero-terminated at byte 4, name
// zero-terminated at byte 132, 260 bytes in all; remote id: one zero-terminated string; dial
// request (another program's make-call request, MSGID_QRV_DIAL_REQUEST): destination (80 bytes),
// application name (40), called party (40), comment (80), each zero-terminated, 240 bytes in all.
// A reader takes each text with ReadText, which stops at the field's and the block's end whether
// or not a terminator came: a block from elsewhere may be cut short.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

class QRVBlock
{
public:
    static inline constexpr std::size_t kCallerNumberOffset = 4;
    static inline constexpr std::size_t kCallerNameOffset = 132;
    static inline constexpr std::size_t kCallerIdSize = 260;
    static inline constexpr std::size_t kDialDestinationOffset = 0;
    static inline constexpr std::size_t kDialAppNameOffset = 80;
    static inline constexpr std::size_t kDialCalledPartyOffset = 120;
    static inline constexpr std::size_t kDialCommentOffset = 160;
    static inline constexpr std::size_t kDialRequestSize = 240;

    static WPARAM Alloc(std::vector<BYTE> bytes);
    static WPARAM AllocCallerId(std::string_view number, std::string_view name);
    static WPARAM AllocString(std::string_view text);
    static WPARAM AllocDialRequest(std::string_view destination, std::string_view appName,
                                   std::string_view calledParty, std::string_view comment);

    // The text at offset of a block, up to its terminator, the room of its field or the block's
    // end, whichever comes first.
    static std::string ReadText(const std::vector<BYTE>& block, std::size_t offset,
                                std::size_t room);

    // The block's bytes, or null for a handle that is not (or no longer) allocated.
    static const std::vector<BYTE>* Lock(WPARAM handle);
    static void Free(WPARAM handle);
    static void FreeAll();
    static std::size_t Count();
};
