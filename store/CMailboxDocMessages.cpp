// CMailboxDoc: message operations. Filing new messages with the Inbox's new-message actions,
// components, copying and moving between folders with conversion to the kind the target holds,
// deleting messages and folders, the legacy fax queue, recombining delivered group messages,
// the drop rule, lookups and counts, and the forward-loop test.
#include "store/CAudio.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CRequestBack.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "store/StoreFiles.h"

#include <QFile>
#include <algorithm>
#include <set>

namespace {

// Message id that MoveFaxQueueToDrafts looks up to find the queue's contents.
constexpr DWORD kFaxQueueMessage = 1;
// 365 days in seconds, 31,536,000. The LL suffix keeps the arithmetic in 64 bits;
// UpdateNextSendTime adds the result to the current time as its upper bound.
constexpr std::int64_t kOneYear = 365LL * 24 * 60 * 60;

// A new outgoing message in place of a message of another kind, carrying what a conversion keeps.
std::unique_ptr<COutgoing> ConvertToOutgoing(const CMessage& source)
{
    // The header is copied whole, so the result still has the source's message id and folder id,
    // and no components are copied. The caller sets the folder, copies the parts and, where both
    // messages are to exist, assigns a new id.
    auto outgoing = std::make_unique<COutgoing>(source.Context(), source.m_Header,
                                                OUTGOING_RECORD{{}, source.Context().Now()});
    outgoing->SetSubject(source.GetSubject());
    outgoing->m_strReserved1 = source.m_strReserved1;
    outgoing->m_strReserved2 = source.m_strReserved2;
    outgoing->m_timeCreated = source.m_timeCreated;
    outgoing->m_timeDeleted = source.m_timeDeleted;
    outgoing->m_idGroupOrigin = source.m_idGroupOrigin;
    outgoing->m_wViewable = source.m_wViewable;
    // Clearing before copying leaves exactly the source's addresses, whatever the constructor may
    // have put in the lists.
    outgoing->RemoveAllRecipients();
    outgoing->CopyRecipientsFrom(source);
    outgoing->RemoveAllCopyRecipients();
    outgoing->CopyCopyRecipientsFrom(source);
    return outgoing;
}

// Null when the message has no parent or its parent is not a folder; callers treat that as a
// failure.
CFolder* FolderOf(const CMessage& message)
{
    return dynamic_cast<CFolder*>(message.GetParent());
}

// An address without a name counts as a group head. RecombineMessage uses this to tell whether
// anyone who still has to receive the message is left.
bool IsGroupHead(const CMsgAddress& address)
{
    return address.m_strName.empty();
}

} // namespace

// Files the message in the folder named by its header, so dwFolderId must be set first. On 0 the
// folder owns the message and the caller's pointer is empty; on -1 the caller's pointer owns it
// again, which the callers rely on to clean up or put it back.
int CMailboxDoc::AddMessage(std::unique_ptr<CMessage>& message)
{
    CFolder* folder = GetFolder(message->m_Header.dwFolderId);
    if (folder == nullptr)
        return -1;
    CMessage* added = message.get();
    const DWORD folderType = folder->GetRecord().dwFolderType;
    // Inbox messages go to the front of the folder. In the Outbox that holds only when pager is
    // the sole transport; a message mixing pager with another type fails the equality test and
    // goes to the end.
    const bool head =
        folderType == CFolder::kInbox ||
        (folderType == CFolder::kOutbox && added->GetTransportTypes() == CMsgAddress::kTypePager);
    const int inserted =
        head ? folder->AddChildHead(std::move(message)) : folder->AddChild(std::move(message));
    if (inserted < 0) {
        // The pointer was moved into the failed call, so the message is detached from the folder
        // to hand ownership back to the caller.
        message.reset(static_cast<CMessage*>(folder->DetachChild(added).release()));
        return -1;
    }
    // The holder is the mailbox whose tree contains the object. It can differ from the header's
    // dwMailboxId, which names the owner, when a mailbox holds a reference to another's message.
    added->m_idHolderMailbox = GetMailboxId();
    added->Refresh();
    // An upgrade refiles existing messages, so it stops here: no change notice, reference sync,
    // view update, printing or forwarding.
    if (m_context.Host().IsUpgradingMailboxes())
        return 0;
    Changed();
    SyncSystemReferences(m_context, GetMailboxId());
    UpdateViews(folderType);

    // A restored message (coming back from Deleted) is not a new arrival.
    if (folderType == CFolder::kInbox && added->IsHeldByOwner() &&
        added->m_idGroupOrigin == CMessage::kNone && added->m_idPrevFolder == CMessage::kNone) {
        SendPagerNotification(added);
        // Deletion needs at least one enabled action with its delete option set, and success of
        // every enabled action. With print-and-delete on and plain forwarding on, a good print
        // followed by a failed forward gives TRUE, TRUE, FALSE, and the message stays.
        BOOL del = (m_Rec.bAutoPrint && m_Rec.bDeleteAfterPrint) ||
                   (m_Rec.bAutoForward && m_Rec.bDeleteAfterForward);
        if (m_Rec.bAutoPrint) {
            const BOOL printed =
                added->Print(m_Rec.strPrinter.empty() ? nullptr : m_Rec.strPrinter.c_str());
            del = del && printed;
        }
        if (m_Rec.bAutoForward) {
            const BOOL forwarded = added->AutoForward(m_Rec.addrForward);
            del = del && forwarded;
            m_context.Services().PostOutgoingCheck();
        }
        // Deleting comes last because printing and forwarding both work on the message.
        if (del)
            added->Delete();
    }
    if (folderType == CFolder::kOutbox)
        m_context.Services().PostOutgoingCheck();
    return 0;
}

