/*
 * Reads the machine's current time afresh on each call and keeps no state.
 */
#include "store/CStoreClock.h"

CTime CStoreClock::Now() const
{
    return CTime::GetCurrentTime();
}
