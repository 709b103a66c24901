// CCallMenuState: the voice-menu state of slot 1, as the call handler drives it.
//
// The voice menu runs its own sub-states, the voice-menu ids from 1000 up. The call handler
// tells it which id to run next before its Begin, and resets it when the call enters the menu
// from another state or leaves it for one.
#pragma once

#include "calls/CCallState.h"

class CCallMenuState : public CCallState
{
public:
    virtual void ResetMenu() = 0;
    virtual void SetNextMenuId(WORD id) = 0;
};
