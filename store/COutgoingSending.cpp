// COutgoing: presentation, commands and the user operations Address, Compose, Schedule and Send,
// resending from Sent Mail, and deletion during a transmission.
#include "resources/module/StoreIds.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessageViewer.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/CTextMsg.h"
#include "store/StoreFiles.h"
#include "store/StoreText.h"

namespace {

constexpr DWORD kPagerOnly = CMsgAddress::kTypePager;
constexpr int kImageListTree = 1;
constexpr int kShowNormal = 1;

using Answer = CStoreUser::Answer;
using Buttons = CStoreUser::Buttons;
using Icon = CStoreUser::Icon;

Answer Box(const CStoreContext& context, QObject* owner, UINT id, Buttons buttons, Icon icon)
{
    return StoreMessageBox(context, owner, id, buttons, icon);
}

// Holds a message's idle flag at 0 for a user operation and puts the old value back.
class BusyScope
{
public:
    // The old value is saved before SetIdle changes it, so scopes can nest: when Send calls
    // Address, the inner scope puts back FALSE and only the outer one restores the value from
    // before Send.
    explicit BusyScope(COutgoing& message) : m_message(message), m_bWas(message.m_bIdle)
    {
        message.SetIdle(FALSE);
    }
    ~BusyScope()
    {
        if (m_bRestore)
            m_message.SetIdle(m_bWas);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    // The message is gone: nothing to put back.
    void Forget() { m_bRestore = false; }

private:
    COutgoing& m_message;
    BOOL m_bWas;
    bool m_bRestore = true;
};

// Runs fn with the message's owning mailbox opened, when it opens.
template <typename Fn> void WithMailbox(CStoreContext& context, DWORD mailboxId, Fn&& fn)
{
    // When the mailbox does not open, fn is not run and the caller is not told. A caller that
    // needs to know sets a variable of its own inside fn.
    if (CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, mailboxId, FALSE)) {
        fn(*mailbox);
        CMailboxDoc::CloseMailbox(context, mailboxId);
    }
}

} // namespace

// Works out the image from readiness, folder, idle flag and status, so it has to run after a
// change to any of them.
void COutgoing::Refresh()
{
    CMessage::Refresh();
    m_iImageList = kImageListTree;
    // A message shown in a mailbox that is not its owner's gets one fixed image whatever its
    // state; Describe uses the same test to show the owner's label.
    if (!IsHeldByOwner() && m_idHolderMailbox != kNone) {
        m_iImage = 14;
        return;
    }
    // For a ready fax in the Outbox the image is 6 while it is idle and has not failed, otherwise
    // 7. Not being ready, or lying in Drafts now or before, gives 5 and outranks both.
    const bool prepared = IsPrepared();
    if (GetTransportTypes() == kPagerOnly)
        m_iImage = m_bIdle && prepared && m_wStatus != kStatusFailed ? 8 : 9;
    else if (!prepared || m_Header.dwFolderId == CFolder::kDrafts ||
             m_idPrevFolder == CFolder::kDrafts)
        m_iImage = 5;
    else
        m_iImage = m_bIdle && m_wStatus != kStatusFailed ? 6 : 7;
    if (m_Header.dwMessageId == 1)
        m_bShown = FALSE; // the converted old fax queue
}

std::string COutgoing::Describe() const
{
    if (!IsHeldByOwner() && m_idHolderMailbox != kNone)
        return FormatOwnerMailboxLabel(Context(), m_Header.dwMailboxId);
    std::string text = CMessage::Describe();
    // A message with nothing to describe it is listed by the time it was submitted.
    return text.empty() ? FormatMessageTime(m_timeSubmitted) : text;
}

