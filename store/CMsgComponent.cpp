/*
 * Implements what the parts of a message have in common: storing and cloning, the menu commands,
 * the transport questions, and removing or saving a part. QueryCommand decides what is enabled,
 * and OnCommand carries it out through RemoveWithConfirm, SaveFileAs or the message's viewer. A
 * component reaches its message through its tree parent, and the mailbox through the message's
 * m_idHolderMailbox, so both can be null for a part outside a message.
 */
#include "store/CMsgComponent.h"

#include "resources/module/FaxPrinterIds.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "store/CRequestBack.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/StoreFiles.h"
#include "store/StoreText.h"

KX_IMPLEMENT_SERIAL(CMsgComponent, 1)

namespace {
constexpr WORD kStatusSending = 2;
constexpr int kDescriptionLimit = 512;

// An outgoing message with an address that a transport is sending to.
bool IsBeingSent(const CMessage& message)
{
    // Only outgoing messages are looked at; one address in either list with the sending status is
    // enough.
    if (message.GetType() != COutgoing::kType)
        return false;
    for (const CAddressList* list : {&message.GetRecipients(), &message.GetCopyRecipients()}) {
        for (const auto& address : *list) {
            if (address->m_wStatus == kStatusSending)
                return true;
        }
    }
    return false;
}
} // namespace

CMsgComponent::CMsgComponent()
{
    // A constructor cannot dispatch to a derived class's override, so the base version is named
    // outright.
    CTreeObject::Refresh();
}

CMsgComponent::CMsgComponent(const COMPONENT_IDS& ids)
{
    SetIds(ids);
    CTreeObject::Refresh();
}

void CMsgComponent::Serialize(CArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteValues(m_Ids.dwComponentId, m_Ids.dwMessageId);
        ar.WriteString(m_strReserved);
    } else {
        m_Ids.dwComponentId = ar.ReadDword();
        m_Ids.dwMessageId = ar.ReadDword();
        m_strReserved = ar.ReadString();
    }
    // Runs after storing as well as after loading.
    Refresh();
}

std::unique_ptr<CTreeObject> CMsgComponent::Clone() const
{
    // This makes a plain CMsgComponent, so a derived class needs its own Clone to keep its type.
    auto target = std::make_unique<CMsgComponent>(m_Ids);
    CloneInto(*target);
    return target;
}

void CMsgComponent::CloneInto(CTreeObject& target) const
{
    if (auto* component = dynamic_cast<CMsgComponent*>(&target))
        component->SetIds(m_Ids);
    CTreeObject::CloneInto(target);
}

CMessage* CMsgComponent::GetMessage() const
{
    return dynamic_cast<CMessage*>(GetParent());
}

CMailboxDoc* CMsgComponent::GetHolderMailbox() const
{
    const CMessage* message = GetMessage();
    return message ? CMailboxDoc::GetOpenMailbox(Context(), message->m_idHolderMailbox) : nullptr;
}

BOOL CMsgComponent::IsInRequestBack() const
{
    const CMessage* message = GetMessage();
    return message != nullptr && message->GetType() == CRequestBack::kType;
}

// Remove and save each have two ids, one for request-back messages and one for the others, and at
// most one of a pair is enabled. Removal is also blocked while the part is busy or a transport is
// sending the message.
BOOL CMsgComponent::QueryCommand(UINT id, BOOL* enabled)
{
    const CMessage* message = GetMessage();
    const bool requestBack = IsInRequestBack();
    switch (id) {
    case ID_COMPONENT_REMOVE:
        *enabled = !m_bBusy && !requestBack && !(message && IsBeingSent(*message));
        return TRUE;
    case ID_COMPONENT_SAVE_AS:
        *enabled = !requestBack;
        return TRUE;
    case ID_COMPONENT_REMOVE_REQUEST:
        *enabled = !m_bBusy && requestBack;
        return TRUE;
    case ID_COMPONENT_SAVE_AS_REQUEST:
        *enabled = requestBack;
        return TRUE;
    default:
        return CTreeObject::QueryCommand(id, enabled);
    }
}

