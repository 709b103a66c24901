// CStateOnHold: the call waits with the hold audio playing to the caller: looped, repeated after
// "HoldRepeatInterval" seconds (the hold timer counts them) or played once, as "HoldRepeat" says.
#pragma once

#include "calls/CCallState.h"

class CStateOnHold : public CCallState
{
public:
    int Begin(CCallHandler& handler) override;
    int OnDTMF(CCallHandler&, int) override { return kSuccess; }
    int OnSilence(CCallHandler&) override { return kSuccess; }
    int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason) override;
    int End(CCallHandler& handler) override;
};
