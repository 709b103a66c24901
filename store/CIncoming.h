// CIncoming: a message that came into a mailbox.
//
// A recorded voice message, a received fax, a recorded conversation or a message delivered by
// another mailbox: a CMessage with an unread flag, the caller's name and number as the call gave
// them, and the time of reception. Made by the call handler, the mailbox transport and copying;
// held by its folder.
#pragma once

#include "store/CMessage.h"

class COutgoing;

struct INCOMING_RECORD
{
    BOOL bUnread = FALSE;
    std::string strCallerName;
    std::string strCallerNumber;
    CTime timeReceived;
};

class CIncoming : public CMessage
{
    KX_DECLARE_SERIAL(CIncoming)

public:
    static constexpr DWORD kType = 0x40000100;
    CIncoming();
    CIncoming(CStoreContext& context, const MSG_HEADER& header, const INCOMING_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    void Refresh() override;

    INCOMING_RECORD* GetIncomingRecord() { return &m_IncomingRec; }
    const INCOMING_RECORD& GetIncomingRecord() const { return m_IncomingRec; }
    void SetIncomingRecord(const INCOMING_RECORD& record) { m_IncomingRec = record; }
    BOOL IsReferenceCopy() const { return m_idHolderMailbox != m_Header.dwMailboxId; }

    // Marks the message read or unread; the mailbox and its views follow a change.
    void SetRead(BOOL read);
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    BOOL OnCommand(QObject* owner, UINT id, int* result) override;
    // A copy to the forward address in the Outbox, with the parts its transport carries; FALSE
    // when none is left or it could not be prepared.
    BOOL AutoForward(const CMsgAddress& forward) override;
    // A new Drafts message with this message's parts, or addressed to its sender, composed by
    // the user; FALSE (and nothing left in Drafts) when the user declines.
    virtual BOOL Forward(QObject* owner);
    virtual BOOL Reply(QObject* owner);

    INCOMING_RECORD m_IncomingRec;

protected:
    std::string Describe() const override;

private:
    // Files a forward or reply in Drafts and lets the user compose it.
    BOOL Answer(QObject* owner, std::unique_ptr<COutgoing> answer, BOOL withComponents);
};

// The label of a system-reference copy: the owning mailbox's number and name.
std::string FormatOwnerMailboxLabel(const CStoreContext& context, DWORD mailboxId);
// A time as the store labels messages with it, in the short local forms: nParts 1 the date, 2 the
// time, 3 both.
std::string FormatMessageTime(CTime time, int nParts = 3);