BOOL CMsgComponent::OnCommand(UINT id, int* result)
{
    switch (id) {
    case ID_MESSAGE_OPEN:
        // The message is marked read even if the viewer then refuses to open, and the result is 0
        // either way.
        MarkMessageRead(TRUE);
        if (CMessage* message = GetMessage())
            message->OpenViewer(nullptr, 1, this);
        *result = 0;
        return TRUE;
    case ID_COMPONENT_REMOVE:
    case ID_COMPONENT_REMOVE_REQUEST:
        *result = RemoveWithConfirm();
        return TRUE;
    case ID_COMPONENT_SAVE_AS:
    case ID_COMPONENT_SAVE_AS_REQUEST:
        *result = SaveFileAs();
        return TRUE;
    default:
        *result = -1;
        return FALSE;
    }
}

// One common bit is enough: transports 6 against a mask of 2 gives TRUE, although only one of the
// two is possible.
BOOL CMsgComponent::IsTransportable(DWORD transports) const
{
    return (transports & GetTransportMasks().can) != 0;
}

BOOL CMsgComponent::CannotTransport(DWORD transports) const
{
    return (transports & GetTransportMasks().cannot) != 0;
}

BOOL CMsgComponent::NeedsConfirmation(DWORD transports) const
{
    return (transports & GetTransportMasks().ask) != 0;
}

BOOL CMsgComponent::IsPrepared(DWORD transports)
{
    return IsTransportable(transports);
}

// Nothing is rendered here: 0 means the part can go as it is, -1 that it cannot.
int CMsgComponent::PrepareForTransmission(DWORD transports)
{
    return IsTransportable(transports) ? 0 : -1;
}

// Only code -10 brings up a warning, so the -1 of PrepareForTransmission above passes silently.
void CMsgComponent::ReportPrepareError(int code, DWORD)
{
    if (code != -10)
        return;
    CStoreHost& host = Context().Host();
    const std::string text =
        FormatStoreString(Context(), IDS_RENDER_FAILED,
                          {FormatArg(GetDescription().c_str()),
                           FormatArg(host.LoadString(IDS_FAX_PRINTER_NAME).c_str())},
                          kDescriptionLimit);
    Context().User().ShowWarningText(text);
}

void CMsgComponent::MarkMessageRead(BOOL read)
{
    auto* message = dynamic_cast<CIncoming*>(GetParent());
    // The type is tested besides the cast, so a class derived from CIncoming with a type of its
    // own is left alone.
    if (message == nullptr || message->GetType() != CIncoming::kType)
        return;
    // Leaving early when nothing changes spares the refresh and keeps the message from being
    // marked modified.
    if (message->m_IncomingRec.bUnread == !read)
        return;
    message->m_IncomingRec.bUnread = !read;
    message->Refresh();
    message->MarkModified(TRUE);
}

// Returns 1 when the user declines, otherwise 0, even if no open mailbox was found. The component
// is not used after RemoveComponent, which may end its life.
int CMsgComponent::RemoveWithConfirm()
{
    if (!ConfirmRemove())
        return 1;
    if (CMailboxDoc* doc = GetHolderMailbox())
        doc->RemoveComponent(this);
    return 0;
}

int CMsgComponent::SaveFileAs()
{
    return SaveCopy(GetSaveSource(), IDS_SAVE_ANY_FILTER, {2, 3, false});
}

// Returns 0 once the copy is made, otherwise the caller's own code for a cancelled or a refused
// save. An empty copy function means a plain file copy.
int CMsgComponent::SaveCopy(const std::string& source, UINT descriptionId, SaveResults results,
                            const CopyFunction& copy)
{
    const std::optional<std::string> target =
        Context().User().ChooseSaveFile(descriptionId, IDS_SAVE_AS_TITLE);
    if (!target || target->empty())
        return results.cancelled;
    UINT refusal = 0;
    // The paths are compared before copying so that a file is never copied onto itself. Case is
    // ignored because Windows file names normally do not differ by case.
    if (storefiles::SamePathIgnoringCase(*target, source))
        refusal = IDS_SAME_FILE;
    else if (!(copy ? copy(source, *target) : storefiles::CopyFileWithTimes(source, *target)))
        refusal = IDS_COPY_FAILED;
    if (refusal == 0)
        return 0;
    if (results.errorSound)
        Context().User().PlayErrorSound();
    Context().User().ShowWarning(refusal);
    return results.refused;
}

BOOL CMsgComponent::AskYesNo(const std::string& text)
{
    return Context().User().AskYesNoText(text);
}
