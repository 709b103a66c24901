/*
 * Builds, stores and copies an outgoing message and decides whether it needs a cover page. The
 * message's own fields are written and read after those of CMessage, in one fixed order that
 * storing and loading must share. Loading also accepts a shorter, older layout and fills in what
 * that lacks. Copying first makes a message with fresh defaults and then overwrites them field by
 * field, and construction and loading both end in Refresh, because the image shown depends on
 * these fields.
 */
#include "store/COutgoing.h"

#include "store/CArchive.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CTextMsg.h"

#include <QFileInfo>

KX_IMPLEMENT_SERIAL(COutgoing, 1)

COutgoing::COutgoing()
{
    COutgoing::Refresh();
}

COutgoing::COutgoing(CStoreContext& context, const MSG_HEADER& header,
                     const OUTGOING_RECORD& record)
    : CMessage(context, header), m_OutgoingRec(record)
{
    m_timeSubmitted = context.Now();
    m_timeNextSend = record.timeMessage;
    // The mailbox's default cover page is remembered even when its file is missing, but the choice
    // to use it is then left off.
    if (auto coverPage = Context().Host().GetDefaultCoverPageFile(header.dwMailboxId)) {
        m_strCoverPageFile = *coverPage;
        m_bUseCoverPage = !m_strCoverPageFile.empty() &&
                          QFileInfo::exists(QString::fromStdString(m_strCoverPageFile));
    }
    COutgoing::Refresh();
}

void COutgoing::Serialize(CArchive& ar)
{
    CMessage::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(m_OutgoingRec.strText);
        ar.WriteString(m_strReservedOut);
        ar.WriteTime(m_timeSubmitted);
        ar.WriteWordOf(m_bUseCoverPage);
        ar.WriteString(m_strCoverPageFile);
        ar.WriteTime(m_OutgoingRec.timeMessage);
        // This word fills the place that loading passes over with a two-byte skip; dropping it
        // would shift each field after it.
        ar.WriteWord(0);
        ar.WriteTime(m_timeNextSend);
        ar.WriteWord(m_wRetries);
        ar.WriteWord(m_wStatus);
    } else {
        const WORD version = LoadVersion(ar);
        m_OutgoingRec.strText = ar.ReadString();
        if (version >= 2) {
            m_strReservedOut = ar.ReadString();
            m_timeSubmitted = ar.ReadTime();
            m_bUseCoverPage = ar.ReadWord();
            m_strCoverPageFile = ar.ReadString();
        } else {
            m_strReservedOut.clear();
            m_timeSubmitted = Context().Now();
            m_bUseCoverPage = FALSE;
            m_strCoverPageFile.clear();
        }
        m_OutgoingRec.timeMessage = ar.ReadTime();
        // Before version 2 there were four bytes between the message time and the next send time,
        // so this skip and the next one both apply; from version 2 on only the next does.
        if (version < 2)
            ar.Skip(2);
        ar.Skip(2);
        m_timeNextSend = ar.ReadTime();
        m_wRetries = ar.ReadWord();
        m_wStatus = ar.ReadWord();
    }
    Refresh();
}

void COutgoing::SetOutgoingRecord(const OUTGOING_RECORD& record)
{
    // A new record starts delivery afresh, so its time becomes the next send time and the attempts
    // return to 0. CloneInto therefore calls this first and puts the real values in afterwards.
    m_OutgoingRec = record;
    m_timeNextSend = record.timeMessage;
    m_wRetries = 0;
}

BOOL COutgoing::NeedsCoverPage() const
{
    if (!m_bUseCoverPage)
        return FALSE;
    const CAddressList& recipients = GetRecipients();
    const CAddressList& copies = GetCopyRecipients();
    const bool numbers = AddressListHasType(recipients, CMsgAddress::kTypeFax) ||
                         AddressListHasType(copies, CMsgAddress::kTypeFax) ||
                         AddressListHasType(recipients, CMsgAddress::kTypeVoice) ||
                         AddressListHasType(copies, CMsgAddress::kTypeVoice);
    // Document, fax-image and text parts.
    return numbers && (HasDescendantOfType(CDocFile::kType) || HasDescendantOfType(CFax::kType) ||
                       HasDescendantOfType(CTextMsg::kType));
}

std::unique_ptr<CTreeObject> COutgoing::Clone() const
{
    auto target = std::make_unique<COutgoing>(Context(), m_Header, m_OutgoingRec);
    CloneInto(*target);
    return target;
}

void COutgoing::CloneInto(CTreeObject& target) const
{
    if (auto* outgoing = dynamic_cast<COutgoing*>(&target)) {
        outgoing->SetOutgoingRecord(m_OutgoingRec);
        // The message-level delivery fields alone; the addresses come with their lists.
        outgoing->m_wRetries = m_wRetries;
        outgoing->m_strCoverPageFile = m_strCoverPageFile;
        // The copy takes the effective answer, not the stored choice: with the choice on but no
        // fax or voice address, the copy has it off.
        outgoing->m_bUseCoverPage = NeedsCoverPage();
        outgoing->m_wStatus = m_wStatus;
        outgoing->m_timeNextSend = m_timeNextSend;
        outgoing->m_timeSubmitted = m_timeSubmitted;
        outgoing->m_strReservedOut = m_strReservedOut;
    }
    CMessage::CloneInto(target);
}
