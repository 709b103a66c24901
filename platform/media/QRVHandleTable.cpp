/*
 * Hands out process-unique handle numbers, counting up from 0x5000 across all callers.
 */
#include "platform/media/QRVHandleTable.h"

LPARAM QRVNewHandle()
{
    static LPARAM next = 0x5000;
    return next++;
}
