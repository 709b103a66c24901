// CMailboxDoc: mailbox commands and notifications. The command range of the mailbox window and
// the phone panel, the pager notice of a new message and the pager reminder, and the system
// mailbox's reference copies of the other mailboxes' Inbox and Outbox.
#include "platform/kxhelp/CSettings.h"
#include "resources/module/StoreIds.h"
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMessageViewer.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "store/CTextMsg.h"
#include "store/PagerNotice.h"
#include "store/StoreFiles.h"

namespace {

// Reduces a message to the few facts the pager code chooses by. The single notice and the unread
// summary both go through here, so a message is classed the same way in both.
PagerNoticeMessage NoticeOf(const CMessage& message)
{
    PagerNoticeMessage notice;
    notice.dwOriginatorType = message.m_Header.originator.m_dwType;
    notice.bHasSound = message.HasDescendantOfType(CAudio::kType);
    // Document files, faxes and text messages all count as an image. The sound flag is
    // independent, so a message holding a recording and a fax sets both.
    notice.bHasImage = message.HasDescendantOfType(CDocFile::kType) ||
                       message.HasDescendantOfType(CFax::kType) ||
                       message.HasDescendantOfType(CTextMsg::kType);
    // The number of this message's own caller, not of whatever call came last.
    if (const auto* incoming = dynamic_cast<const CIncoming*>(&message))
        notice.strCallerNumber = incoming->m_IncomingRec.strCallerNumber;
    const DWORD type = notice.dwOriginatorType;
    // The originator's address fills in only when the incoming record gave no number, and only for
    // fax and voice originators. For other types the number stays empty, so no other kind of
    // address is passed off as a caller's number.
    if (notice.strCallerNumber.empty() &&
        (type == CMsgAddress::kTypeFax || type == CMsgAddress::kTypeVoice))
        notice.strCallerNumber = message.m_Header.originator.m_strAddress;
    return notice;
}

// The reference copy of a message of another mailbox: header, lists, records and subject; no
// components (their files stay with the source). Null for kinds that get no copy.
std::unique_ptr<CMessage> MakeReference(const CMessage& source)
{
    std::unique_ptr<CMessage> copy;
    // The copy is built on the source's own header, so it carries the source's mailbox id and
    // message id. SyncSystemReferences relies on both to tell whose copy it is and to find its
    // original again.
    if (const auto* incoming = dynamic_cast<const CIncoming*>(&source)) {
        copy = std::make_unique<CIncoming>(source.Context(), source.m_Header,
                                           incoming->GetIncomingRecord());
    } else if (const auto* outgoing = dynamic_cast<const COutgoing*>(&source)) {
        copy = std::make_unique<COutgoing>(source.Context(), source.m_Header,
                                           outgoing->GetOutgoingRecord());
    } else {
        return nullptr;
    }
    copy->SetSubject(source.GetSubject());
    return copy;
}

// Brings a reference copy's lists and records up to date from its source.
void UpdateReference(CMessage& reference, const CMessage& source)
{
    reference.SetHeader(source.m_Header);
    // Emptying each list before copying keeps a recipient who was dropped from the source from
    // lingering in the reference.
    reference.RemoveAllRecipients();
    reference.CopyRecipientsFrom(source);
    reference.RemoveAllCopyRecipients();
    reference.CopyCopyRecipientsFrom(source);
    if (auto* incoming = dynamic_cast<CIncoming*>(&reference)) {
        // This cast is unchecked, as is the one for outgoing messages below, so both arguments
        // must be of the same kind. SyncSystemReferences compares their types first or passes a
        // copy fresh from MakeReference.
        incoming->SetIncomingRecord(static_cast<const CIncoming&>(source).GetIncomingRecord());
    } else if (auto* outgoing = dynamic_cast<COutgoing*>(&reference)) {
        const auto& from = static_cast<const COutgoing&>(source);
        outgoing->SetOutgoingRecord(from.GetOutgoingRecord());
        outgoing->m_strReservedOut = from.m_strReservedOut;
        outgoing->SetSubmitTime(from.GetSubmitTime());
        outgoing->SetSendTime(from.GetNextSendTime(), COutgoing::kScopeMessage);
        outgoing->SetRetries(from.m_wRetries, COutgoing::kScopeMessage);
        outgoing->SetStatus(from.m_wStatus, COutgoing::kScopeMessage);
        // As the record's second application always did: the message-level send time is the
        // record's time again and the retry count 0.
        outgoing->SetOutgoingRecord(from.GetOutgoingRecord());
    }
}

} // namespace

// Decides by the id alone: the state of the mailbox plays no part, so closing the window, for
// example, is enabled even when none is open.
BOOL CMailboxDoc::IsMailboxCommandEnabled(UINT command)
{
    switch (command) {
    case ID_MAILBOX_PROPERTIES:
    case ID_MAILBOX_CLOSE_WINDOW:
    case ID_MAILBOX_CHECK_NOW:
    case ID_MAILBOX_FONT:
    case ID_MAILBOX_OPEN_WINDOW:
    case ID_MAILBOX_NEW_MESSAGE:
    case ID_MAILBOX_FAX_ON_DEMAND_1:
    case ID_MAILBOX_FAX_ON_DEMAND_2:
        return TRUE;
    default:
        return FALSE;
    }
}

