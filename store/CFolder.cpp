/*
 * Implements the folder node of the mailbox tree: its stored record, its visibility, walks over
 * its messages and subfolders, and the command that empties it. The walks use a Position, an index
 * into the child list that each GetNext call moves on to the next child of the wanted type.
 * Emptying runs from OnCommand through EmptyFolder to ConfirmEmpty and DeleteAllMessages, which
 * holds the mailboxes open with autosave off while it deletes. Changes to the name go through
 * SetRecord, which refreshes the label and marks the mailbox modified.
 */
#include "store/CFolder.h"

#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/StoreText.h"

#include <set>

KX_IMPLEMENT_SERIAL(CFolder, 1)

namespace {

constexpr int kFolderImageList = 1;
constexpr int kFolderImage = 2;
// "Delete every message in the folder %s?" and "Some messages in %s could not be deleted."
// The message of this id is never deleted by emptying a folder.
constexpr DWORD kKeptMessageId = 4;

// Ties a folder type to its string resource and to the English name used when the host has no text
// for it.
struct StandardName
{
    DWORD type;
    UINT stringId;
    const char* literal;
};
constexpr StandardName kStandardNames[] = {
    {CFolder::kInbox, IDS_FOLDER_INBOX, "Inbox"},
    {CFolder::kOutbox, IDS_FOLDER_OUTBOX, "Outbox"},
    {CFolder::kSentMail, IDS_FOLDER_SENT_MAIL, "Sent Mail"},
    {CFolder::kFaxOnDemand, IDS_FOLDER_FAX_ON_DEMAND, "Fax on Demand"},
    {CFolder::kDrafts, IDS_FOLDER_DRAFTS, "Drafts"},
    {CFolder::kConversation, IDS_FOLDER_CONVERSATION, "Conversation"},
};

} // namespace

std::string DefaultFolderName(const CStoreContext& context, DWORD folderType)
{
    for (const auto& entry : kStandardNames) {
        if (entry.type == folderType) {
            std::string name = context.Host().LoadString(entry.stringId);
            return name.empty() ? entry.literal : name;
        }
    }
    // A type without a row gives an empty name, which Serialize takes as a sign to keep the stored
    // one.
    return {};
}

CFolder::CFolder()
{
    CFolder::Refresh();
}

CFolder::CFolder(CStoreContext& context, const FOLDER_RECORD& record)
{
    // Must be set before Refresh, which asks the host about a folder of the conversation type.
    m_pContext = &context;
    m_Rec.dwFolderType = record.dwFolderType;
    m_Rec.dwMailboxId = record.dwMailboxId;
    m_Rec.strName = record.strName;
    CFolder::Refresh();
}

void CFolder::Serialize(CArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(m_Rec.dwFolderType);
        ar.WriteDword(m_Rec.dwMailboxId);
        ar.WriteString(m_Rec.strName);
        ar.WriteString(m_Rec.strReserved1);
        ar.WriteWord(m_Rec.wReserved);
        ar.WriteString(m_Rec.strReserved2);
        Refresh();
        return;
    }
    m_Rec.dwFolderType = ar.ReadDword();
    // An unknown type stops the load at once with BadData; the fields after it stay unread and the
    // folder is not refreshed.
    if (m_Rec.dwFolderType < kInbox || m_Rec.dwFolderType > kType10) {
        ar.SetError(ArchiveError::BadData);
        return;
    }
    m_Rec.dwMailboxId = ar.ReadDword();
    m_Rec.strName = ar.ReadString();
    if (ar.GetLoadState().bUpgrading) {
        // During an upgrade a standard folder takes its name from the host's current strings
        // instead of the stored text; other folders keep theirs.
        std::string name = DefaultFolderName(ar.GetContext(), m_Rec.dwFolderType);
        if (!name.empty())
            m_Rec.strName = std::move(name);
    }
    if (ar.GetLoadState().wTreeVersion > 1) {
        m_Rec.strReserved1 = ar.ReadString();
        m_Rec.wReserved = ar.ReadWord();
        m_Rec.strReserved2 = ar.ReadString();
    } else {
        m_Rec.strReserved1.clear();
        m_Rec.wReserved = 1;
        m_Rec.strReserved2.clear();
    }
    Refresh();
}

