// CStateVideoPhone: the call runs on the video phone; the line carries no audio of ours.
#pragma once

#include "calls/CCallState.h"

class CStateVideoPhone : public CCallState
{
public:
    int Begin(CCallHandler&) override { return kSuccess; }
    int OnSilence(CCallHandler&) override { return kSuccess; }
};
