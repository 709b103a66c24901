// MailboxTransport: delivers an Outbox message into other local mailboxes.
//
// Delivery needs no call: Send files a copy of the message in each target mailbox's Inbox at
// once, and the outgoing check ends the attempt right after with AttemptFinished. Only the
// addresses that are due are delivered, so a mailbox already served gets no second copy.
#pragma once

#include "calls/MessageTransport.h"

class MailboxTransport : public MessageTransport
{
public:
    using MessageTransport::MessageTransport;

    // With no address: every due mailbox address of the message.
    int Send(COutgoing& message, CMsgAddress* address) override;
    // Every mailbox address delivered by Send is sent.
    int AttemptFinished() override;
    // Nothing changes in the addresses; the transport becomes idle.
    int AttemptFailed() override;

private:
    // Files a copy of the message in the target mailbox; FALSE when the target cannot be opened.
    BOOL Deliver(const CMailboxDoc& sending, const COutgoing& message, const COutgoing* group,
                 const CMsgAddress& address);
};
