// CStateHandsFree: the user talks through the computer's speaker and microphone.
#pragma once

#include "calls/CCallState.h"

class CStateHandsFree : public CCallState
{
public:
    // The panel's voice-call state on; the speakerphone runs.
    int Begin(CCallHandler& handler) override;
    int OnSilence(CCallHandler&) override { return kSuccess; }
    int End(CCallHandler& handler) override;
};
