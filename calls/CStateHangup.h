// CStateHangup (slot 13): ends the call on the line, resets the call handler for the next call
// and files what the call left behind; then waits for the next call.
#pragma once

#include "calls/CCallState.h"

class CStateHangup : public CCallState
{
public:
    int Begin(CCallHandler& handler) override;
};
