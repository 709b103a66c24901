// CMessage: the viewer window, the bookkeeping of the one viewer a message has while it is open.
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMessageViewer.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreViews.h"

namespace {
// GetTransportTypes is compared for equality with this, so only a message whose single transport
// is the pager is refused a viewer.
constexpr DWORD kPagerOnly = CMsgAddress::kTypePager;
constexpr int kShowNormal = 1; // SW_SHOWNORMAL
constexpr int kShow = 5;       // SW_SHOW
} // namespace

// Clearing m_bDeletePending has to come before the release: if the window reports its destruction
// from within Destroy, OnViewerDestroyed would otherwise call DeletePermanently on a message
// already being destroyed.
CMessage::~CMessage()
{
    // The object goes while a window still counts on it: one request less, nothing deleted.
    m_bDeletePending = FALSE;
    if (m_pViewer != nullptr && m_nViewerRefs > 0)
        ReleaseViewer();
}

CMsgComponent* CMessage::GetFirstComponent() const
{
    return GetChildList().empty() ? nullptr
                                  : dynamic_cast<CMsgComponent*>(GetChildList().front().get());
}

// TRUE means one more reference was counted, to be given back with ReleaseViewer. An already open
// window is reused, so two successful calls need two releases before the window is destroyed.
BOOL CMessage::OpenViewer(QObject* owner, int showCommand, CMsgComponent* component)
{
    CStoreContext& context = Context();
    if (GetTransportTypes() == kPagerOnly)
        return FALSE;
    if (!IsHeldByOwner()) {
        // A system-reference copy: the real message opens, with the part at the same place.
        const DWORD owning = m_Header.dwMailboxId;
        CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, TRUE);
        if (mailbox == nullptr)
            return FALSE;
        BOOL opened = FALSE;
        if (CMessage* real = mailbox->FindMessage(m_Header.dwMessageId)) {
            CMsgComponent* mapped = nullptr;
            const ChildList& mine = GetChildList();
            const ChildList& theirs = real->GetChildList();
            // The copy has its own component objects, so the part is matched by its index in both
            // child lists. A null component, or one with no counterpart, opens the message without
            // a part.
            for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
                if (mine[i].get() == component) {
                    mapped = dynamic_cast<CMsgComponent*>(theirs[i].get());
                    break;
                }
            }
            opened = real->OpenViewer(owner, showCommand, mapped);
        }
        CMailboxDoc::CloseMailbox(context, owning);
        return opened;
    }
    if (m_pViewer != nullptr) {
        // Under Win32, SW_SHOWNORMAL restores a maximised window to its normal size, while SW_SHOW
        // leaves size and position alone. A hidden or minimised window keeps the command it was
        // given.
        if (m_pViewer->IsShownNormally() && showCommand == kShowNormal)
            showCommand = kShow;
        m_pViewer->Activate(showCommand);
    } else {
        if (m_wViewable != 1)
            return FALSE;
        m_pViewer = context.Views().CreateViewer(*this, owner);
        if (m_pViewer == nullptr)
            return FALSE;
        m_bViewerOpen = TRUE;
        m_pViewer->Show(showCommand);
    }
    if (component != nullptr)
        m_pViewer->OpenComponent(component);
    ++m_nViewerRefs;
    return TRUE;
}

// Only the release that takes the count from 1 to 0 destroys the window. Releases arriving after
// OnViewerDestroyed has zeroed the count do nothing.
BOOL CMessage::ReleaseViewer()
{
    if (m_nViewerRefs > 0 && --m_nViewerRefs == 0 && m_pViewer != nullptr)
        m_pViewer->Destroy();
    return TRUE;
}

void CMessage::OnViewerDestroyed()
{
    m_bViewerOpen = FALSE;
    m_pViewer = nullptr;
    m_nViewerRefs = 0;
    // The deferred deletion runs last, once the viewer state is cleared, so nothing here touches
    // the message after it.
    if (m_bDeletePending)
        DeletePermanently();
}

void CMessage::RefreshViewer()
{
    if (m_pViewer == nullptr)
        return;
    m_pViewer->UpdateToolTips();
    m_pViewer->RefreshHeader();
    m_pViewer->FillComponentTree();
}
