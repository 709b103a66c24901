// PAGER_INFO: what the pager transport hands the call handler for one pager call.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

struct PAGER_INFO
{
    static constexpr std::size_t kFieldSize = 32;
    char szNumber[kFieldSize]; // the dialable pager number, zero-terminated
    char szText[kFieldSize];   // the numeric page, zero-terminated
    DWORD dwRepeats;           // how many times the page's digits are sent
    WORD wWaitSeconds;         // line time to wait before the first digit
};