CMessage* CMailboxDoc::AddNewMessage(std::unique_ptr<CMessage> message)
{
    // Taken before the call, because AddMessage empties the unique_ptr when it succeeds.
    CMessage* added = message.get();
    if (AddMessage(message) == 0)
        return added;
    // The message came back unfiled and is destroyed on return; its files are deleted first, or
    // they would be left behind with no message referring to them.
    message->DeleteComponentFiles();
    return nullptr;
}

// Builds the message without filing it; the caller passes it to AddMessage or AddNewMessage. A
// message id is drawn on each call, even if the message is later dropped.
std::unique_ptr<COutgoing> CMailboxDoc::NewOutgoing(DWORD folder, DWORD originatorType,
                                                    const std::string& text, CTime time) const
{
    MSG_HEADER header;
    header.dwMessageId = static_cast<DWORD>(m_context.Host().GetMailboxData().NextMessageId());
    header.dwFolderId = folder;
    header.dwMailboxId = GetMailboxId();
    header.originator.SetFromMailbox(*this, originatorType);
    return std::make_unique<COutgoing>(m_context, header, OUTGOING_RECORD{text, time});
}

// Copies a file under a unique name supplied by the given mailbox and returns the new path. An
// empty result covers every failure: a missing source, a mailbox that does not open, no available
// name, or a failed copy.
std::string CMailboxDoc::CopyComponentFile(CStoreContext& context, DWORD mailboxId,
                                           const std::string& source, const std::string& extension)
{
    if (!storefiles::FileExists(source))
        return {};
    std::string path;
    if (CMailboxDoc* doc = OpenMailbox(context, mailboxId, FALSE)) {
        if (auto name = doc->GetUniqueFilename(extension)) {
            // The path is set only after a complete copy; on failure, whatever was left under the
            // new name is removed.
            if (storefiles::CopyFileWithTimes(source, *name))
                path = *name;
            else
                QFile::remove(QString::fromStdString(*name));
        }
        CloseMailbox(context, mailboxId);
    }
    return path;
}

// The component's own message id decides where it goes. It is taken by value, so when no such
// message is found it is destroyed and the caller cannot retry with it.
int CMailboxDoc::AddComponent(std::unique_ptr<CMsgComponent> component, BOOL atHead)
{
    CMessage* message = FindMessage(component->GetIds().dwMessageId);
    if (message == nullptr)
        return -1;
    if (atHead)
        message->AddChildHead(std::move(component));
    else
        message->AddChild(std::move(component));
    Changed();
    message->RefreshViewer();
    UpdateViews(message->m_Header.dwFolderId);
    SyncSystemReferences(m_context, GetMailboxId());
    return 0;
}

