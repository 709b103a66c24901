// CIncoming: a message that came into a mailbox.
//
// A recorded voice message, a received fax, a recorded conversation or a message delivered by
// another mailbox: a CMessage with an unread flag, the caller's name and number as the call gave
// them, and the time of reception. Made by the call handler, the mailbox transport and copying;
// held by its folder.
#pragma once

#include "store/CMessage.h"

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
    CIncoming();
    CIncoming(const MSG_HEADER& header, const INCOMING_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return 0x40000100; }
    void Refresh() override;

    INCOMING_RECORD* GetIncomingRecord() { return &m_IncomingRec; }
    const INCOMING_RECORD& GetIncomingRecord() const { return m_IncomingRec; }
    void SetIncomingRecord(const INCOMING_RECORD& record) { m_IncomingRec = record; }
    BOOL IsReferenceCopy() const { return m_idHolderMailbox != m_Header.dwMailboxId; }

    INCOMING_RECORD m_IncomingRec;
    CTime m_timeReadChanged; // not stored
};

// The label of a system-reference copy: the owning mailbox's number and name.
std::string FormatOwnerMailboxLabel(DWORD mailboxId);
// A time as the store labels messages with it: date and time in the short local forms.
std::string FormatMessageTime(CTime time);