BOOL COutgoing::QueryCommand(UINT id, BOOL* enabled)
{
    // The pager tests differ on purpose of the command: a single pager address among others
    // already disables Address, while Open is disabled only when pagers are the sole transport.
    const DWORD types = GetTransportTypes();
    const bool own = IsHeldByOwner();
    switch (id) {
    case ID_MESSAGE_ADDRESS:
    case ID_MESSAGE_ADDRESS_COPIES:
    case ID_MESSAGE_ADDRESS_TOO:
        *enabled = IsFree() && m_Header.dwMessageId != 1 && m_Header.dwMessageId != 2 &&
                   (types & kPagerOnly) == 0 && own;
        return TRUE;
    // A message needs at least one part to be sent, except that a pager address makes it sendable
    // without any.
    case ID_MESSAGE_SEND:
        *enabled =
            IsFree() && (CountWithFlags(0x80000000, FALSE) > 0 || (types & kPagerOnly)) && own;
        return TRUE;
    case ID_MESSAGE_SCHEDULE:
        *enabled = IsFree() && m_Header.dwMessageId != 1 && !GetRecipients().empty() && own;
        return TRUE;
    case ID_MESSAGE_DELETE:
    case ID_MESSAGE_UNDELETE:
        // Deletion is barred during preparation but not during sending, because ConfirmDelete can
        // offer to stop a transmission.
        if (m_bPreparing) {
            *enabled = FALSE;
            return TRUE;
        }
        return CMessage::QueryCommand(id, enabled);
    case ID_MESSAGE_OPEN:
        if (types == kPagerOnly) {
            *enabled = FALSE;
            return TRUE;
        }
        return CMessage::QueryCommand(id, enabled);
    default:
        return CMessage::QueryCommand(id, enabled);
    }
}

BOOL COutgoing::OnCommand(QObject* owner, UINT id, int* result)
{
    BOOL done = FALSE;
    switch (id) {
    case ID_MESSAGE_ADDRESS:
    case ID_MESSAGE_ADDRESS_TOO:
        done = Address(owner, 1);
        break;
    case ID_MESSAGE_ADDRESS_COPIES:
        done = Address(owner, 2);
        break;
    case ID_MESSAGE_SCHEDULE:
        done = Schedule(owner);
        break;
    case ID_MESSAGE_SEND:
        done = Send(owner);
        // The viewer is asked to close only after a successful send; after a refusal or a
        // cancelled question it stays open for the user to go on.
        if (done && GetViewer() != nullptr)
            GetViewer()->PostClose();
        break;
    default:
        return CMessage::OnCommand(owner, id, result);
    }
    *result = done ? 0 : -1;
    // TRUE says the command was dealt with here, even when the operation failed or was cancelled;
    // that outcome is the -1 in the result.
    return TRUE;
}

void COutgoing::SetIdle(BOOL idle)
{
    m_bIdle = idle;
    // The image is brought up to date first, so the views updated below show the new state.
    Refresh();
    if (m_idHolderMailbox == kNone)
        return;
    const DWORD folder = m_Header.dwFolderId;
    WithMailbox(Context(), m_idHolderMailbox,
                [&](CMailboxDoc& mailbox) { mailbox.UpdateViews(folder); });
}

BOOL COutgoing::Address(QObject* owner, int firstList)
{
    // Sent messages are not changed by Address, Schedule or Send; each works on a copy placed in
    // the Outbox.
    if (m_Header.dwFolderId == CFolder::kSentMail)
        return ResendCopy(owner, 1);
    if (IsSending()) {
        Context().User().PlayErrorSound();
        Box(Context(), owner, IDS_SENDING_NO_ADDRESS, Buttons::Ok, Icon::Information);
        return FALSE;
    }
    BOOL accepted = FALSE;
    {
        // The inner block ends the busy state before the send time is updated and the outgoing
        // check is posted.
        BusyScope busy(*this);
        CStoreUser::Recipients choice;
        choice.dwMailboxId = m_Header.dwMailboxId;
        choice.nFirstList = firstList;
        choice.strNote = m_OutgoingRec.strText;
        choice.strCoverPageFile = FindCoverPage(Context().Settings(), m_strCoverPageFile);
        choice.bUseCoverPage = NeedsCoverPage() && storefiles::FileExists(choice.strCoverPageFile);
        // The dialog works on copies of both lists, so cancelling leaves the message as it was.
        CopyAddressList(GetRecipients(), choice.recipients, TRUE);
        CopyAddressList(GetCopyRecipients(), choice.copies, TRUE);
        accepted = Context().User().EditRecipients(owner, choice);
        if (accepted) {
            // The user may have chosen another mailbox; the calls below read the header again and
            // so work with the new one.
            m_Header.dwMailboxId = choice.dwMailboxId;
            m_OutgoingRec.strText = choice.strNote;
            m_bUseCoverPage = choice.bUseCoverPage;
            m_strCoverPageFile = choice.strCoverPageFile;
            RemoveAllRecipients();
            AddRecipients(choice.recipients);
            RemoveAllCopyRecipients();
            AddCopyRecipients(choice.copies);
            UpdateGroupId();
            // The reset has to follow the new lists: kScopeAll reaches just the addresses the
            // message holds at this moment.
            SetRetries(0, kScopeAll);
            SetStatus(kStatusQueued, kScopeAll);
            // An Outbox message is already waiting to go, so its parts are rendered for the new
            // transports at once. In other folders that is left to Send.
            if (m_Header.dwFolderId == CFolder::kOutbox)
                PrepareForTransmission(owner);
            CMailboxDoc::SyncSystemReferences(Context(), m_Header.dwMailboxId);
            RefreshViewer();
        }
    }
    WithMailbox(Context(), m_Header.dwMailboxId,
                [](CMailboxDoc& mailbox) { mailbox.UpdateNextSendTime(); });
    if (IsPrepared())
        Context().Services().PostOutgoingCheck();
    // Accepting the dialog with an empty recipient list keeps the changes but counts as not done,
    // which makes Send stop. Copy recipients alone do not suffice.
    return accepted && !GetRecipients().empty();
}