// Copies one of this mailbox's own messages; references to another mailbox's messages are refused.
// The work is done on a detached copy, which joins the tree only through AddMessage at the end.
int CMailboxDoc::CopyMessage(DWORD messageId, DWORD targetFolder)
{
    const ChangeBatch batch(*this);
    CMessage* source = FindMessage(messageId);
    if (source == nullptr || source->m_Header.dwMailboxId != GetMailboxId() ||
        GetFolder(targetFolder) == nullptr)
        return -1;
    const DWORD sourceFolder = source->m_Header.dwFolderId;
    std::unique_ptr<CMessage> copy(static_cast<CMessage*>(source->Clone().release()));
    const DWORD kind = copy->GetType();
    // Inbox takes incoming messages, Outbox and Drafts take outgoing ones, and other folders take
    // any kind. Only Drafts converts a mismatch: an incoming message copied to Drafts becomes
    // outgoing, while an outgoing one copied to Inbox returns -1.
    const bool keep = (targetFolder == CFolder::kInbox && kind == CIncoming::kType) ||
                      (targetFolder == CFolder::kOutbox && kind == COutgoing::kType) ||
                      (targetFolder == CFolder::kDrafts && kind == COutgoing::kType) ||
                      (targetFolder != CFolder::kInbox && targetFolder != CFolder::kOutbox &&
                       targetFolder != CFolder::kDrafts);
    if (!keep) {
        // The clone is discarded on both paths below, so its files go now.
        copy->DeleteComponentFiles();
        if (targetFolder != CFolder::kDrafts)
            return -1;
        copy = ConvertToOutgoing(*source);
    }
    // A converted copy already has these values from ConvertToOutgoing; setting them again lets
    // clones and converted copies share one path.
    copy->SetSubject(source->GetSubject());
    copy->m_strReserved1 = source->m_strReserved1;
    copy->m_strReserved2 = source->m_strReserved2;
    copy->m_timeCreated = source->m_timeCreated;
    copy->m_timeDeleted = source->m_timeDeleted;
    copy->m_idGroupOrigin = source->m_idGroupOrigin;
    copy->m_wViewable = source->m_wViewable;
    copy->RemoveAllRecipients();
    copy->CopyRecipientsFrom(*source);
    copy->RemoveAllCopyRecipients();
    copy->CopyCopyRecipientsFrom(*source);
    copy->m_Header.dwFolderId = targetFolder;
    // The copy needs its own id: FindMessage returns the first match, so two messages sharing an
    // id could not be told apart.
    copy->SetMessageId(static_cast<DWORD>(m_context.Host().GetMailboxData().NextMessageId()));
    // A clone made its own copies of the parts; the fresh ones replace them with their files.
    copy->DeleteComponentFiles();
    // Failed parts are reported but do not stop the copy, since the source still has them.
    // MoveMessage is stricter because there the source would be lost.
    ReportCopyFailures(m_context, copy->CopyComponents(*source, TRUE).failedFiles, false);
    if (AddMessage(copy) != 0) {
        copy->DeleteComponentFiles();
        return -1;
    }
    Changed();
    UpdateViews(sourceFolder);
    UpdateViews(targetFolder);
    return 0;
}

