// PagerTransport: calls the sending mailbox's pager with an Outbox message's numeric page.
//
// Send fills the call handler's pager record (PAGER_INFO) with the pager number and the page,
// and the call handler runs the call in its send-pager state, which reports the end here. A
// number or page that does not fit the record is refused rather than cut.
#pragma once

#include "calls/MessageTransport.h"

class PagerTransport : public MessageTransport
{
public:
    using MessageTransport::MessageTransport;

    int Send(COutgoing& message, CMsgAddress* address) override;
    int AttemptFailed() override { return EndAttempt(false); }
    int AttemptFinished() override { return EndAttempt(true); }

protected:
    void ClearCallData() override;
    BOOL MarksNotDialable() const override { return FALSE; }
};
