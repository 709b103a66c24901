/*
 * Keeps the books of one delivery attempt for the transports built on it. Begin marks the
 * transport busy and opens the mailbox; HandOver or Refuse closes it again. No pointer is held
 * while the call runs: Started stores the address as a list and an index, and EndAttempt reopens
 * the mailbox by id and finds the address through FindAttempt. Clear comes last on each path,
 * because the steps before it read the remembered ids.
 */
#include "calls/MessageTransport.h"

#include "calls/CCallClock.h"
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "resources/module/CallIds.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"

#include <algorithm>
#include <cctype>

// On success the caller holds an open mailbox and has to see that it is closed. The place is reset
// to the first recipient until Started sets the real one.
CMailboxDoc* MessageTransport::Begin(const COutgoing& message)
{
    m_bBusy = TRUE;
    m_idMailbox = message.GetHeader()->dwMailboxId;
    m_idMessage = message.GetHeader()->dwMessageId;
    m_bCopyList = false;
    m_nAddress = 0;
    CMailboxDoc* mailbox = m_handler.GetHost().OpenMailbox(m_idMailbox);
    if (!mailbox)
        Clear();
    return mailbox;
}

int MessageTransport::EndAttempt(bool delivered)
{
    // A second end report for the same attempt stops here and changes nothing.
    if (!m_bBusy)
        return kNotBusy;
    // Done before the lookup, so the number and files are forgotten even if the mailbox or message
    // has gone.
    ClearCallData();
    CCallHost& host = m_handler.GetHost();
    if (CMailboxDoc* mailbox = host.OpenMailbox(m_idMailbox)) {
        COutgoing* message = nullptr;
        // A message or address gone meanwhile is passed over.
        if (CMsgAddress* address = FindAttempt(*mailbox, message)) {
            if (delivered) {
                message->AttemptFinished(*address);
                (void)mailbox->RecombineMessage(m_idMessage);
                mailbox->SetModifiedFlag();
            } else {
                // Whether the address can be dialled is worked out again now, after the call.
                // Retrying is left to the mailbox's rules.
                RecordFailure(*mailbox, *message, *address, IsNotDialable(*address), FALSE);
            }
        }
        host.CloseMailbox(m_idMailbox);
    }
    Clear();
    return kOk;
}

std::string MessageTransport::WithoutBlanks(std::string text)
{
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // a plain char above 127 can have. "555 01 23" becomes "5550123".
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

void MessageTransport::Clear()
{
    m_bBusy = FALSE;
    m_idMailbox = 0xFFFFFFFF;
    m_idMessage = 0xFFFFFFFF;
    m_bCopyList = false;
    m_nAddress = 0;
}

void MessageTransport::Started(COutgoing& message, CMsgAddress& address)
{
    auto place = [&](const CAddressList& list, bool copies) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Compared by identity, not by text, so two entries with the same number stay
            // distinct. The second copy recipient is remembered as m_bCopyList true and m_nAddress
            // 1.
            if (list[i].get() == &address) {
                m_bCopyList = copies;
                m_nAddress = i;
                return true;
            }
        }
        return false;
    };
    if (!place(message.GetRecipients(), false))
        place(message.GetCopyRecipients(), true);
    message.AttemptStarted(address);
}

CMsgAddress* MessageTransport::FindAttempt(CMailboxDoc& mailbox, COutgoing*& message) const
{
    message = dynamic_cast<COutgoing*>(mailbox.FindMessage(m_idMessage));
    if (!message)
        return nullptr;
    const CAddressList& list =
        m_bCopyList ? message->GetCopyRecipients() : message->GetRecipients();
    // The list may have become shorter since the attempt started, so the index is checked before
    // use. An address no longer marked as sending is not ours to end.
    if (m_nAddress >= list.size() || list[m_nAddress]->m_wStatus != COutgoing::kStatusSending)
        return nullptr;
    return list[m_nAddress].get();
}

COutgoing::RetryPolicy MessageTransport::PolicyOf(const CMailboxDoc& mailbox)
{
    COutgoing::RetryPolicy policy;
    // The mailbox's fax retry settings serve mailbox deliveries too.
    policy.bRetry = mailbox.GetRecordPtr()->bFaxRetry;
    policy.wRetries = mailbox.GetRecordPtr()->wFaxRetries;
    policy.wIntervalMinutes = mailbox.GetRecordPtr()->wFaxRetryInterval;
    return policy;
}