// Detaches the message and files it again under the new folder, keeping its message id. Moving to
// the folder it is already in succeeds without doing anything.
int CMailboxDoc::MoveMessage(DWORD messageId, DWORD targetFolder)
{
    const ChangeBatch batch(*this);
    CMessage* message = FindMessage(messageId);
    if (message == nullptr)
        return -1;
    const DWORD oldFolder = message->m_Header.dwFolderId;
    if (oldFolder == targetFolder)
        return 0;
    if (message->m_Header.dwMailboxId != GetMailboxId() || GetFolder(targetFolder) == nullptr)
        return -1;
    const DWORD kind = message->GetType();
    if (targetFolder == CFolder::kInbox && kind != CIncoming::kType)
        return -1;
    CFolder* folder = FolderOf(*message);
    if (folder == nullptr)
        return -1;
    std::unique_ptr<CMessage> moved(static_cast<CMessage*>(folder->DetachChild(message).release()));
    // Drafts holds outgoing messages, so another kind is replaced by a converted one. The original
    // is given up only after all its parts have been copied.
    if (targetFolder == CFolder::kDrafts && kind != COutgoing::kType) {
        std::unique_ptr<CMessage> converted = ConvertToOutgoing(*moved);
        const CMessage::CopyReport report = converted->CopyComponents(*moved, FALSE);
        if (!report.ok()) {
            // Parts that could not be copied would be lost with the old message: it stays.
            ReportCopyFailures(m_context, report.failedFiles, false);
            converted->DeleteComponentFiles();
            folder->AddChild(std::move(moved));
            return -1;
        }
        // The new message has its own copies of the files.
        moved->DeleteComponentFiles();
        moved = std::move(converted);
    }
    // AddMessage picks the folder from the header, so this must change before the call, and change
    // back if the call fails.
    moved->m_Header.dwFolderId = targetFolder;
    if (AddMessage(moved) != 0) {
        // The target was checked above; should filing fail all the same, the message goes back.
        moved->m_Header.dwFolderId = oldFolder;
        folder->AddChild(std::move(moved));
        return -1;
    }
    // Set directly because Changed() is skipped during an upgrade, and the move must still count
    // as a modification.
    m_bModified = TRUE;
    if (!m_context.Host().IsUpgradingMailboxes()) {
        Changed();
        UpdateViews(oldFolder);
        UpdateViews(targetFolder);
    }
    return 0;
}

// Returns 0 when the message is gone, 1 when an open viewer blocks the deletion, and -1 when it
// could not be removed from its folder. After 0 the caller must not use the pointer again.
int CMailboxDoc::DeleteMessage(CMessage* message)
{
    if (message->m_bViewerOpen)
        return 1;
    // Read now, because the message may no longer exist when the views are updated below.
    const DWORD folderType = message->m_Header.dwFolderId;
    const DWORD systemId = GetDefaultMailboxId(m_context.Settings());
    // The default mailbox can hold references to other mailboxes' Inbox and Outbox messages under
    // the same message id, so the reference is deleted first. The nested DeleteMessage runs on the
    // default mailbox itself, fails this test and so recurses no further.
    if (GetMailboxId() != systemId &&
        (folderType == CFolder::kInbox || folderType == CFolder::kOutbox)) {
        if (CMailboxDoc* system = OpenMailbox(m_context, systemId, FALSE)) {
            if (CMessage* reference = system->FindMessage(message->m_Header.dwMessageId)) {
                // An equal id is not enough: the entry must also name this mailbox as its owner.
                if (reference->m_Header.dwMailboxId == GetMailboxId() &&
                    system->DeleteMessage(reference) == 0) {
                    if (auto saved = system->SaveModified(); !saved)
                        m_context.User().ReportSaveFailure(saved.error());
                }
            }
            CloseMailbox(m_context, systemId);
        }
    }
    // Files belong to the owning mailbox. Removing a mere reference must leave them, or the
    // owner's message would lose its parts.
    if (message->m_Header.dwMailboxId == GetMailboxId())
        message->DeleteComponentFiles();
    CFolder* folder = FolderOf(*message);
    if (folder == nullptr || folder->RemoveChild(message) != 0)
        return -1;
    Changed();
    if (!m_context.Host().IsUpgradingMailboxes())
        UpdateViews(folderType);
    return 0;
}

// Removes messages owned by the given mailbox from this document's top-level folders. Those
// DeleteMessage refuses, such as ones open in a viewer, are left in place, and the result is 0
// either way.
int CMailboxDoc::DeleteMessagesOfMailbox(DWORD mailboxId)
{
    // Autosave is off during the deletions and returns to its earlier setting afterwards.
    const BOOL autosave = GetAutoSave();
    SetAutoSave(FALSE);
    for (const auto& folder : m_Folders) {
        bool again = true;
        while (again) {
            again = false;
            for (CFolder::Position pos = folder->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
                CMessage* message = folder->GetNextMessage(pos);
                if (message->m_Header.dwMailboxId == mailboxId && DeleteMessage(message) == 0) {
                    // A deletion can invalidate the walk's position, so the folder is walked again
                    // from the start. Only a successful deletion asks for another pass, so refused
                    // messages cannot keep the loop going.
                    again = true;
                    break;
                }
            }
        }
    }
    SetAutoSave(autosave);
    m_bModified = TRUE;
    return 0;
}

