/*
 * Carries requests about a mailbox or its messages to the frame windows that show them. No window
 * pointer is kept here: a mailbox frame is looked up by mailbox id at each call, and a lookup that
 * finds none ends in no action, FALSE or an empty result. Viewers are reached through the message
 * that holds them and count only when they are a CComponentFrame. Opening a part therefore goes
 * from component to message to viewer, creating the viewer on the way if there is none.
 */
#include "windows/CMailboxWindows.h"

#include "platform/win/WinMessages.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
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
    // Folders are matched by type, not by identity. A frame with no selection or with another type
    // selected keeps its list.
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
    return CMailboxFrame::Open(mailbox, m_line, m_images, m_resources) ? TRUE : FALSE;
}

BOOL CMailboxWindows::CloseMailboxWindow(DWORD mailboxId)
{
    CMailboxFrame* frame = CMailboxFrame::Find(mailboxId);
    if (!frame)
        return FALSE;
    // Posted, not sent: the call returns before the window handles the message, so TRUE means a
    // frame was found, not that it is already gone.
    frame->PostMessage(WM_CLOSE);
    return TRUE;
}

void CMailboxWindows::CloseWindowsForExit(CMailboxDoc& mailbox)
{
    const DWORD mailboxId = mailbox.GetMailboxId();
    // The viewers are gathered before the first one closes, because closing may save a text or
    // release objects while the folders and messages are still being walked.
    std::vector<CComponentFrame*> viewers;
    for (const auto& folder : mailbox.GetFolders()) {
        CFolder::Position position = folder->GetFirstMessagePosition();
        while (CMessage* message = folder->GetNextMessage(position))
            if (auto* viewer = dynamic_cast<CComponentFrame*>(message->GetViewer()))
                viewers.push_back(viewer);
    }
    // Every viewer and the window hold the mailbox, so it stands until the last of them goes;
    // after that only its id is used.
    for (CComponentFrame* viewer : viewers)
        viewer->CloseForExit();
    if (CMailboxFrame* frame = CMailboxFrame::Find(mailboxId))
        frame->DestroyWindow();
}

std::optional<CMailboxWindows::WindowFont> CMailboxWindows::GetMailboxWindowFont(DWORD mailboxId)
{
    CMailboxFrame* frame = CMailboxFrame::Find(mailboxId);
    if (!frame)
        return std::nullopt;
    LOGFONT lf;
    frame->GetFont(lf);
    // The font crosses this interface as bytes; SetMailboxWindowFont turns them back with
    // FromBytes, so both must keep the same layout.
    return lf.ToBytes();
}

void CMailboxWindows::SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font)
{
    if (CMailboxFrame* frame = CMailboxFrame::Find(mailboxId))
        frame->SetFont(LOGFONT::FromBytes(font));
}

// The second parameter is ignored, so the caller's object does not become the owner of the viewer.
CMessageViewer* CMailboxWindows::CreateViewer(CMessage& message, QObject*)
{
    auto* viewer = new CViewerFrame(message, m_paths, m_images, m_resources);
    // A window that refused its creation has destroyed, and with that deleted, itself.
    return viewer->Load() ? viewer : nullptr;
}

BOOL CMailboxWindows::ShowComponent(CMsgComponent& component, ComponentView view)
{
    CMessage* message = component.GetMessage();
    if (!message)
        return FALSE;
    // A part opened from the mailbox window opens its message's viewer first.
    if (!message->GetViewer() && !message->OpenViewer(nullptr, SW_SHOWNORMAL, nullptr))
        return FALSE;
    // Asked for again, since OpenViewer may only just have set it. A viewer of another class gives
    // null here and the part is not shown.
    auto* frame = dynamic_cast<CComponentFrame*>(message->GetViewer());
    if (!frame)
        return FALSE;
    // Stays null for a view without a case below, which then returns FALSE like a failed open.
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
