// COutgoing: preparation for transport. Which parts the transports of the addresses carry, the
// rendering of the others into a form they carry, and the cover page as the first part.
#include "resources/module/StoreIds.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "store/StoreFiles.h"
#include "store/StoreText.h"

namespace {

constexpr DWORD kPagerOnly = CMsgAddress::kTypePager;

} // namespace

// Asks each part whether it is ready for all the transports of the addresses together. A message
// for pagers alone is ready whatever its parts; one that also has another kind of address goes
// through the full check.
BOOL COutgoing::IsPrepared()
{
    const DWORD types = GetTransportTypes();
    if (types == kPagerOnly)
        return TRUE;
    const BOOL coverPage = NeedsCoverPage();
    if (GetChildList().empty() && !coverPage)
        return FALSE;
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        if (part != nullptr && !part->IsPrepared(types))
            return FALSE;
    }
    // When a cover page is wanted, ready parts are not enough: the generated page must already
    // stand first.
    if (coverPage)
        return GetCoverPage() != nullptr;
    return TRUE;
}

BOOL COutgoing::PrepareForTransmission(QObject* owner)
{
    // Dropping the page makes IsPrepared fail whenever one is wanted, so a fresh page is made for
    // the present addresses and note instead of an outdated one being kept.
    DropCoverPage();
    if (IsPrepared())
        return TRUE;
    // While this is set IsFree is false, so QueryCommand disables Address, Send, Schedule, Delete
    // and Undelete. It has to be set before the idle run and cleared again before returning.
    m_bPreparing = TRUE;
    Context().Views().RunIdleOnce();
    const DWORD types = GetTransportTypes();
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        if (part == nullptr || part->IsPrepared(types))
            continue;
        // Each part reports its own failure; the others are prepared all the same.
        const int code = part->PrepareForTransmission(types);
        // A caller that passes no owner gets no message about a part, only the final result.
        if (code != 0 && owner != nullptr)
            part->ReportPrepareError(code, types);
    }
    // The cover page comes after the parts because it prints the page count, which has to be taken
    // from their rendered form.
    if (NeedsCoverPage() && !CreateCoverPage(nullptr)) {
        const UINT id =
            storefiles::FileExists(FindCoverPage(Context().Settings(), m_strCoverPageFile))
                ? IDS_COVER_PAGE_FAILED
                : IDS_COVER_PAGE_MISSING;
        Context().User().MessageBox(owner,
                                    FormatStoreString(Context(), id, {m_strCoverPageFile}, 512),
                                    CStoreUser::Buttons::Ok, CStoreUser::Icon::Exclamation);
    }
    m_bPreparing = FALSE;
    Refresh();
    // Asks again instead of adding up the failures, so one part that could not be rendered or a
    // missing cover page makes the result FALSE.
    return IsPrepared();
}

// With types 0 both counts are 0. Otherwise each part falls into exactly one of them, and children
// that are not parts fall into neither.
int COutgoing::CountTransportableComponents(DWORD types)
{
    if (types == 0)
        return 0;
    int count = 0;
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        count += part != nullptr && part->IsTransportable(types) ? 1 : 0;
    }
    return count;
}

int COutgoing::CountNonTransportableComponents(DWORD types)
{
    if (types == 0)
        return 0;
    int count = 0;
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        count += part != nullptr && !part->IsTransportable(types) ? 1 : 0;
    }
    return count;
}

void COutgoing::DeliveryChanged(BOOL statusChanged)
{
    // A message no mailbox holds yet has no store to tell.
    const DWORD holder = m_idHolderMailbox;
    if (holder == kNone)
        return;
    CStoreContext& context = Context();
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, holder, FALSE);
    if (mailbox == nullptr)
        return;
    const DWORD folder = m_Header.dwFolderId;
    // Only an Outbox message that is ready can affect when the mailbox next has something to send.
    // Send must therefore call UpdateNextSendTime itself after moving a message there.
    if (folder == CFolder::kOutbox && IsPrepared())
        mailbox->UpdateNextSendTime();
    if (statusChanged)
        mailbox->UpdateViews(folder);
    CMailboxDoc::CloseMailbox(context, holder);
}