int CMailboxDoc::DeleteFolder(CFolder* folder)
{
    const ChangeBatch batch(*this);
    // Messages first, then subfolders depth first; files go with their messages.
    for (auto& child : folder->DetachAllChildren()) {
        if (auto* message = dynamic_cast<CMessage*>(child.get())) {
            message->DeleteComponentFiles();
        } else if (auto* subfolder = dynamic_cast<CFolder*>(child.get())) {
            // The subfolder is attached again so that the recursive call can find its parent and
            // remove it from there. The raw pointer stays valid because only ownership moves.
            folder->AddChild(std::move(child));
            DeleteFolder(subfolder);
        }
    }
    // Top-level folders are owned by m_Folders and nested ones by their parent, so removal takes
    // one of two routes. The folder must not be used after this.
    auto it = std::find_if(m_Folders.begin(), m_Folders.end(),
                           [&](const auto& entry) { return entry.get() == folder; });
    if (it != m_Folders.end())
        m_Folders.erase(it);
    else if (CTreeObject* parent = folder->GetParent())
        parent->RemoveChild(folder);
    m_bModified = TRUE;
    if (!m_context.Host().IsUpgradingMailboxes())
        Changed();
    return 0;
}

// Returns 1 once the old queue folder has been deleted and 0 if there was none or its contents
// could not be moved. A queue with no message or no parts is deleted without a notice.
int CMailboxDoc::MoveFaxQueueToDrafts()
{
    const ChangeBatch batch(*this);
    CFolder* queue = GetFolder(CFolder::kOldFaxQueue);
    if (queue == nullptr)
        return 0;
    CMessage* old = FindMessage(kFaxQueueMessage);
    if (old != nullptr && !old->GetChildList().empty()) {
        CMessage* added = AddNewMessage(NewOutgoing(CFolder::kDrafts, 0, {}, m_context.Now()));
        if (added == nullptr)
            return 0;
        const CMessage::CopyReport report = added->CopyComponents(*old, TRUE);
        if (!report.ok()) {
            // The queue keeps what could not be copied.
            ReportCopyFailures(m_context, report.failedFiles, false);
            // The partly filled draft is withdrawn, so a later attempt starts again from the
            // intact queue.
            added->DeletePermanently();
            return 0;
        }
        m_context.User().MessageBox(nullptr, "Fax Queue moved to Drafts folder.",
                                    CStoreUser::Buttons::Ok, CStoreUser::Icon::Information);
    }
    DeleteFolder(queue);
    return 1;
}

