// CStateSendFax: the fax that the fax transport prepared goes out; the end of the call is the
// end of the transport's attempt, and the next outgoing check follows.
#pragma once

#include "calls/CCallState.h"

class CStateSendFax : public CCallState
{
public:
    int Begin(CCallHandler& handler) override;
    int OnCNG(CCallHandler&) override { return kSuccess; }
    int OnSilence(CCallHandler&) override { return kSuccess; }
    int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason) override;
};