BOOL COutgoing::Compose(QObject*)
{
    // The sender is taken afresh from the owning mailbox each time the message is opened for
    // composing.
    m_Header.originator.SetFromMailboxId(Context(), m_Header.dwMailboxId, CMsgAddress::kTypeFax);
    CMsgComponent* text = nullptr;
    for (const auto& child : GetChildList()) {
        // The first text part is handed to the viewer; without one the viewer opens with a null
        // part.
        if (child->GetType() == CTextMsg::kType) {
            text = dynamic_cast<CMsgComponent*>(child.get());
            break;
        }
    }
    OpenViewer(nullptr, kShowNormal, text);
    return TRUE;
}

BOOL COutgoing::Schedule(QObject* owner)
{
    if (m_Header.dwFolderId == CFolder::kSentMail)
        return ResendCopy(owner, 2);
    if (IsSending()) {
        Box(Context(), owner, IDS_SENDING_NO_CHANGE, Buttons::Ok, Icon::Information);
        return FALSE;
    }
    std::optional<CTime> chosen;
    {
        BusyScope busy(*this);
        // The number of addresses in both lists: one recipient and two copies give 3.
        const int mode = static_cast<int>(GetRecipients().size() + GetCopyRecipients().size());
        chosen = Context().User().ChooseSendTime(owner, Context().Now(), mode);
    }
    if (!chosen)
        return FALSE;
    // Reached only once a time was chosen. Earlier attempts are forgotten, so they do not count
    // against the retry limit at the new time.
    SetRetries(0, kScopeAll);
    SetSendTime(*chosen, kScopeAll);
    SetStatus(kStatusQueued, kScopeAll);
    CMailboxDoc::SyncSystemReferences(Context(), m_Header.dwMailboxId);
    if (IsPrepared())
        Context().Services().PostOutgoingCheck();
    return TRUE;
}

