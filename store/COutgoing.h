// COutgoing: a message to be sent (fax, pager notice, message for another mailbox, e-mail).
//
// A CMessage with its note and creation time (OUTGOING_RECORD), the cover-page choice, and the
// message-level delivery bookkeeping (submit and next-send times, attempts, status); each address
// keeps its own. Made by the mailbox, the call handler's print-job paths, the panel, the viewer and
// the incoming messages' forward and reply; held by its folder.
#pragma once

#include "store/CMessage.h"

struct OUTGOING_RECORD
{
    std::string strText;
    CTime timeMessage;
};

class COutgoing : public CMessage
{
    KX_DECLARE_SERIAL(COutgoing)

public:
    static constexpr WORD kStatusNotSubmitted = 6;

    COutgoing();
    COutgoing(const MSG_HEADER& header, const OUTGOING_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return 0x40000200; }

    OUTGOING_RECORD* GetOutgoingRecord() { return &m_OutgoingRec; }
    const OUTGOING_RECORD& GetOutgoingRecord() const { return m_OutgoingRec; }
    void SetOutgoingRecord(const OUTGOING_RECORD& record);
    CTime GetNextSendTime() const { return m_timeNextSend; }
    CTime GetSubmitTime() const { return m_timeSubmitted; }
    void SetSubmitTime(CTime time) { m_timeSubmitted = time; }
    // A cover page is wanted, a recipient is a fax or voice number, and a part can go by fax.
    BOOL NeedsCoverPage() const;

    OUTGOING_RECORD m_OutgoingRec;
    BOOL m_bUseCoverPage = FALSE;
    BOOL m_bPreparing = FALSE; // not stored
    BOOL m_bIdle = TRUE;       // not stored
    std::string m_strCoverPageFile;
    std::string m_strReservedOut;
    CTime m_timeSubmitted;
    CTime m_timeNextSend;
    WORD m_wRetries = 0;
    WORD m_wStatus = kStatusNotSubmitted;
};