void MessageTransport::RecordFailure(CMailboxDoc& mailbox, COutgoing& message, CMsgAddress& address,
                                     BOOL notDialable, BOOL permanent)
{
    COutgoing::RetryPolicy policy = PolicyOf(mailbox);
    // Changes the local copy alone; the mailbox's settings stay as they are.
    if (permanent)
        policy.bRetry = FALSE;
    // Has to run before HasFailed is asked, as this call decides whether the address is retried or
    // given up.
    message.AttemptFailed(address, policy, m_handler.GetClock().Now(), notDialable);
    if (address.HasFailed())
        Report(m_handler.FormatString(IDS_SEND_GIVEN_UP, {Describe(address)}));
    mailbox.SetModifiedFlag();
    mailbox.UpdateViews(message.GetHeader()->dwFolderId);
}

int MessageTransport::Refuse(COutgoing& message, CMsgAddress& address, Refusal why)
{
    UINT text = IDS_SEND_LINE_NOT_READY;
    BOOL permanent = FALSE;
    BOOL notDialable = FALSE;
    switch (why) {
    case Refusal::NotByFax:
        text = IDS_SEND_NOT_BY_FAX;
        permanent = TRUE;
        break;
    case Refusal::NoFaxImage:
        text = IDS_SEND_NO_FAX_IMAGE;
        permanent = TRUE;
        break;
    case Refusal::NoNumber:
        text = IDS_SEND_NO_NUMBER;
        // One of the two flags is set, never both: a transport that marks such addresses records
        // "not dialable", and one that does not fails the address for good.
        notDialable = MarksNotDialable();
        permanent = !notDialable;
        break;
    case Refusal::Vetoed:
        text = IDS_SEND_VETOED;
        break;
    case Refusal::LineNotReady:
        text = IDS_SEND_LINE_NOT_READY;
        break;
    case Refusal::PagerTooLong:
        text = IDS_SEND_PAGER_TOO_LONG;
        permanent = TRUE;
        break;
    }
    // Reported before the failure is recorded, so the reason comes ahead of a possible notice that
    // the address was given up.
    Report(m_handler.FormatString(text, {Describe(address)}));
    // Counts the refusal as an attempt, which RecordFailure below then ends.
    Started(message, address);
    if (CMailboxDoc* mailbox =
            CMailboxDoc::GetOpenMailbox(m_handler.GetStoreContext(), m_idMailbox))
        RecordFailure(*mailbox, message, address, notDialable, permanent);
    // Needed here as well, because a refusal never reaches EndAttempt.
    ClearCallData();
    m_handler.GetHost().CloseMailbox(m_idMailbox);
    Clear();
    return kRefused;
}

int MessageTransport::HandOver(COutgoing& message, CMsgAddress& address, const std::string& number)
{
    CCallHost& host = m_handler.GetHost();
    if (CCallPanel* panel = m_handler.GetPanel()) {
        // Starts as the plain number, so a translation that writes nothing still leaves something
        // to show.
        std::string shown = number;
        (void)host.TranslateDisplayableAddress(number, shown);
        panel->SetCallerId(address.m_strName, shown);
    }
    // A pager address has no number of its own (the mailbox's pager number is dialled): the
    // call log takes the number dialled, or it would drop the call as one never dialled.
    host.SetDialedNumber(address.m_strAddress.empty() ? number : address.m_strAddress,
                         address.m_strName);
    Started(message, address);
    if (CMailboxDoc* mailbox =
            CMailboxDoc::GetOpenMailbox(m_handler.GetStoreContext(), m_idMailbox))
        mailbox->SetModifiedFlag();
    host.CloseMailbox(m_idMailbox);
    // The transport stays busy on return; EndAttempt releases it when the call is over.
    return kOk;
}

void MessageTransport::Report(const std::string& text) const
{
    m_handler.ReportCallErrorText(text);
}

std::string MessageTransport::Describe(const CMsgAddress& address) const
{
    // Name "Front desk" with address "555" gives "Front desk (555)". If one of them is empty or
    // both are equal, the text appears once without brackets.
    if (address.m_strName.empty())
        return address.m_strAddress;
    if (address.m_strAddress.empty() || address.m_strAddress == address.m_strName)
        return address.m_strName;
    return address.m_strName + " (" + address.m_strAddress + ")";
}