BOOL COutgoing::Send(QObject* owner)
{
    if (m_Header.dwFolderId == CFolder::kSentMail)
        return ResendCopy(owner, 3);
    if (IsSending()) {
        Box(Context(), owner, IDS_SENDING_NO_CHANGE, Buttons::Ok, Icon::Information);
        return FALSE;
    }
    // Covers the whole operation; each return below, refusals included, puts the idle flag back.
    BusyScope busy(*this);
    const DWORD types = GetTransportTypes();
    const DWORD owning = m_Header.dwMailboxId;

    if ((types & CMsgAddress::kTypeMailboxEmail) != 0) {
        bool stop = false;
        WithMailbox(Context(), owning, [&](CMailboxDoc& mailbox) {
            // Once the user has answered Yes, the mailbox remembers it and the question does not
            // come again.
            if (mailbox.GetEmailConfirmed())
                return;
            switch (Box(Context(), owner, IDS_EMAIL_NOT_SET_UP, Buttons::YesNoCancel,
                        Icon::Exclamation)) {
            case Answer::Yes:
                mailbox.SetEmailConfirmed(TRUE);
                mailbox.Changed();
                break;
            case Answer::No:
                // No gives up only the e-mail: a message that also has a fax address goes on, one
                // with e-mail as its sole transport stops. Cancel stops in either case.
                stop = types == CMsgAddress::kTypeMailboxEmail;
                break;
            default:
                stop = true;
                break;
            }
        });
        // The flag is needed because a return inside the lambda leaves only the lambda, not Send.
        if (stop)
            return FALSE;
    }

    // An Outbox message has been through the checks and the preparation below, so it is just
    // queued again where it is, with its attempts at 0 and its time set to now.
    if (m_Header.dwFolderId == CFolder::kOutbox) {
        // "Again" only of a message that was tried: one still waiting for its first attempt
        // goes now, without a question about its past.
        bool tried = false;
        for (const CAddressList* list : {&GetRecipients(), &GetCopyRecipients()})
            for (const auto& address : *list)
                tried = tried || address->m_wRetries > 0;
        const UINT question = GetRecipients().size() + GetCopyRecipients().size() > 1
                                  ? IDS_RESEND_ALL
                                  : IDS_RESEND_ONE;
        if (tried &&
            Box(Context(), owner, question, Buttons::YesNo, Icon::Exclamation) != Answer::Yes)
            return FALSE;
        SetRetries(0, kScopeAll);
        SetSendTime(Context().Now(), kScopeAll);
        SetStatus(kStatusQueued, kScopeAll);
        CMailboxDoc::SyncSystemReferences(Context(), owning);
        Context().Services().PostOutgoingCheck();
        return TRUE;
    }

    int removed = 0;
    // Empty parts are dealt with before the count below, so a message that held nothing else is
    // refused there.
    if (!ConfirmRemoveEmptyComponents(owner, &removed))
        return FALSE;
    if (CountDescendants(FALSE) == 0) {
        Box(Context(), owner, IDS_NO_COMPONENTS, Buttons::Ok, Icon::Exclamation);
        return FALSE;
    }
    if (GetRecipients().empty() && !Address(owner, 1))
        return FALSE;
    // TRUE from one of these means stop, and the checks after it are then not run, so the user
    // sees no further questions.
    if (WarnUntransportable(owner) || AskUntransportable(owner) || WarnMixedContent(owner))
        return FALSE;

    bool impossible = false;
    bool partial = false;
    // Each address is tested by its own type, not by the types of all together, and gets its own
    // box. The verdict waits until the loop ends, so the user hears of every problem address
    // first.
    for (const CAddressList* list : {&GetRecipients(), &GetCopyRecipients()}) {
        for (const auto& address : *list) {
            if (address->m_strName.empty() && !address->m_strGroup.empty())
                continue; // a group heading
            const DWORD type = address->m_dwType;
            if (CountTransportableComponents(type) == 0) {
                Context().User().MessageBox(
                    owner,
                    FormatStoreString(Context(), IDS_NOTHING_CAN_GO, {address->m_strName}, 512),
                    Buttons::Ok, Icon::Information);
                impossible = true;
            } else if (CountNonTransportableComponents(type) != 0) {
                Context().User().MessageBox(owner,
                                            FormatStoreString(Context(), IDS_SOMETHING_CANNOT_GO,
                                                              {address->m_strName}, 512),
                                            Buttons::Ok, Icon::Information);
                partial = true;
            }
        }
    }
    // One address that can receive nothing holds back the whole message, including the addresses
    // that had no problem.
    if (impossible) {
        Box(Context(), owner, IDS_SEND_IMPOSSIBLE, Buttons::Ok, Icon::Exclamation);
        return FALSE;
    }
    if (partial &&
        Box(Context(), owner, IDS_SEND_PARTIAL, Buttons::YesNo, Icon::Exclamation) != Answer::Yes)
        return FALSE;

    // Must come before the preparation, because the cover page made there prints this time.
    m_timeSubmitted = Context().Now();
    if (!PrepareForTransmission(owner))
        return FALSE;
    SetRetries(0, kScopeAll);
    // From Drafts every address keeps the send time the recipients dialog gave it.
    if (m_Header.dwFolderId != CFolder::kDrafts)
        SetSendTime(Context().Now(), kScopeAll);
    SetStatus(kStatusQueued, kScopeAll);
    // The setters above ran while the message was still in its old folder, where DeliveryChanged
    // does not touch the next send time, so that is updated here after the move.
    WithMailbox(Context(), owning, [&](CMailboxDoc& mailbox) {
        mailbox.MoveMessage(m_Header.dwMessageId, CFolder::kOutbox);
        mailbox.UpdateNextSendTime();
    });
    CMailboxDoc::SyncSystemReferences(Context(), owning);
    Context().Services().PostOutgoingCheck();
    return TRUE;
}

