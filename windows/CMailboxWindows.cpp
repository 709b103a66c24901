#include "windows/CMailboxWindows.h"

#include "platform/win/WinMessages.h"
#include "store/CFolder.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "windows/CComponentFrame.h"
#include "windows/CMailboxFrame.h"
#include "windows/CViewerFrame.h"

void CMailboxWindows::UpdateViews(DWORD mailboxId, DWORD folderType)
{
    CMailboxFrame* frame = CMailboxFrame::Find(mailboxId);
    if (!frame)
        return;
    CFolder* folder = frame->GetSelectedFolder();
    if (folder && folder->GetRecord().dwFolderType == folderType)
        frame->FillMessageTree();
}

void CMailboxWindows::UpdateFrameTitle(DWORD mailboxId)
{
    if (CMailboxFrame* frame = CMailboxFrame::Find(mailboxId)) {
        frame->UpdateTitle();
        frame->UpdateToolTips();
    }
}

BOOL CMailboxWindows::OpenMailboxWindow(CMailboxDoc& mailbox)
{
    return CMailboxFrame::Open(mailbox) ? TRUE : FALSE;
}

BOOL CMailboxWindows::CloseMailboxWindow(DWORD mailboxId)
{
    CMailboxFrame* frame = CMailboxFrame::Find(mailboxId);
    if (!frame)
        return FALSE;
    frame->PostMessage(WM_CLOSE);
    return TRUE;
}

std::optional<CMailboxWindows::WindowFont> CMailboxWindows::GetMailboxWindowFont(DWORD mailboxId)
{
    CMailboxFrame* frame = CMailboxFrame::Find(mailboxId);
    if (!frame)
        return std::nullopt;
    LOGFONT lf;
    frame->GetFont(lf);
    return lf.ToBytes();
}

void CMailboxWindows::SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font)
{
    if (CMailboxFrame* frame = CMailboxFrame::Find(mailboxId))
        frame->SetFont(LOGFONT::FromBytes(font));
}

CMessageViewer* CMailboxWindows::CreateViewer(CMessage& message, QObject*)
{
    auto* viewer = new CViewerFrame(message);
    // A window that refused its creation has destroyed, and with that deleted, itself.
    return viewer->Load() ? viewer : nullptr;
}

BOOL CMailboxWindows::ShowComponent(CMsgComponent& component, ComponentView view)
{
    CMessage* message = component.GetMessage();
    auto* frame = message ? dynamic_cast<CComponentFrame*>(message->GetViewer()) : nullptr;
    if (!frame)
        return CKexStoreViews::ShowComponent(component, view);
    CDocument* document = nullptr;
    switch (view) {
    case ComponentView::FaxPages:
        document = frame->OpenFax(component);
        break;
    case ComponentView::DocumentImage:
        document = frame->OpenDocFile(component);
        break;
    case ComponentView::TextImage:
        document = frame->OpenTextImage(component);
        break;
    case ComponentView::TextEditor:
        document = frame->OpenText(component);
        break;
    }
    return document ? TRUE : FALSE;
}
