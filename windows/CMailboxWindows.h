// CMailboxWindows: the windows layer's side of what the message store shows: the mailbox
// windows (show a folder anew, open or close a mailbox's window, its title and font) and the
// viewers of messages and the parts shown in them. Printing and the properties sheet stay the
// application's until their windows exist. Start-up installs one (CKexApp::SetStoreViews).
#pragma once

#include "app/CKexStoreViews.h"

class CAppImageLists;
class CAppLine;
class CAppPaths;
class CResourceModuleStack;

class CMailboxWindows : public CKexStoreViews
{
public:
    // The line reaches the mailbox windows' message information, the paths the viewers' profile;
    // the images are the windows' tree pictures, the resource modules their texts' source.
    CMailboxWindows(CAppLine& line, CAppPaths& paths, const CAppImageLists& images,
                    CResourceModuleStack& resources)
        : m_line(line), m_paths(paths), m_images(images), m_resources(resources)
    {
    }

    // The open window of the mailbox refills its messages when it shows that folder.
    void UpdateViews(DWORD mailboxId, DWORD folderType) override;
    BOOL OpenMailboxWindow(CMailboxDoc& mailbox) override;
    // Asks the open window to close; FALSE when none is open.
    BOOL CloseMailboxWindow(DWORD mailboxId) override;
    // The viewers first (a text being written is saved), then the mailbox window.
    void CloseWindowsForExit(CMailboxDoc& mailbox) override;
    // The window takes changed settings: title and tool tips.
    void UpdateFrameTitle(DWORD mailboxId) override;
    std::optional<WindowFont> GetMailboxWindowFont(DWORD mailboxId) override;
    void SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font) override;
    // The message's viewer window, loaded; null when it cannot be made.
    CMessageViewer* CreateViewer(CMessage& message, QObject* owner) override;
    // A part opens in its message's viewer when the viewer is one of these windows.
    BOOL ShowComponent(CMsgComponent& component, ComponentView view) override;

private:
    CAppLine& m_line;
    CAppPaths& m_paths;
    const CAppImageLists& m_images;
    CResourceModuleStack& m_resources;
};
