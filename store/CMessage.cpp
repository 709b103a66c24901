/*
 * Stores a message's header, addresses, subject and times, and reads the older record layouts into
 * the same fields. The changing methods end in MarkModified, which passes the change to the
 * mailbox named by m_idHolderMailbox; as long as that id is kNone, nothing is marked. The
 * recipient and copy-recipient lists share one set of private helpers, so both follow the same
 * rules of ownership and marking. The description shown for the message depends on the subject and
 * is refreshed when that changes.
 */
#include "store/CMessage.h"

#include "platform/kxhelp/CSettings.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <algorithm>

KX_IMPLEMENT_SERIAL(CMessage, 1)

namespace {

constexpr DWORD kFolderInbox = 1;

// An entry with a group but no name stands for the group itself; one with both is a single address
// within it.
bool IsGroupHead(const CMsgAddress& address)
{
    return !address.m_strGroup.empty() && address.m_strName.empty();
}

// Compares pointers, not contents, so an equal address elsewhere in the list is left alone. The
// caller becomes the owner; null means the address was not in this list.
std::unique_ptr<CMsgAddress> Detach(CAddressList& list, CMsgAddress* address)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& entry) { return entry.get() == address; });
    if (it == list.end())
        return nullptr;
    std::unique_ptr<CMsgAddress> detached = std::move(*it);
    list.erase(it);
    return detached;
}

} // namespace

// Compares the whole name with the host's texts. The results 1, 2 and 4 are separate bits, which
// GetTransportTypes can combine.
int TransportTypeFromName(const CStoreContext& context, const std::string& name)
{
    if (name.empty())
        return 0;
    CStoreHost& host = context.Host();
    if (name == host.LoadString(IDS_TRANSPORT_MAILBOX))
        return 1;
    if (name == host.LoadString(IDS_TRANSPORT_FAX))
        return 2;
    if (name == host.LoadString(IDS_TRANSPORT_VOICE))
        return 4;
    return 0;
}

CMessage::CMessage()
{
    m_bExpanded = TRUE;
    CMessage::Refresh();
}

CMessage::CMessage(CStoreContext& context, const MSG_HEADER& header) : CMessage()
{
    m_pContext = &context;
    m_timeCreated = m_timeDeleted = context.Now();
    // The holder is still kNone here, so SetHeader marks no mailbox modified. Setting the holder
    // first would mark it for a message that is only being built.
    SetHeader(header);
    m_idHolderMailbox = header.dwMailboxId;
    CMessage::Refresh();
}

WORD CMessage::LoadVersion(const CArchive& ar)
{
    return ar.GetLoadState().wTreeVersion;
}

// Reading follows the record version. Below version 2 a record has the ids, one address with its
// transport name and the subject; version 2 has the address lists, group ids, times and reserved
// texts; version 3 adds the previous folder and the holder.
void CMessage::Serialize(CArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The closing zero is a placeholder that loading reads and drops, as is the word 1 before
        // the group ids. Leaving either out would shift all that follows.
        ar.WriteValues(m_Header.dwMessageId, m_Header.dwFolderId, m_Header.dwMailboxId, DWORD(0));
        m_Header.originator.Serialize(ar);
        ar.WriteList(m_Recipients);
        ar.WriteList(m_CopyRecipients);
        ar.WriteValues(WORD(1), m_idGroupOrigin, m_idGroup);
        ar.WriteString(m_strSubject);
        ar.WriteValues(m_timeCreated.ToStored(), m_timeDeleted.ToStored());
        ar.WriteString(m_strReserved2);
        ar.WriteString(m_strReserved1);
        ar.WriteValues(m_wViewable, m_idPrevFolder, m_idHolderMailbox);
        Refresh();
        return;
    }
    const WORD version = LoadVersion(ar);
    m_Header.dwMessageId = ar.ReadDword();
    m_Header.dwFolderId = ar.ReadDword();
    m_Header.dwMailboxId = ar.ReadDword();
    if (version < 2) {
        LoadOldAddress(ar);
    } else {
        ar.ReadDword();
        m_Header.originator.Serialize(ar);
        ar.ReadList(m_Recipients);
        ar.ReadList(m_CopyRecipients);
        ar.ReadWord();
        m_idGroupOrigin = ar.ReadDword();
        m_idGroup = ar.ReadDword();
    }
    m_strSubject = ar.ReadString();
    if (version >= 2) {
        m_timeCreated = ar.ReadTime();
        m_timeDeleted = ar.ReadTime();
        m_strReserved2 = ar.ReadString();
        m_strReserved1 = ar.ReadString();
        m_wViewable = ar.ReadWord();
    } else {
        // The first records hold no times: the message counts as made when it is read.
        m_timeCreated = m_timeDeleted = Context().Now();
    }
    if (version >= 3) {
        m_idPrevFolder = ar.ReadDword();
        m_idHolderMailbox = ar.ReadDword();
    } else {
        // Older records name no holder. They are never reference copies, so the owning mailbox
        // holds them; left unknown, their changes would never be saved and they would show as
        // reference copies.
        m_idHolderMailbox = m_Header.dwMailboxId;
        // During an upgrade the message's present folder also becomes its previous one.
        m_idPrevFolder = ar.GetLoadState().bUpgrading ? m_Header.dwFolderId : kNone;
    }
    Refresh();
}

