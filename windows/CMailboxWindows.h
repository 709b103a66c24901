// CMailboxWindows: what the message store asks of the mailbox windows: show a folder anew,
// open or close a mailbox's window, and its font. The application's store services pass these
// calls on here.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <optional>

class CMailboxDoc;

class CMailboxWindows
{
public:
    using WindowFont = std::array<BYTE, 60>;

    // The open window of the mailbox refills its messages when it shows that folder.
    static void UpdateViews(DWORD mailboxId, DWORD folderType);
    // Every open window takes the changed settings: title, tool tips, messages.
    static void UpdateAll();
    static BOOL OpenMailboxWindow(CMailboxDoc& mailbox);
    // Asks the open window to close; FALSE when none is open.
    static BOOL CloseMailboxWindow(DWORD mailboxId);
    static std::optional<WindowFont> GetMailboxWindowFont(DWORD mailboxId);
    static void SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font);
};
