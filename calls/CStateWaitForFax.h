// CStateWaitForFax: the voice menu asked the caller to start a fax; the fax calling tone, or the
// end of the prompt, hands the call to fax reception.
#pragma once

#include "calls/CCallState.h"

class CStateWaitForFax : public CCallState
{
public:
    // Prompt 12 ("start your fax now"), played without waiting.
    int Begin(CCallHandler& handler) override;
    // The fax tone stops the prompt; its stopped notice goes on to fax reception.
    int OnCNG(CCallHandler& handler) override;
    int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason) override;
};
