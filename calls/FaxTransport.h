// FaxTransport: sends an Outbox message's fax pages to a fax or telephone address.
//
// Send builds the list of the message's fax images, finds the number to dial, asks the client
// programs and prepares the line, then hands number and pages to the call handler, which runs
// the call in its send-fax state and reports the end here.
#pragma once

#include "calls/MessageTransport.h"

class FaxTransport : public MessageTransport
{
public:
    using MessageTransport::MessageTransport;

    int Send(COutgoing& message, CMsgAddress* address) override;
    int AttemptFailed() override { return EndAttempt(false); }
    int AttemptFinished() override { return EndAttempt(true); }

    // The number an address is dialled with: its own number when it is dialled without
    // translation, else its translation; empty when there is none.
    std::string DialableNumber(const CMsgAddress& address) const;
    // The message's fax images, each followed by "|"; empty with why set when a part gives none.
    static std::string FaxFileList(const COutgoing& message, Refusal& why);

protected:
    void ClearCallData() override;
    BOOL IsNotDialable(const CMsgAddress& address) const override
    {
        return DialableNumber(address).empty();
    }
};
