/*
 * Copies an Outbox message into local mailboxes in two steps. Send files the copies and leaves the
 * delivered addresses marked as sending; AttemptFinished later marks them as sent. In between the
 * transport stays busy, and the remembered mailbox and message ids are what the second step works
 * from. One attempt can cover many addresses, so they are recognised by their status and not by a
 * remembered place in a list.
 */
#include "calls/MailboxTransport.h"

#include "calls/CCallClock.h"
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

int MailboxTransport::Send(COutgoing& message, CMsgAddress* address)
{
    if (m_bBusy)
        return kBusy;
    CMailboxDoc* mailbox = Begin(message);
    if (!mailbox)
        return kRefused;
    const COutgoing* group = nullptr;
    // The group message is looked up in the sending mailbox. If it is gone or is not an outgoing
    // message, group stays null and the copies carry the message's own recipients alone.
    if (message.m_idGroup != CMessage::kNone)
        group = dynamic_cast<const COutgoing*>(mailbox->FindMessage(message.m_idGroup));
    const COutgoing::RetryPolicy policy = PolicyOf(*mailbox);
    const CTime now = m_handler.GetClock().Now();

    auto serve = [&](CMsgAddress& target) {
        if (target.m_dwType != CMsgAddress::kTypeMailbox)
            return;
        // An address given by the caller is served whether it is due or not; the test applies when
        // the lists are walked.
        if (!address && !target.IsReadyToSend(policy.wRetries, now))
            return;
        // The attempt is started before delivery, so success and failure both end an attempt that
        // was counted.
        message.AttemptStarted(target);
        if (Deliver(*mailbox, message, group, target))
            return; // stays sending until AttemptFinished
        // A copy for this address: turning retry off for one unknown mailbox must not affect the
        // addresses served after it.
        COutgoing::RetryPolicy rules = policy;
        // A mailbox the index does not know will never open: no retry.
        if (!m_handler.GetStoreContext().Host().GetMailboxIndex().FindEntry(
                static_cast<DWORD>(target.GetMailboxId(m_handler.GetStoreContext()))))
            rules.bRetry = FALSE;
        message.AttemptFailed(target, rules, now, FALSE);
    };
    if (address) {
        serve(*address);
    } else {
        for (const auto& target : message.GetRecipients())
            serve(*target);
        for (const auto& target : message.GetCopyRecipients())
            serve(*target);
    }
    mailbox->SetModifiedFlag();
    m_handler.GetHost().CloseMailbox(m_idMailbox);
    CMailboxDoc::SyncSystemReferences(m_handler.GetStoreContext(), m_idMailbox);
    // The transport is still busy here, even when no delivery succeeded. AttemptFinished or
    // AttemptFailed must follow before another Send is accepted.
    return kOk;
}

// Returns TRUE once the copy is filed, even if some component files could not be copied; those are
// reported one by one and the rest is delivered.
BOOL MailboxTransport::Deliver(const CMailboxDoc& sending, const COutgoing& message,
                               const COutgoing* group, const CMsgAddress& address)
{
    const LONG targetId = address.GetMailboxId(m_handler.GetStoreContext());
    // Must come before the casts to DWORD below, which would turn a negative id into a huge
    // valid-looking one.
    if (targetId < 0)
        return FALSE;
    CCallHost& host = m_handler.GetHost();
    CMailboxDoc* target = host.OpenMailbox(static_cast<DWORD>(targetId));
    if (!target)
        return FALSE;
    MSG_HEADER header;
    // The copy gets a new id of its own, because it lives on independently of the message in the
    // sending mailbox.
    header.dwMessageId =
        static_cast<DWORD>(m_handler.GetStoreContext().Host().GetMailboxData().NextMessageId());
    header.dwFolderId = CFolder::kInbox;
    header.dwMailboxId = static_cast<DWORD>(targetId);
    header.originator.SetFromMailbox(sending, CMsgAddress::kTypeMailbox);
    INCOMING_RECORD record;
    record.bUnread = TRUE;
    record.timeReceived = m_handler.GetClock().Now();
    auto copy = std::make_unique<CIncoming>(m_handler.GetStoreContext(), header, record);
    copy->SetSubject(message.GetSubject());
    // The group's recipients go in first, the message's own after them.
    if (group) {
        copy->CopyRecipientsFrom(*group);
        copy->CopyCopyRecipientsFrom(*group);
    }
    copy->CopyRecipientsFrom(message);
    copy->CopyCopyRecipientsFrom(message);
    const CMessage::CopyReport report = copy->CopyComponents(message, FALSE);
    for (const std::string& file : report.failedFiles)
        host.ReportError("A part of a message for mailbox " + std::to_string(targetId) +
                         " could not be copied: " + file);
    (void)target->AddNewMessage(std::move(copy));
    // Pairs with the OpenMailbox above; the early returns come before there is anything to close.
    host.CloseMailbox(static_cast<DWORD>(targetId));
    return TRUE;
}

int MailboxTransport::AttemptFinished()
{
    if (!m_bBusy)
        return kNotBusy;
    CCallHost& host = m_handler.GetHost();
    if (CMailboxDoc* mailbox = host.OpenMailbox(m_idMailbox)) {
        if (auto* message = dynamic_cast<COutgoing*>(mailbox->FindMessage(m_idMessage))) {
            // Run over both lists. Addresses that are not marked as sending, such as those not yet
            // due, keep their status.
            auto finish = [&](const CAddressList& list) {
                for (const auto& address : list)
                    if (address->m_dwType == CMsgAddress::kTypeMailbox &&
                        address->m_wStatus == COutgoing::kStatusSending)
                        message->AttemptFinished(*address);
            };
            finish(message->GetRecipients());
            finish(message->GetCopyRecipients());
            (void)mailbox->RecombineMessage(m_idMessage);
            mailbox->SetModifiedFlag();
        }
        host.CloseMailbox(m_idMailbox);
    }
    // Done even when the mailbox could not be opened. Clear has to come after it, since it wipes
    // m_idMailbox.
    CMailboxDoc::SyncSystemReferences(m_handler.GetStoreContext(), m_idMailbox);
    Clear();
    return kOk;
}

int MailboxTransport::AttemptFailed()
{
    if (!m_bBusy)
        return kNotBusy;
    CCallHost& host = m_handler.GetHost();
    if (CMailboxDoc* mailbox = host.OpenMailbox(m_idMailbox)) {
        // The addresses are left as Send set them; the folder's views are just refreshed.
        if (CMessage* message = mailbox->FindMessage(m_idMessage))
            mailbox->UpdateViews(message->GetHeader()->dwFolderId);
        host.CloseMailbox(m_idMailbox);
    }
    CMailboxDoc::SyncSystemReferences(m_handler.GetStoreContext(), m_idMailbox);
    Clear();
    return kOk;
}