BOOL COutgoing::ResendCopy(QObject* owner, WORD action)
{
    CStoreContext& context = Context();
    const DWORD owning = m_Header.dwMailboxId;
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE);
    if (mailbox == nullptr)
        return FALSE;
    // Clone answers a tree object; the pointer is released and taken over as a message because
    // AddMessage works with that type.
    std::unique_ptr<CMessage> clone(static_cast<CMessage*>(Clone().release()));
    auto* copy = static_cast<COutgoing*>(clone.get());
    // The clone's own copies of the parts give way to fresh ones: their files go with them.
    copy->DeleteComponentFiles();
    // Files that could not be copied are reported, but the operation goes on with the parts that
    // were.
    ReportCopyFailures(context, copy->CopyComponents(*this, TRUE).failedFiles, false);
    copy->SetMessageId(static_cast<DWORD>(context.Host().GetMailboxData().NextMessageId()));
    // Address, Schedule and Send turn to ResendCopy for Sent Mail, so the copy has to leave that
    // folder before they are called or they would end up here again.
    copy->m_Header.dwFolderId = CFolder::kOutbox;
    copy->m_idGroup = kNone;
    copy->UpdateGroupId();
    // The copy starts as busy, so the scopes inside the operation restore FALSE and it stays busy
    // until SetIdle(TRUE) below.
    copy->m_bIdle = FALSE;
    BOOL done = FALSE;
    // On success the mailbox holds the copy and the plain pointer is used from here on; on failure
    // the message is still in clone, whose files are deleted below.
    if (mailbox->AddMessage(clone) == 0) {
        switch (action) {
        case 1:
            done = copy->Address(owner, 1);
            break;
        case 2:
            done = copy->Schedule(owner);
            break;
        case 3:
            done = copy->Send(owner);
            break;
        default:
            break;
        }
        // A cancelled or refused operation removes the copy for good, so the Outbox is left as it
        // was before.
        if (done) {
            copy->SetIdle(TRUE);
            CMailboxDoc::SyncSystemReferences(context, owning);
            context.Services().PostOutgoingCheck();
        } else {
            copy->DeletePermanently();
        }
    } else {
        clone->DeleteComponentFiles();
    }
    CMailboxDoc::CloseMailbox(context, owning);
    return done;
}

// Answers whether deletion may go ahead. A message that is being sent first needs the user's
// consent to stop the transmission; Delete then checks whether it has really ended.
BOOL COutgoing::ConfirmDelete(QObject* owner)
{
    BusyScope busy(*this);
    if (!IsSending())
        return CMessage::ConfirmDelete(owner);
    if (m_bPhoneLock) {
        Context().User().PlayErrorSound();
        Box(Context(), owner, IDS_PHONE_LOCKED, Buttons::Ok, Icon::Exclamation);
        return FALSE;
    }
    // A question about this message is already open or was answered Yes, so a second request is
    // turned down.
    if (m_bDeleting)
        return FALSE;
    // Set before the box appears, so a request arriving while it is open meets the test above.
    m_bDeleting = TRUE;
    if (Box(Context(), owner, IDS_STOP_SENDING, Buttons::YesNo, Icon::Exclamation) != Answer::Yes) {
        m_bDeleting = FALSE;
        return FALSE;
    }
    Context().Services().StopTransmission();
    return TRUE;
}

BOOL COutgoing::Delete()
{
    CStoreContext& context = Context();
    // The transmission may not have ended yet. Clearing the flag lets ConfirmDelete ask again on
    // the next try.
    if (IsSending()) {
        m_bDeleting = FALSE;
        return FALSE;
    }
    // These values are copied out and the mailbox is opened beforehand because CMessage::Delete
    // can destroy this object; the code after it relies on locals.
    const DWORD owning = m_Header.dwMailboxId;
    const DWORD id = m_Header.dwMessageId;
    const BOOL wasIdle = m_bIdle;
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE);
    m_bIdle = FALSE;
    const BOOL deleted = CMessage::Delete();
    // A message deleted for good is gone; one moved into Deleted or still waiting for its viewer
    // to close is still there.
    if (mailbox == nullptr || mailbox->FindMessage(id) == this)
        m_bIdle = wasIdle;
    if (mailbox != nullptr) {
        // The deleted message may have been the next one due, so the mailbox works out its send
        // time again.
        if (deleted)
            mailbox->UpdateNextSendTime();
        CMailboxDoc::CloseMailbox(context, owning);
    }
    return deleted;
}