std::unique_ptr<CTreeObject> CFolder::Clone() const
{
    auto target = std::make_unique<CFolder>(Context(), m_Rec);
    CloneInto(*target);
    return target;
}

void CFolder::CloneInto(CTreeObject& target) const
{
    // A target made by Clone already has this name, so SetRecord returns early and marks nothing.
    // Another folder takes the name over and has its mailbox marked modified.
    if (auto* folder = dynamic_cast<CFolder*>(&target))
        folder->SetRecord(m_Rec);
    CTreeObject::CloneInto(target);
}

void CFolder::Refresh()
{
    m_iImageList = kFolderImageList;
    m_iImage = kFolderImage;
    // The two types tested here show only while a component lies somewhere below them. The
    // conversation folder shows if the host can record or if it has children. Other types leave
    // m_bShown as it was.
    if (m_Rec.dwFolderType == kOldFaxQueue || m_Rec.dwFolderType == kType10)
        m_bShown = HasDescendantWithTypeBits(CMsgComponent::kType);
    else if (m_Rec.dwFolderType == kConversation)
        m_bShown = Context().Host().CanRecordConversation() || !m_Children.empty();
    DescriptionChanged();
}

std::string CFolder::Describe() const
{
    return m_Rec.strName;
}

BOOL CFolder::QueryCommand(UINT id, BOOL* enabled)
{
    if (id != ID_FOLDER_EMPTY)
        return CTreeObject::QueryCommand(id, enabled);
    *enabled = HoldsMessages();
    return TRUE;
}

BOOL CFolder::HoldsMessages() const
{
    return GetFirstMessagePosition() != kEnd;
}

// Finds the first child at or after from whose type shares a bit with bits. With the children
// folder, message, message, a message walk visits 1 and 2; the search from 3 runs no loop and
// gives kEnd.
CFolder::Position CFolder::NextWithBits(Position from, DWORD bits) const
{
    for (auto i = static_cast<std::size_t>(from); i < m_Children.size(); ++i) {
        if ((m_Children[i]->GetType() & bits) != 0)
            return static_cast<Position>(i);
    }
    return kEnd;
}

CFolder::Position CFolder::GetFirstMessagePosition() const
{
    return NextWithBits(0, CMessage::kType);
}

CMessage* CFolder::GetNextMessage(Position& position) const
{
    if (position == kEnd)
        return nullptr;
    // The cast is unchecked, so the position must come from a message walk, not a subfolder walk,
    // and from the child list as it is now: adding or removing a child makes it stale.
    auto* message = static_cast<CMessage*>(m_Children[static_cast<std::size_t>(position)].get());
    position = NextWithBits(position + 1, CMessage::kType);
    return message;
}

CFolder::Position CFolder::GetFirstSubfolderPosition() const
{
    return NextWithBits(0, CFolder::kType);
}

CFolder* CFolder::GetNextSubfolder(Position& position) const
{
    if (position == kEnd)
        return nullptr;
    auto* folder = static_cast<CFolder*>(m_Children[static_cast<std::size_t>(position)].get());
    position = NextWithBits(position + 1, CFolder::kType);
    return folder;
}

void CFolder::RefreshMessages()
{
    for (Position pos = GetFirstSubfolderPosition(); pos != kEnd;)
        GetNextSubfolder(pos)->RefreshMessages();
    for (Position pos = GetFirstMessagePosition(); pos != kEnd;)
        GetNextMessage(pos)->RefreshViewer();
}

void CFolder::SetRecord(const FOLDER_RECORD& record)
{
    // Only the name is taken from the record, and an equal name ends here so that the mailbox is
    // not marked for nothing.
    if (record.strName == m_Rec.strName)
        return;
    m_Rec.strName = record.strName;
    Refresh();
    MarkMailboxModified(TRUE);
}

