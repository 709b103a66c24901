// CStoreClock: the time the message store stamps and schedules its messages by.
//
// Every reading of "now" in the store (times a message was made, received, read, deleted or
// submitted, send times and retries, the pager's due times) comes from the clock of the store's
// context, so that a test can set the time it needs. The default object is the machine's clock.
#pragma once

#include "store/CTime.h"

class CStoreClock
{
public:
    virtual ~CStoreClock() = default;

    virtual CTime Now() const;
};