// Settles an outgoing message after delivery. It returns -1 unless at least one recipient or copy
// recipient is marked sent. An ungrouped message is finished as a whole; a grouped one hands over
// its delivered addresses and may stay behind for the rest.
int CMailboxDoc::RecombineMessage(DWORD messageId)
{
    const ChangeBatch batch(*this);
    auto* message = dynamic_cast<COutgoing*>(FindMessage(messageId));
    if (message == nullptr)
        return -1;
    auto anySent = [](const CAddressList& list) {
        return std::any_of(list.begin(), list.end(),
                           [](const auto& a) { return a->m_wStatus == COutgoing::kStatusSent; });
    };
    if (!anySent(message->GetRecipients()) && !anySent(message->GetCopyRecipients()))
        return -1;
    const BOOL keepSent = m_Rec.bStoreSentMail;
    // Without a group there is nothing to split: the message moves to Sent Mail, or is deleted if
    // sent mail is not kept.
    if (message->m_idGroup == CMessage::kNone) {
        message->SetStatus(COutgoing::kStatusSent, COutgoing::kScopeWhenUniform);
        if (keepSent)
            return MoveMessage(messageId, CFolder::kSentMail);
        message->DeletePermanently();
        return 0;
    }

    // The group id doubles as the message id of the Sent Mail copy. The first pass creates the
    // copy under that id and later passes find it here.
    auto* sent = dynamic_cast<COutgoing*>(FindMessage(message->m_idGroup));
    if (keepSent && sent == nullptr) {
        std::unique_ptr<CMessage> copy(static_cast<CMessage*>(message->Clone().release()));
        copy->m_Header.dwFolderId = CFolder::kSentMail;
        copy->SetMessageId(message->m_idGroup);
        // Marks the copy as belonging to a message still in progress; the mark is cleared below
        // once the last recipient is done.
        copy->m_idGroupOrigin = messageId;
        // The copy starts with no addresses, so it lists only those moved over as delivered.
        copy->RemoveAllRecipients();
        copy->RemoveAllCopyRecipients();
        copy->DeleteComponentFiles();
        ReportCopyFailures(m_context, copy->CopyComponents(*message, TRUE).failedFiles, true);
        auto* outgoing = static_cast<COutgoing*>(copy.get());
        outgoing->SetStatus(COutgoing::kStatusGroupCopy, COutgoing::kScopeMessage);
        // The raw pointer stays valid after a successful filing, because only Inbox arrivals run
        // the actions that can delete a message.
        if (AddMessage(copy) == 0)
            sent = outgoing;
        else
            copy->DeleteComponentFiles();
    }
    // Delivered addresses move to the Sent Mail copy (or go); the rest stay to be sent.
    auto moveDelivered = [&](bool copies) {
        const CAddressList& list = copies ? message->GetCopyRecipients() : message->GetRecipients();
        // The index advances only past addresses that stay, since detaching one shifts the next
        // into its place. For sent, failed, sent: index 0 is detached, the failed one is then
        // skipped, and index 1 is detached, leaving the failed one.
        for (std::size_t i = 0; i < list.size();) {
            CMsgAddress* address = list[i].get();
            if (address->m_wStatus != COutgoing::kStatusSent) {
                ++i;
                continue;
            }
            auto detached =
                copies ? message->DetachCopyRecipient(address) : message->DetachRecipient(address);
            // When no copy is kept, the detached address is simply destroyed here.
            if (keepSent && sent != nullptr) {
                if (copies)
                    sent->AddCopyRecipient(std::move(detached));
                else
                    sent->AddRecipient(std::move(detached));
            }
        }
    };
    moveDelivered(false);
    moveDelivered(true);
    auto onlyHeads = [](const CAddressList& list) {
        return std::all_of(list.begin(), list.end(), [](const auto& a) { return IsGroupHead(*a); });
    };
    // An empty list also passes as heads only. Any named address left means delivery is
    // incomplete, so the message stays and is marked failed.
    if (!onlyHeads(message->GetRecipients()) || !onlyHeads(message->GetCopyRecipients())) {
        message->SetStatus(COutgoing::kStatusFailed, COutgoing::kScopeWhenUniform);
    } else {
        // Only group heads remain, so they follow the delivered addresses, the copy becomes an
        // ordinary sent message, and the original is deleted.
        if (keepSent && sent != nullptr) {
            while (!message->GetRecipients().empty())
                sent->AddRecipient(
                    message->DetachRecipient(message->GetRecipients().front().get()));
            while (!message->GetCopyRecipients().empty())
                sent->AddCopyRecipient(
                    message->DetachCopyRecipient(message->GetCopyRecipients().front().get()));
            sent->m_idGroupOrigin = CMessage::kNone;
            sent->SetStatus(COutgoing::kStatusSent, COutgoing::kScopeWhenUniform);
        }
        message->DeletePermanently();
    }
    if (sent != nullptr)
        sent->Refresh();
    UpdateViews(CFolder::kOutbox);
    UpdateViews(CFolder::kSentMail);
    return 0;
}

// Only answers whether a drop is allowed and moves nothing. Its rules differ from MoveMessage's:
// that method accepts an incoming message for the Inbox, while a drop there is refused.
BOOL CMailboxDoc::CanDropMessage(const CMessage* message, const CFolder* target) const
{
    const DWORD type = target->GetRecord().dwFolderType;
    const DWORD kind = message->GetType();
    // A folder type and a message's folder id share one set of values, so they can be compared
    // directly.
    if (type == message->m_Header.dwFolderId)
        return FALSE;
    switch (type) {
    case CFolder::kInbox:
    case CFolder::kOutbox:
    case CFolder::kSentMail:
    case CFolder::kOldFaxQueue:
    case CFolder::kType10:
        return FALSE;
    default:
        break;
    }
    if (kind == CIncoming::kType && type == 8)
        return FALSE;
    if ((kind == COutgoing::kType || kind == CRequestBack::kType) &&
        (type == 8 || type == CFolder::kConversation))
        return FALSE;
    // Audio at any depth below the message rules this folder out, not just audio among its direct
    // parts.
    if (type == CFolder::kFaxOnDemand && message->HasDescendantOfType(CAudio::kType))
        return FALSE;
    return TRUE;
}