// The folder id must already be read, because it decides what the single address means: the
// originator of an Inbox message, or the recipient of a message in any other folder.
void CMessage::LoadOldAddress(CArchive& ar)
{
    // The first records held one address and one transport name.
    std::string name = ar.ReadString();
    std::string address = ar.ReadString();
    const DWORD kind = ar.ReadDword();
    const std::string transport = ar.ReadString();
    // Nothing is filled in from a read that failed.
    if (ar.failed())
        return;
    const auto type = static_cast<DWORD>(TransportTypeFromName(ar.GetContext(), transport));
    m_idGroupOrigin = kNone;
    m_idGroup = kNone;
    if (m_Header.dwFolderId == kFolderInbox) {
        m_Header.originator.m_strName = std::move(name);
        m_Header.originator.m_strAddress = std::move(address);
        m_Header.originator.m_dwKind = kind;
        m_Header.originator.m_dwType = type;
        return;
    }
    // Outside the Inbox the record names no originator, so the configured local name, cut to 256
    // bytes, takes that place.
    std::string local = ar.GetContext().Settings().GetConfigString("LocalSystemName", "");
    if (local.size() > 256)
        local.resize(256);
    m_Header.originator.m_strName = std::move(local);
    m_Header.originator.m_strAddress.clear();
    m_Header.originator.m_dwKind = 0;
    m_Header.originator.m_dwType = 0;
    auto recipient = std::make_unique<CMsgAddress>();
    recipient->m_strName = std::move(name);
    recipient->m_strAddress = std::move(address);
    recipient->m_dwKind = kind;
    recipient->m_dwType = type;
    m_Recipients.push_back(std::move(recipient));
}

int CMessage::AddChild(std::unique_ptr<CTreeObject> child)
{
    m_bShown = TRUE;
    const int result = CTreeObject::AddChild(std::move(child));
    MarkModified(FALSE);
    return result;
}

// The constructor stamps the copy with the current time and makes its header's mailbox the holder;
// CloneInto then puts the original times back.
std::unique_ptr<CTreeObject> CMessage::Clone() const
{
    auto target = std::make_unique<CMessage>(Context(), m_Header);
    CloneInto(*target);
    return target;
}

// Addresses are added to those the target already has, not put in their place. The holder and the
// previous folder are not copied, so the target keeps its own. A target that is no CMessage gets
// only the tree part.
void CMessage::CloneInto(CTreeObject& target) const
{
    if (auto* message = dynamic_cast<CMessage*>(&target)) {
        message->SetHeader(m_Header);
        message->SetSubject(m_strSubject);
        message->m_strReserved1 = m_strReserved1;
        message->m_strReserved2 = m_strReserved2;
        message->m_timeCreated = m_timeCreated;
        message->m_timeDeleted = m_timeDeleted;
        message->m_idGroupOrigin = m_idGroupOrigin;
        message->m_idGroup = m_idGroup;
        message->m_wViewable = m_wViewable;
        message->CopyRecipientsFrom(*this);
        message->CopyCopyRecipientsFrom(*this);
    }
    CTreeObject::CloneInto(target);
}

void CMessage::Refresh()
{
    DescriptionChanged();
}

// An empty subject and the host's "no subject" text both give an empty description.
std::string CMessage::Describe() const
{
    if (!m_strSubject.empty() && m_strSubject != Context().Host().LoadString(IDS_NO_SUBJECT))
        return Context().Host().LoadString(IDS_SUBJECT_PREFIX) + m_strSubject;
    return {};
}

void CMessage::GetHeaderCopy(MSG_HEADER& header) const
{
    header.dwMessageId = m_Header.dwMessageId;
    header.dwFolderId = m_Header.dwFolderId;
    header.dwMailboxId = m_Header.dwMailboxId;
    header.originator.Copy(m_Header.originator);
}

