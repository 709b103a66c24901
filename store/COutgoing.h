// COutgoing: a message to be sent (fax, pager notice, message for another mailbox, e-mail).
//
// A CMessage with its note and creation time (OUTGOING_RECORD), the cover-page choice, and the
// message-level delivery bookkeeping (submit and next-send times, attempts, status); each address
// keeps its own. Made by the mailbox, the call handler's print-job paths, the panel, the viewer and
// the incoming messages' forward and reply; held by its folder.
#pragma once

#include "platform/faxutil/FaxUtilRecords.h"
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
    static constexpr DWORD kType = 0x40000200;
    // Delivery states of the message and of its addresses.
    static constexpr WORD kStatusNew = 0;
    static constexpr WORD kStatusQueued = 1;
    static constexpr WORD kStatusSending = 2;
    static constexpr WORD kStatusSent = 3;
    static constexpr WORD kStatusFailed = 4;
    static constexpr WORD kStatusGroupCopy = 5;
    static constexpr WORD kStatusNotSubmitted = 6;
    static constexpr WORD kStatusNotDialable = 7;
    // Scopes of the delivery setters: the message alone; the message and every address; the
    // message only when every address already holds the value (an empty message takes it).
    static constexpr WORD kScopeMessage = 1;
    static constexpr WORD kScopeAll = 2;
    static constexpr WORD kScopeWhenUniform = 3;

    // The mailbox's fax-retry settings, which decide what a failed attempt leads to.
    struct RetryPolicy
    {
        BOOL bRetry = TRUE;
        WORD wRetries = 3;
        WORD wIntervalMinutes = 5;
    };
    // The sender texts of the mailbox's settings, in their stored order.
    struct CoverSender
    {
        std::string strName, strTitle, strCompany, strFax, strVoice, strAddress, strEmail;
    };

    COutgoing();
    COutgoing(CStoreContext& context, const MSG_HEADER& header, const OUTGOING_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    void Refresh() override;
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    BOOL OnCommand(QObject* owner, UINT id, int* result) override;
    BOOL ConfirmDelete(QObject* owner) override;
    BOOL Delete() override;

    OUTGOING_RECORD* GetOutgoingRecord() { return &m_OutgoingRec; }
    const OUTGOING_RECORD& GetOutgoingRecord() const { return m_OutgoingRec; }
    void SetOutgoingRecord(const OUTGOING_RECORD& record);
    CTime GetNextSendTime() const { return m_timeNextSend; }
    CTime GetSubmitTime() const { return m_timeSubmitted; }
    void SetSubmitTime(CTime time) { m_timeSubmitted = time; }
    // A cover page is wanted, a recipient is a fax or voice number, and a part can go by fax.
    BOOL NeedsCoverPage() const;

    // Preparation for transport: every part in a form the addresses' transports carry, and the
    // cover page first when one is wanted.
    virtual BOOL IsPrepared();
    virtual BOOL PrepareForTransmission(QObject* owner);
    virtual int CountNonTransportableComponents(DWORD types);
    virtual int CountTransportableComponents(DWORD types);
    // Makes the cover page for one recipient (null: for all) as the first part; TRUE when made.
    BOOL CreateCoverPage(const CMsgAddress* recipient);

    // The user operations.
    virtual BOOL Address(QObject* owner, int firstList);
    virtual BOOL Compose(QObject* owner);
    virtual BOOL Schedule(QObject* owner);
    virtual BOOL Send(QObject* owner);
    // Address (1), Schedule (2) or Send (3) on a new copy of a Sent Mail message.
    BOOL ResendCopy(QObject* owner, WORD action);
    void SetIdle(BOOL idle);

    // Delivery bookkeeping (the transports, the mailbox and the user operations).
    BOOL IsSending() const;
    void SetStatus(WORD status, WORD scope);
    void SetRetries(WORD count, WORD scope);
    void SetSendTime(CTime time, WORD scope);
    // One delivery attempt of an address: taken by a transport (one attempt more, sending),
    // delivered, or failed (not dialable; failed for good when retries are off or used up; else
    // queued again after the retry interval). The two final failures carry over to the message
    // once every address has them.
    void AttemptStarted(CMsgAddress& address);
    void AttemptFinished(CMsgAddress& address);
    void AttemptFailed(CMsgAddress& address, const RetryPolicy& policy, CTime now,
                       BOOL notDialable);

    // The texts a cover page shows, for one recipient or (null) for all of them.
    kx::COVERPAGE_DATA BuildCoverPageData(const CMsgAddress* recipient, const CoverSender& sender,
                                          int pageCount) const;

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

protected:
    std::string Describe() const override;

private:
    // After a change of status, attempts or send time: for a prepared Outbox message the
    // mailbox's next send time, and with a status change the views of its folder.
    void DeliveryChanged(BOOL statusChanged);
    // An attempt changed an address: the mailbox is modified, shown and its references follow.
    void AttemptRecorded();
    // The first part when it is a generated cover page.
    CMsgComponent* GetCoverPage() const;
    void DropCoverPage();
    BOOL IsFree() const { return !m_bPreparing && !IsSending(); }
};
