// CMsgAddress: the address of a local mailbox, taken from its document.
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"

// The type is stored before the switch so that the default case can take it back to 0 for a type
// without a mailbox address.
void CMsgAddress::SetFromMailbox(const CMailboxDoc& mailbox, DWORD type)
{
    MAILBOX_RECORD record;
    mailbox.GetRecord(record);
    m_strName = record.strUserName;
    m_strGroup.clear();
    m_dwType = type;
    switch (type) {
    case kTypeMailbox:
    case kTypeFax:
    case kTypePager:
        m_strAddress = FormatMailboxAddress(mailbox.Context(), record.idMailbox);
        break;
    case kTypeMailboxEmail:
        m_strAddress = record.strEmailAddress;
        break;
    default:
        m_strAddress.clear();
        m_dwType = 0;
        break;
    }
    // Kind flags left from an earlier use of the address must not survive here.
    m_dwKind = 0;
}

// The document is read between opening and closing, and only a successful open is paired with a
// close.
void CMsgAddress::SetFromMailboxId(CStoreContext& context, DWORD mailboxId, DWORD type)
{
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, mailboxId, FALSE);
    if (mailbox == nullptr)
        return;
    SetFromMailbox(*mailbox, type);
    CMailboxDoc::CloseMailbox(context, mailboxId);
}