void CFolder::MarkMailboxModified(BOOL open)
{
    Context().Host().MarkMailboxModified(m_Rec.dwMailboxId,
                                         open ? CStoreHost::MarkMode::OpenAndSave
                                              : CStoreHost::MarkMode::OpenDocumentOnly);
}

BOOL CFolder::OnCommand(QObject* owner, UINT id, int* result)
{
    if (id != ID_FOLDER_EMPTY) {
        *result = -1;
        return FALSE;
    }
    *result = EmptyFolder(owner);
    return TRUE;
}

int CFolder::EmptyFolder(QObject* owner)
{
    if (!ConfirmEmpty(owner))
        return 1;
    if (!DeleteAllMessages()) {
        Context().User().MessageBox(
            owner, FormatStoreString(Context(), IDS_EMPTY_FOLDER_FAILED, {m_Rec.strName}, 255),
            CStoreUser::Buttons::Ok, CStoreUser::Icon::Warning);
    }
    // Zero means the command was carried out, even if some messages stayed; the user has been told
    // of those above. Declining the question gives 1.
    return 0;
}

BOOL CFolder::ConfirmEmpty(QObject* owner)
{
    if (Context().User().IsShiftDown())
        return TRUE;
    const std::string question =
        FormatStoreString(Context(), IDS_CONFIRM_EMPTY_FOLDER, {m_Rec.strName}, 255);
    return Context().User().MessageBox(owner, question, CStoreUser::Buttons::YesNo,
                                       CStoreUser::Icon::Warning) == CStoreUser::Answer::Yes
               ? TRUE
               : FALSE;
}

BOOL CFolder::DeleteAllMessages()
{
    CStoreContext& context = Context();
    if (m_Rec.dwFolderType == kOldFaxQueue || m_Rec.dwFolderType == kType10)
        return TRUE;
    // The folder's mailbox and the system mailbox (the one "DefaultMailboxId" names, which holds
    // reference copies) stay open and save once, at their release, not after every deletion.
    const DWORD mailboxId = m_Rec.dwMailboxId;
    const DWORD systemId = CMailboxDoc::GetDefaultMailboxId(context.Settings());
    struct Held
    {
        DWORD id;
        CMailboxDoc* doc;
        BOOL autosave;
    };
    std::vector<Held> held;
    for (const DWORD id : {mailboxId, systemId}) {
        if (!held.empty() && id == held.front().id)
            continue;
        if (CMailboxDoc* doc = CMailboxDoc::OpenMailbox(context, id, FALSE)) {
            held.push_back({id, doc, doc->GetAutoSave()});
            doc->SetAutoSave(FALSE);
        }
    }

    BOOL allDeleted = TRUE;
    // Every deletion changes the child list, so the walk starts again from the first message;
    // a message is tried once, so one that refuses (or that a deletion leaves in place) cannot
    // hold the walk.
    std::set<DWORD> tried;
    // With messages 7, 8 and 9 where 8 is open in a viewer: 7 is deleted and the walk restarts, 8
    // is refused and 9 deleted, then the last pass finds 8 already tried and ends with allDeleted
    // FALSE.
    for (bool again = true; again;) {
        again = false;
        for (Position pos = GetFirstMessagePosition(); pos != kEnd;) {
            CMessage* message = GetNextMessage(pos);
            const MSG_HEADER* header = message->GetHeader();
            // The id enters tried only if the first two tests let the message through. Messages of
            // another mailbox and the kept one are passed over without making the result FALSE.
            if (header->dwMailboxId != mailboxId || header->dwMessageId == kKeptMessageId ||
                !tried.insert(header->dwMessageId).second)
                continue;
            if (message->GetViewer() != nullptr || !message->Delete()) {
                allDeleted = FALSE;
                continue;
            }
            again = true;
            break;
        }
    }

    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        // The earlier setting returns before the close, since the document pointer is not to be
        // used once its mailbox has been released.
        it->doc->SetAutoSave(it->autosave);
        CMailboxDoc::CloseMailbox(context, it->id);
    }
    return allDeleted;
}
