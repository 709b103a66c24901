// CStatePickup: the user talks on the telephone's handset; the panel's own playback follows it.
#pragma once

#include "calls/CCallState.h"

class CStatePickup : public CCallState
{
public:
    int Begin(CCallHandler& handler) override;
    int OnSilence(CCallHandler&) override { return kSuccess; }
    // Gives the panel's playback back to the sound card and stops nothing.
    int End(CCallHandler& handler) override;
};