void CMessage::SetHeader(const MSG_HEADER& header)
{
    m_Header.dwMessageId = header.dwMessageId;
    m_Header.dwFolderId = header.dwFolderId;
    m_Header.dwMailboxId = header.dwMailboxId;
    // GetHeader hands out the header itself, so a caller may edit it in place and pass it back;
    // the originator is then not copied onto itself.
    if (&header.originator != &m_Header.originator)
        m_Header.originator.Copy(header.originator);
    MarkModified(FALSE);
}

// The holder may differ from the owning mailbox in the header: for a reference copy, the mailbox
// that holds the copy is marked.
void CMessage::MarkModified(BOOL open)
{
    if (m_idHolderMailbox == kNone)
        return;
    Context().Host().MarkMailboxModified(m_idHolderMailbox,
                                         open ? CStoreHost::MarkMode::OpenAndSave
                                              : CStoreHost::MarkMode::OpenDocumentOnly);
}

void CMessage::SetSubject(const std::string& subject)
{
    m_strSubject = subject;
    MarkModified(FALSE);
    Refresh();
}

std::string CMessage::GetOriginatorText() const
{
    return m_Header.originator.m_strName.empty() ? m_Header.originator.m_strAddress
                                                 : m_Header.originator.m_strName;
}

// A group appears once, through its head, and the addresses within it are left out. A head
// "Sales", a member "Desk" of that group and a single "Office" give "Sales" and "Office" with one
// separator between them. An entry with only an address adds nothing, not even a separator.
std::string CMessage::FormatList(const CAddressList& list) const
{
    // Linux keeps no regional list separator, so the resource module's one serves.
    const std::string separator =
        Context().Host().LoadString(IDS_LIST_SEPARATOR) + Context().Host().LoadString(IDS_SPACING);
    std::string out;
    for (const auto& address : list) {
        std::string text;
        if (address->m_strGroup.empty())
            text = address->m_strName;
        else if (IsGroupHead(*address))
            text = address->m_strGroup;
        if (text.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += text;
    }
    return out;
}

std::string CMessage::FormatRecipients() const
{
    return FormatList(m_Recipients);
}

std::string CMessage::FormatCopyRecipients() const
{
    return FormatList(m_CopyRecipients);
}

// Joins the type bits of both lists: one fax address (2) and one voice address (4) give 6. Group
// heads are passed over.
DWORD CMessage::GetTransportTypes() const
{
    DWORD types = 0;
    for (const CAddressList* list : {&m_Recipients, &m_CopyRecipients}) {
        for (const auto& address : *list) {
            if (!IsGroupHead(*address))
                types |= address->m_dwType;
        }
    }
    return types;
}

// Any answer but NotFound leaves the group id as it is. Otherwise the two lists are counted
// together: one recipient and one copy recipient make two, enough to keep an id or to draw a new
// one from the message counter, while fewer clear it. The mailbox is not marked modified here.
void CMessage::UpdateGroupId()
{
    const auto lookup = Context().Host().FindMessageInOpenMailbox(m_Header.dwMailboxId, m_idGroup);
    if (lookup != CStoreHost::MessageLookup::NotFound)
        return;
    if (m_Recipients.size() + m_CopyRecipients.size() < 2)
        m_idGroup = kNone;
    else if (m_idGroup == kNone)
        m_idGroup = static_cast<DWORD>(Context().Host().GetMailboxData().NextMessageId());
}

void CMessage::AddTo(CAddressList& list, std::unique_ptr<CMsgAddress> address)
{
    list.push_back(std::move(address));
    MarkModified(FALSE);
}

std::unique_ptr<CMsgAddress> CMessage::DetachFrom(CAddressList& list, CMsgAddress* address)
{
    auto detached = Detach(list, address);
    // A failed search changes nothing, so it marks nothing.
    if (detached)
        MarkModified(FALSE);
    return detached;
}

// Marks the mailbox even if the list was already empty.
void CMessage::RemoveAllFrom(CAddressList& list)
{
    DeleteAddressList(list);
    MarkModified(FALSE);
}

void CMessage::AddCopiesTo(CAddressList& list, const CAddressList& addresses)
{
    // Copying into a separate list first allows addresses to be the very list that grows; adding
    // to it while walking it would invalidate the iteration. Without any copies the mailbox stays
    // unmarked.
    CAddressList copies;
    CopyAddressList(addresses, copies, FALSE);
    for (auto& copy : copies)
        AddTo(list, std::move(copy));
}