// The return value says whether the id belongs to this range, while the outcome goes through the
// result pointer. An id not handled here gives FALSE and -1, which lets the caller offer it
// elsewhere.
BOOL CMailboxDoc::OnMailboxCommand(QObject* owner, UINT command, int* result)
{
    CStoreServices& services = m_context.Services();
    switch (command) {
    case ID_MAILBOX_PROPERTIES:
        m_context.Views().ShowMailboxProperties(owner, *this);
        *result = 0;
        return TRUE;
    case ID_MAILBOX_CLOSE_WINDOW:
        m_context.Views().CloseMailboxWindow(GetMailboxId());
        *result = 0;
        return TRUE;
    case ID_MAILBOX_CHECK_NOW:
        services.PostOutgoingCheck();
        *result = 0;
        return TRUE;
    case ID_MAILBOX_FONT: {
        // The open window takes the font (and hands it to the document as it closes); with no
        // window it goes straight into the stored font, which alone marks nothing modified.
        const std::optional<WindowFont> shown =
            m_context.Views().GetMailboxWindowFont(GetMailboxId());
        // The chooser starts from the font now in effect. If it returns no value, neither the
        // window nor the stored font is touched.
        if (const auto chosen = m_context.User().ChooseFont(owner, shown.value_or(m_Font))) {
            if (shown)
                m_context.Views().SetMailboxWindowFont(GetMailboxId(), *chosen);
            else
                m_Font = *chosen;
        }
        *result = 0;
        return TRUE;
    }
    case ID_MAILBOX_OPEN_WINDOW:
        m_context.Views().OpenMailboxWindow(*this);
        *result = 0;
        return TRUE;
    case ID_MAILBOX_NEW_MESSAGE: {
        // The draft is filed in Drafts before the user has entered anything. AddNewMessage gives
        // null if it cannot be filed; otherwise the downcast relies on it returning the COutgoing
        // just built.
        auto* outgoing = static_cast<COutgoing*>(
            AddNewMessage(NewOutgoing(CFolder::kDrafts, 0, {}, m_context.Now())));
        if (outgoing == nullptr)
            return TRUE;
        // Since the draft is already filed, giving up the composition has to delete it, or an
        // empty message would stay in Drafts.
        if (!outgoing->Compose(owner)) {
            outgoing->Delete();
            return TRUE;
        }
        if (CMessageViewer* viewer = outgoing->GetViewer())
            viewer->PostCommand(ID_MESSAGE_NEW_TEXT_PART);
        *result = 0;
        return TRUE;
    }
    default:
        *result = -1;
        return FALSE;
    }
}

// Queues a notice for one message. An empty code means that the mailbox's four notify switches and
// the message's facts call for no notice.
void CMailboxDoc::SendPagerNotification(CMessage* message)
{
    if (!m_context.Services().IsPagerSupported())
        return;
    const PagerNoticeSwitches switches{m_Rec.bPagerNotifyEmail, m_Rec.bPagerNotifyFax,
                                       m_Rec.bPagerNotifyVoice, m_Rec.bPagerNotifyWithCallerId};
    const std::string code = PagerNoticeCode(switches, NoticeOf(*message));
    if (code.empty())
        return;
    // The code goes straight before the mailbox's own pager text, with no separator: a code of "2"
    // and a text of "HOME" would give "2HOME". The send time is set 60 past now, where the summary
    // uses now itself.
    QueuePagerText(code + m_Rec.strPagerText, m_context.Now() + 60);
}

// Returns the number of messages counted and fills in the text even when that is 0, so callers
// must test the count and not the string.
int CMailboxDoc::BuildPagerSummary(std::string& out) const
{
    PagerSummaryCounts counts;
    if (const CFolder* inbox = GetFolder(CFolder::kInbox)) {
        for (CFolder::Position pos = inbox->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            const auto* incoming = dynamic_cast<const CIncoming*>(inbox->GetNextMessage(pos));
            // The system mailbox's Inbox also holds reference copies whose headers keep another
            // mailbox's id. Without the id test they would be counted as its own unread messages.
            if (incoming != nullptr && incoming->m_IncomingRec.bUnread &&
                incoming->m_Header.dwMailboxId == GetMailboxId())
                counts.Count(NoticeOf(*incoming));
        }
    }
    out = FormatPagerSummary(counts, m_Rec.strPagerText);
    return counts.Total();
}

// Queues the summary of unread messages, due at once; with none unread nothing is sent.
void CMailboxDoc::QueuePagerMessage()
{
    if (!m_context.Services().IsPagerSupported())
        return;
    std::string summary;
    if (BuildPagerSummary(summary) > 0)
        QueuePagerText(summary, m_context.Now());
}