// Searches the direct children of the top-level folders and returns the first match; messages
// inside subfolders are not found. The cast skips children that are not messages.
CMessage* CMailboxDoc::FindMessage(DWORD messageId) const
{
    for (const auto& folder : m_Folders) {
        for (const auto& child : folder->GetChildList()) {
            auto* message = dynamic_cast<CMessage*>(child.get());
            if (message != nullptr && message->m_Header.dwMessageId == messageId)
                return message;
        }
    }
    return nullptr;
}

// Returns the highest message id and component id as a pair, with 0 for a kind that has none.
// Messages 3 and 7 with a single component 12 give {7, 12}.
std::pair<DWORD, DWORD> CMailboxDoc::GetLargestIds() const
{
    DWORD messageId = 0;
    DWORD componentId = 0;
    for (const auto& folder : m_Folders) {
        for (const auto& child : folder->GetChildList()) {
            if (auto* message = dynamic_cast<CMessage*>(child.get()))
                messageId = std::max(messageId, message->m_Header.dwMessageId);
            for (const auto& part : child->GetChildList()) {
                if (auto* component = dynamic_cast<CMsgComponent*>(part.get()))
                    componentId = std::max(componentId, component->GetIds().dwComponentId);
            }
        }
    }
    return {messageId, componentId};
}

// Looks at the direct parts of the entries in top-level folders; components nested deeper are not
// found.
CMsgComponent* CMailboxDoc::FindComponent(DWORD componentId) const
{
    for (const auto& folder : m_Folders) {
        for (const auto& message : folder->GetChildList()) {
            for (const auto& child : message->GetChildList()) {
                auto* component = dynamic_cast<CMsgComponent*>(child.get());
                if (component != nullptr && component->GetIds().dwComponentId == componentId)
                    return component;
            }
        }
    }
    return nullptr;
}

// Counts Inbox messages this mailbox owns, leaving out references to other mailboxes' messages.
// Without an Inbox the count is 0.
int CMailboxDoc::CountMessages() const
{
    int count = 0;
    if (const CFolder* inbox = GetFolder(CFolder::kInbox)) {
        for (CFolder::Position pos = inbox->GetFirstMessagePosition(); pos != CFolder::kEnd;)
            count += inbox->GetNextMessage(pos)->m_Header.dwMailboxId == GetMailboxId() ? 1 : 0;
    }
    return count;
}

int CMailboxDoc::CountUnreadMessages() const
{
    int count = 0;
    if (const CFolder* inbox = GetFolder(CFolder::kInbox)) {
        for (CFolder::Position pos = inbox->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            const auto* incoming = dynamic_cast<const CIncoming*>(inbox->GetNextMessage(pos));
            // Ownership is tested as in CountMessages, so the unread count cannot exceed the
            // total.
            if (incoming != nullptr && incoming->m_Header.dwMailboxId == GetMailboxId() &&
                incoming->m_IncomingRec.bUnread)
                ++count;
        }
    }
    return count;
}

// Follows the chain of auto-forward addresses from the given one and returns TRUE only if it leads
// back to this mailbox. From mailbox 1, the chain 2, 3, 1 is a loop; the chain 2, 3, 2 gives
// FALSE, because 1 is not part of that circle. An address that is not a mailbox ends the chain.
BOOL CMailboxDoc::IsForwardLoop(const CMsgAddress* forward) const
{
    // The mailboxes passed so far: a chain that comes back to one of them ends there.
    std::set<DWORD> visited{GetMailboxId()};
    CMsgAddress current;
    current.Copy(*forward);
    while (current.m_dwType == CMsgAddress::kTypeMailbox) {
        const DWORD next = static_cast<DWORD>(current.GetMailboxId(m_context));
        if (next == GetMailboxId())
            return TRUE;
        if (!visited.insert(next).second)
            return FALSE;
        CMailboxDoc* doc = OpenMailbox(m_context, next, FALSE);
        if (doc == nullptr)
            return FALSE;
        // Both values are copied out before CloseMailbox, after which doc must not be used.
        const BOOL forwards = doc->m_Rec.bAutoForward;
        if (forwards)
            current.Copy(doc->m_Rec.addrForward);
        CloseMailbox(m_context, next);
        if (!forwards)
            return FALSE;
    }
    return FALSE;
}

