// CStateGoodbye (slot 12): says goodbye to the caller, then hangs up.
#pragma once

#include "calls/CCallState.h"

class CStateGoodbye : public CCallState
{
public:
    // Plays prompt 3 in the background; hangs up at once when it cannot play.
    int Begin(CCallHandler& handler) override;
    int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason) override;
};