// Files an outgoing message in the Outbox with one recipient, the mailbox's own user at the pager
// number in its record.
void CMailboxDoc::QueuePagerText(const std::string& text, CTime time)
{
    auto pager = NewOutgoing(CFolder::kOutbox, CMsgAddress::kTypePager, text, time);
    pager->SetSubject(m_context.Host().LoadString(IDS_PAGER_SUBJECT));
    auto recipient = std::make_unique<CMsgAddress>();
    recipient->m_strName = m_Rec.strUserName;
    recipient->m_strAddress = m_Rec.strPagerNumber;
    recipient->m_dwKind = m_Rec.dwPagerAddressFlags;
    recipient->m_dwType = CMsgAddress::kTypePager;
    recipient->SetSendTime(time);
    pager->AddRecipient(std::move(recipient));
    // These follow AddRecipient because a scope of all can only reach recipients that are already
    // in the list.
    pager->SetRetries(0, COutgoing::kScopeAll);
    pager->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeAll);
    AddNewMessage(std::move(pager)); // a pager message that cannot be filed is dropped
}

// For each of the two folders, a first pass refreshes or removes the existing copies and a second
// adds those still lacking. With no source, or with references switched off, only removal happens,
// which clears out this mailbox's copies.
void CMailboxDoc::SyncSystemReferences(CStoreContext& context, DWORD mailboxId)
{
    // Below, every message in the system folders with this mailbox id is taken for a copy that may
    // be deleted. The system mailbox's own messages must therefore not get that far.
    const DWORD systemId = GetDefaultMailboxId(context.Settings());
    if (mailboxId == systemId)
        return;
    // A missing setting counts as off. Off does not end the call, since copies made earlier still
    // have to go.
    const BOOL referencesOn =
        context.Settings().GetRegistryLocalDWord("", "SystemReferences").value_or(0) != 0;
    CMailboxDoc* source = nullptr;
    // A mailbox gone from the index is not opened; the null source then leads to the removal of
    // its copies.
    if (context.Host().GetMailboxIndex().FindEntry(mailboxId) != nullptr)
        source = OpenMailbox(context, mailboxId, FALSE);
    CMailboxDoc* system = OpenMailbox(context, systemId, FALSE);
    if (system == nullptr) {
        // Each successful open is matched by a close on every path, including this early one.
        if (source != nullptr)
            CloseMailbox(context, mailboxId);
        return;
    }
    const bool copying = source != nullptr && referencesOn;
    for (const DWORD folderType : {DWORD{CFolder::kInbox}, DWORD{CFolder::kOutbox}}) {
        CFolder* references = system->GetFolder(folderType);
        if (references == nullptr)
            continue;
        // Copies whose source is gone, moved or no longer copied go.
        for (std::size_t i = 0; i < references->GetChildList().size();) {
            auto* reference = dynamic_cast<CMessage*>(references->GetChildList()[i].get());
            if (reference == nullptr || reference->m_Header.dwMailboxId != mailboxId) {
                // The index moves on only when the entry stays. After a removal the next child
                // slides into the same place: taking out entry 1 of three puts the former entry 2
                // at index 1.
                ++i;
                continue;
            }
            const CMessage* original =
                copying ? source->FindMessage(reference->m_Header.dwMessageId) : nullptr;
            // The search covers the whole source mailbox, so a message moved to another folder is
            // still found and has to be ruled out by its folder id. The type test guards the
            // unchecked casts in UpdateReference.
            if (original != nullptr && original->m_Header.dwFolderId == folderType &&
                original->GetType() == reference->GetType()) {
                UpdateReference(*reference, *original);
                ++i;
                continue;
            }
            // The child list owns the reference, so its files are dealt with before RemoveChild
            // takes it out.
            reference->DeleteComponentFiles();
            references->RemoveChild(reference);
            references->MarkMailboxModified(FALSE);
        }
        if (copying) {
            if (const CFolder* originals = source->GetFolder(folderType)) {
                for (CFolder::Position pos = originals->GetFirstMessagePosition();
                     pos != CFolder::kEnd;) {
                    const CMessage* original = originals->GetNextMessage(pos);
                    // The message id search skips originals whose copy survived the first pass, so
                    // no message is entered twice.
                    if (original->m_Header.dwMailboxId != mailboxId ||
                        system->FindMessage(original->m_Header.dwMessageId) != nullptr)
                        continue;
                    std::unique_ptr<CMessage> copy = MakeReference(*original);
                    if (copy == nullptr)
                        continue;
                    // MakeReference gives only header, record and subject; this adds the recipient
                    // lists and the outgoing send values.
                    UpdateReference(*copy, *original);
                    system->AddMessage(copy);
                }
            }
        }
        if (!context.Host().IsUpgradingMailboxes())
            system->UpdateViews(folderType);
    }
    if (source != nullptr)
        CloseMailbox(context, mailboxId);
    CloseMailbox(context, systemId);
}

// The path is filled in even when FALSE is returned, which says only that no file exists there.
BOOL CMailboxDoc::GetNameRecordingPath(std::string& out) const
{
    out = storefiles::AppendPath(m_Rec.strMailboxDir, "YourName.wav");
    return storefiles::FileExists(out) ? TRUE : FALSE;
}
