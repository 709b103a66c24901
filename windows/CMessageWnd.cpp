/*
 * Draws unread messages in bold and opens a row on a double click. The click is reduced to a
 * mailbox id, a message id and perhaps a component id; the mailbox is then opened, the items are
 * found again by these ids, and the open command goes to the stored item. Once OpenMailbox has
 * succeeded, each way out must call CloseMailbox exactly once.
 */
#include "windows/CMessageWnd.h"

#include "app/CAppMailboxes.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreUser.h"

#include <QPainter>

namespace {

} // namespace

CMessageWnd::CMessageWnd(CAppMailboxes& mailboxes, const CAppImageLists& images,
                         const CResourceModuleStack& resources)
    : CTreeWnd(images, resources), m_mailboxes(mailboxes)
{
    SetTypeMask(kTypeMask);
}

bool CMessageWnd::IsBold(const CTreeObject& item) const
{
    const auto* incoming = dynamic_cast<const CIncoming*>(&item);
    return incoming && incoming->GetIncomingRecord().bUnread;
}

void CMessageWnd::PrepareFonts(QPainter& painter)
{
    // The list font, else what the window answers for its font; the items get both handles.
    HFONT font = GetListFont();
    if (!font)
        font = reinterpret_cast<HFONT>(const_cast<CMessageWnd*>(this)->SendMessage(WM_GETFONT));
    // Without a font both handles are null and the painter keeps the font it came with.
    if (!font) {
        m_info.hNormalFont = nullptr;
        m_info.hBoldFont = nullptr;
        return;
    }
    // Copies, so the heavier weight does not change the list's own font. m_info points at these
    // members, so its handles are valid only while this window lives.
    m_normalFont = *font;
    m_boldFont = *font;
    m_boldFont.setWeight(QFont::Black);
    painter.setFont(m_normalFont);
    m_info.hNormalFont = &m_normalFont;
    m_info.hBoldFont = &m_boldFont;
}

void CMessageWnd::OnLButtonDblClk()
{
    CTreeObject* selected = GetSelectedItem();
    if (!DoubleClickEnabled() || !selected)
        return;
    CTreeObject* node = selected;
    // Climbs from a selected part to its message; a row with no message above it ends at null and
    // nothing opens.
    while (node && !(node->GetType() & CMessage::kType))
        node = node->GetParent();
    auto* message = dynamic_cast<CMessage*>(node);
    if (!message)
        return;
    // Only ids are used once the mailbox is open, as the list's own objects may be out of date.
    const DWORD dwMailboxId = message->GetHeader()->dwMailboxId;
    const DWORD dwMessageId = message->GetHeader()->dwMessageId;
    const CMsgComponent* component = nullptr;
    if (selected->GetType() & CMsgComponent::kType)
        component = dynamic_cast<CMsgComponent*>(selected);
    else if (message->IsHeldByOwner() && m_info.pOptions && m_info.pOptions->bNoChildren)
        component = message->GetFirstComponent();
    // No value means the message itself is to be opened, which keeps that case apart from any real
    // component id.
    const std::optional<DWORD> componentId =
        component ? std::optional<DWORD>(component->GetIds().dwComponentId) : std::nullopt;

    CMailboxDoc* mailbox = m_mailboxes.OpenMailbox(dwMailboxId, TRUE);
    if (!mailbox)
        return;
    // The list may be older than the mailbox: both are looked up again.
    CMessage* found = mailbox->FindMessage(dwMessageId);
    if (!found) {
        // Released before the message box is shown, so the mailbox is not held while the user
        // reads it.
        m_mailboxes.CloseMailbox(dwMailboxId);
        StoreMessageBox(m_mailboxes.GetStoreContext(), GetWidget(), IDS_MESSAGE_GONE,
                        CStoreUser::Buttons::Ok, CStoreUser::Icon::Warning);
        CMailboxDoc::SyncSystemReferences(m_mailboxes.GetStoreContext(), dwMailboxId);
        return;
    }
    CMsgComponent* part = componentId ? mailbox->FindComponent(*componentId) : nullptr;
    if (componentId && !part) {
        m_mailboxes.CloseMailbox(dwMailboxId);
        return;
    }
    int result = 0;
    // The part is asked first; if it does not handle the command, the message opens instead.
    if (!part || !part->OnCommand(ID_MESSAGE_OPEN, &result))
        found->OnCommand(GetWidget(), ID_MESSAGE_OPEN, &result);
    m_mailboxes.CloseMailbox(dwMailboxId);
}

LRESULT CMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handler runs before the base class handles the press.
    if (message == WM_LBUTTONDOWN && m_press)
        m_press();
    return CTreeWnd::WindowProc(message, wParam, lParam);
}
