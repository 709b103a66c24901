// CIncoming: what the user and the mailbox do with a received message. Marking it read, its
// commands, and the three ways it becomes a new outgoing message: Forward and Reply, which the
// user starts, and AutoForward, which the mailbox runs when the message arrives in its Inbox.
#include "resources/module/StoreIds.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"

namespace {

// A new outgoing message of the mailbox, filed there at once; null when it could not be.
COutgoing* FileNewOutgoing(CStoreContext& context, DWORD mailboxId,
                           std::unique_ptr<COutgoing> message)
{
    // If the mailbox cannot be opened, the unique_ptr drops the message on return, so its
    // component files are deleted first; otherwise they would stay on disk with no message naming
    // them.
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, mailboxId, FALSE);
    if (mailbox == nullptr) {
        message->DeleteComponentFiles();
        return nullptr;
    }
    auto* filed = static_cast<COutgoing*>(mailbox->AddNewMessage(std::move(message)));
    CMailboxDoc::CloseMailbox(context, mailboxId);
    return filed;
}

// A new outgoing message of the mailbox in a folder, from the mailbox with the given type.
std::unique_ptr<COutgoing> NewOutgoing(CStoreContext& context, DWORD mailboxId, DWORD folder,
                                       DWORD originatorType)
{
    MSG_HEADER header;
    header.dwMessageId = static_cast<DWORD>(context.Host().GetMailboxData().NextMessageId());
    header.dwFolderId = folder;
    header.dwMailboxId = mailboxId;
    header.originator.SetFromMailboxId(context, mailboxId, originatorType);
    return std::make_unique<COutgoing>(context, header, OUTGOING_RECORD{{}, context.Now()});
}

} // namespace

void CIncoming::SetRead(BOOL read)
{
    // Both sides are brought to 0 or 1 before comparing, since a BOOL can hold other values:
    // unread 1 and read 1 give 0 and 1, a change; unread 0 and read 5 give 1 and 1, so nothing is
    // touched.
    if (!m_IncomingRec.bUnread == !!read)
        return;
    m_IncomingRec.bUnread = !read;
    MarkModified(FALSE);
    if (m_idHolderMailbox == kNone)
        return;
    if (CMailboxDoc* holder = CMailboxDoc::GetOpenMailbox(Context(), m_idHolderMailbox))
        holder->UpdateViews(m_Header.dwFolderId);
    // The mailbox passed is the owner from the header, which for a reference copy is not the
    // mailbox holding it.
    if (m_Header.dwFolderId == CFolder::kInbox)
        CMailboxDoc::SyncSystemReferences(Context(), m_Header.dwMailboxId);
}

BOOL CIncoming::QueryCommand(UINT id, BOOL* enabled)
{
    if (id == ID_MESSAGE_FORWARD || id == ID_MESSAGE_REPLY) {
        *enabled = IsHeldByOwner();
        return TRUE;
    }
    return CMessage::QueryCommand(id, enabled);
}

BOOL CIncoming::OnCommand(QObject* owner, UINT id, int* result)
{
    switch (id) {
    case ID_MESSAGE_FORWARD:
        *result = Forward(owner) ? 0 : -1;
        // TRUE says that the command was handled, even when the user declined; that shows only in
        // the result, -1 instead of 0.
        return TRUE;
    case ID_MESSAGE_REPLY:
        *result = Reply(owner) ? 0 : -1;
        return TRUE;
    case ID_MESSAGE_OPEN:
        SetRead(TRUE);
        return CMessage::OnCommand(owner, id, result);
    default:
        return CMessage::OnCommand(owner, id, result);
    }
}

BOOL CIncoming::Forward(QObject* owner)
{
    return Answer(owner, NewOutgoing(Context(), m_Header.dwMailboxId, CFolder::kDrafts, 0), TRUE);
}

BOOL CIncoming::Reply(QObject* owner)
{
    // This is a reference: the address chosen below goes into this message's own header, so a
    // later reply starts from it and the message has to be marked modified.
    CMsgAddress& originator = m_Header.originator;
    if (originator.m_dwType == CMsgAddress::kTypeFax ||
        originator.m_dwType == CMsgAddress::kTypeVoice) {
        const auto chosen = Context().User().ChooseReplyAddress(
            owner, {originator.m_strName, originator.m_strAddress, FALSE});
        // Cancelling returns before the header is changed and before NewOutgoing draws a message
        // id.
        if (!chosen)
            return FALSE;
        originator.m_strName = chosen->strName;
        originator.m_strAddress = chosen->strNumber;
        if (chosen->bChecked)
            originator.m_dwKind = 0x80000000;
        MarkModified(FALSE);
    }
    auto reply =
        NewOutgoing(Context(), m_Header.dwMailboxId, CFolder::kDrafts, GetTransportTypes());
    auto recipient = std::make_unique<CMsgAddress>();
    recipient->Copy(originator);
    reply->AddRecipient(std::move(recipient));
    return Answer(owner, std::move(reply), FALSE);
}

// Files first and composes afterwards: the text part, the copied parts and the editing all act on
// the message already in Drafts, so a declined composition has to delete it again. Forward takes
// the parts along, Reply does not.
BOOL CIncoming::Answer(QObject* owner, std::unique_ptr<COutgoing> answer, BOOL withComponents)
{
    answer->SetSubject(m_strSubject);
    COutgoing* added = FileNewOutgoing(Context(), m_Header.dwMailboxId, std::move(answer));
    if (added == nullptr)
        return FALSE;
    int result = 0;
    added->OnCommand(owner, ID_MESSAGE_NEW_TEXT_PART, &result);
    if (withComponents)
        ReportCopyFailures(Context(), added->CopyComponents(*this, FALSE).failedFiles, false);
    if (!added->Compose(owner)) {
        added->Delete();
        return FALSE;
    }
    return TRUE;
}

// Unlike Answer, this puts the whole message together in memory and files it last, so one that
// ends up without parts never reaches the Outbox.
BOOL CIncoming::AutoForward(const CMsgAddress& forward)
{
    auto message = NewOutgoing(Context(), m_Header.dwMailboxId, CFolder::kOutbox, forward.m_dwType);
    auto recipient = std::make_unique<CMsgAddress>();
    recipient->Copy(forward);
    recipient->SetSendTime(Context().Now());
    message->AddRecipient(std::move(recipient));
    message->SetSubject(m_strSubject);
    ReportCopyFailures(Context(), message->CopyComponents(*this, TRUE).failedFiles, true);
    message->RemoveNonTransportableComponents();
    Context().Host().GetMailboxIndex().SetSendNow(m_Header.dwMailboxId, TRUE);
    // Tested after the removal, when it is known what is left: if the transport can carry neither
    // of two parts, the list is empty and the result is FALSE.
    if (message->GetChildList().empty())
        return FALSE;
    COutgoing* added = FileNewOutgoing(Context(), m_Header.dwMailboxId, std::move(message));
    if (added == nullptr)
        return FALSE;
    // With the call handler idle, the result is that of the preparation; otherwise the message
    // stays in the Outbox and having filed it counts as success.
    if (Context().Services().IsCallHandlerIdle())
        return added->PrepareForTransmission(nullptr);
    return TRUE;
}
