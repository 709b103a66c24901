// MessageTransport: delivers one address of an Outbox message per attempt.
//
// The outgoing check (CCallHandler::CheckOutgoingQueue) picks a due address and calls Send; a
// fax or pager attempt then runs as a call of the call handler, whose sending state reports its
// end as AttemptFinished or AttemptFailed; a delivery to a mailbox ends at once. The transport
// keeps the address's delivery status, attempt count and next send time by the sending
// mailbox's retry rules. At most one attempt per transport is under way; the address under
// attempt is remembered by its place in the message's lists, not searched for again.
//
// A refusal inside Send (nothing to send by this transport, no number, a client's veto, the line
// not ready) is an attempt that failed: it is counted, the user is told why, and the address is
// retried by the rules or, when retrying cannot help, failed at once.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/COutgoing.h"

#include <cstddef>
#include <string>

class CCallHandler;
class CMailboxDoc;
class CMsgAddress;

class MessageTransport
{
public:
    static constexpr int kOk = 0;
    static constexpr int kBusy = -1;    // an attempt is under way; nothing done
    static constexpr int kRefused = -3; // refused, already counted as a failed attempt
    static constexpr int kNotBusy = -4; // no attempt to end

    explicit MessageTransport(CCallHandler& handler) : m_handler(handler) {}
    virtual ~MessageTransport() = default;
    MessageTransport(const MessageTransport&) = delete;
    MessageTransport& operator=(const MessageTransport&) = delete;

    virtual int Send(COutgoing& message, CMsgAddress* address) = 0;
    virtual int AttemptFailed() = 0;
    virtual int AttemptFinished() = 0;

    BOOL IsBusy() const { return m_bBusy; }
    DWORD GetMailboxId() const { return m_idMailbox; }
    DWORD GetMessageId() const { return m_idMessage; }

protected:
    // Why an attempt could not start; each has its text for the user.
    enum class Refusal
    {
        NotByFax,   // a part that no fax carries
        NoFaxImage, // a part without its fax image
        NoNumber,   // the address gives no number to dial
        Vetoed,     // a client program vetoed the call
        LineNotReady,
        PagerTooLong, // the pager number or page does not fit the pager record
    };

    // Takes the transport for the message (busy, its ids remembered) and opens its mailbox;
    // null, and idle again, when the mailbox cannot be opened.
    CMailboxDoc* Begin(const COutgoing& message);
    // Ends the attempt of the remembered address: delivered, or failed by the retry rules.
    int EndAttempt(bool delivered);
    // Forgets what the call handler holds for the call of this transport.
    virtual void ClearCallData() {}
    // Whether the address, after a failed attempt, has no number to dial.
    virtual BOOL IsNotDialable(const CMsgAddress&) const { return FALSE; }
    static std::string WithoutBlanks(std::string text);
    // Back to idle.
    void Clear();
    // Remembers the address as the one under attempt and counts the attempt.
    void Started(COutgoing& message, CMsgAddress& address);
    // The remembered address in the open mailbox (still sending), with its message; null when
    // the message or the address is gone or was changed meanwhile.
    CMsgAddress* FindAttempt(CMailboxDoc& mailbox, COutgoing*& message) const;
    // The failed attempt of the remembered address, by the mailbox's retry rules; with
    // permanent the address fails at once. The user is told when it is given up.
    void RecordFailure(CMailboxDoc& mailbox, COutgoing& message, CMsgAddress& address,
                       BOOL notDialable, BOOL permanent);
    // The attempt begins: the panel shows the address with the number made displayable, the
    // call log gets the address, the attempt is counted and the mailbox released. kOk.
    int HandOver(COutgoing& message, CMsgAddress& address, const std::string& number);
    // A refusal inside Send: counted as an attempt, recorded as failed and reported; the
    // mailbox that Begin opened is released. kRefused.
    int Refuse(COutgoing& message, CMsgAddress& address, Refusal why);
    // Whether an address without a number ends as "no dialable number" (else as failed).
    virtual BOOL MarksNotDialable() const { return TRUE; }
    static COutgoing::RetryPolicy PolicyOf(const CMailboxDoc& mailbox);
    // Tells the user, through the panel when there is one.
    void Report(const std::string& text) const;
    std::string Describe(const CMsgAddress& address) const;

    CCallHandler& m_handler;
    BOOL m_bBusy = FALSE;
    DWORD m_idMailbox = 0xFFFFFFFF;
    DWORD m_idMessage = 0xFFFFFFFF;
    bool m_bCopyList = false;
    std::size_t m_nAddress = 0;
};