// Prepares the waiting Outbox messages of each mailbox flagged to send now. The result is TRUE
// unless a preparation fails; a mailbox that cannot be opened is skipped without affecting it.
BOOL CMailboxDoc::SendAllQueuedMail(CStoreContext& context)
{
    BOOL result = TRUE;
    CMailboxIndex& index = context.Host().GetMailboxIndex();
    std::vector<DWORD> due;
    for (const auto& entry : index.GetEntries()) {
        if (entry->m_bSendNow)
            due.push_back(entry->m_dwMailboxId);
    }
    // The ids first: preparing a message may change the index under the walk.
    for (DWORD id : due) {
        index.SetSendNow(id, FALSE);
        CMailboxDoc* mailbox = OpenMailbox(context, id, FALSE);
        if (mailbox == nullptr)
            continue;
        bool prepared = false;
        if (const CFolder* outbox = mailbox->GetFolder(CFolder::kOutbox)) {
            // Gathered first, so that the Outbox is not being walked while messages are prepared.
            std::vector<COutgoing*> waiting;
            for (CFolder::Position pos = outbox->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
                if (auto* outgoing = dynamic_cast<COutgoing*>(outbox->GetNextMessage(pos));
                    outgoing != nullptr && !outgoing->IsPrepared())
                    waiting.push_back(outgoing);
            }
            for (COutgoing* outgoing : waiting) {
                // The call stands on the left of && so that it still runs after an earlier
                // failure; the other way round, one failure would leave the remaining messages
                // unprepared.
                result = outgoing->PrepareForTransmission(nullptr) && result;
                prepared = true;
            }
        }
        if (prepared) {
            mailbox->UpdateNextSendTime();
            mailbox->UpdateViews(CFolder::kOutbox);
        }
        CloseMailbox(context, id);
    }
    return result;
}

void CMailboxDoc::UpdateNextSendTime()
{
    // Starting a year ahead gives the search its ceiling. With now at 1000 and addresses due at
    // 5000 and 3000, the result is 3000; an address due a year or more ahead does not count as
    // found.
    CTime earliest = m_context.Now() + kOneYear;
    bool found = false;
    if (const CFolder* outbox = GetFolder(CFolder::kOutbox)) {
        for (CFolder::Position pos = outbox->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            auto* message = dynamic_cast<COutgoing*>(outbox->GetNextMessage(pos));
            // Only this mailbox's own prepared messages count; references, messages marked for
            // forced deletion and unprepared ones have no say in the time.
            if (message == nullptr || message->m_Header.dwMailboxId != GetMailboxId() ||
                message->m_bForceDelete || !message->IsPrepared())
                continue;
            for (const CAddressList* list :
                 {&message->GetRecipients(), &message->GetCopyRecipients()}) {
                for (const auto& address : *list) {
                    // An address that has failed or used up its retries will not be tried again,
                    // so it must not bring the next send time forward.
                    if (!address->RetriesExhausted(m_Rec.wFaxRetries) && !address->HasFailed() &&
                        address->GetSendTime() < earliest) {
                        earliest = address->GetSendTime();
                        found = true;
                    }
                }
            }
        }
    }
    CMailboxIndex& index = m_context.Host().GetMailboxIndex();
    // Nothing due: a set unsent flag stays, with a time that nothing reaches for a year.
    if (found || index.GetUnsent(GetMailboxId())) {
        index.SetNextSendTime(GetMailboxId(), earliest);
        index.SetUnsent(GetMailboxId(), TRUE);
    }
}

void CMailboxDoc::UpdateViews(DWORD folderType)
{
    m_context.Views().UpdateViews(GetMailboxId(), folderType);
    m_context.Host().UpdateMessageCount();
}
