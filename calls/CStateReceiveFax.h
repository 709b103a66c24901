// CStateReceiveFax: a fax comes in on the call and is filed in the active mailbox.
//
// Every end of the fax stream ends the call: a fax that kept at least one page becomes a message
// of the active mailbox, even when the call broke off after it; one that kept nothing is reported
// and its file removed.
#pragma once

#include "calls/CCallState.h"

class CStateReceiveFax : public CCallState
{
public:
    int Begin(CCallHandler& handler) override;
    int OnCNG(CCallHandler&) override { return kSuccess; }
    int OnSilence(CCallHandler&) override { return kSuccess; }
    int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason) override;
};
