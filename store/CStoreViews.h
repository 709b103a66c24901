// CStoreViews: what the message store shows: the mailbox windows, the message viewers, the parts
// of a message on the screen, and printing.
//
// The store has neither windows nor print support; the windows layer implements this interface.
// The application installs its own until then, which shows nothing and prints through the
// fax-utility library and Qt's printer, and says in the error log what it could not show. Tests
// install a recording fake. The store never deletes the object or a viewer.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CStoreUser.h"

#include <optional>
#include <string>

class CMailboxDoc;
class CMessage;
class CMessageViewer;
class CMsgComponent;
class QObject;

class CStoreViews
{
public:
    using WindowFont = CStoreUser::WindowFont;
    enum class ComponentView
    {
        FaxPages,      // a fax part's pages
        DocumentImage, // a document part's fax image
        TextImage,     // a text part's fax image
        TextEditor,    // a text part in the editor
    };

    virtual ~CStoreViews() = default;

    // The mailbox window: shows the folder's messages anew when it is open; opens or activates
    // it; asks an open one to close (FALSE when none is open); refreshes its title and tool-tip
    // style; its font (none when it is not open) and a new font for it.
    virtual void UpdateViews(DWORD mailboxId, DWORD folderType) = 0;
    virtual BOOL OpenMailboxWindow(CMailboxDoc& mailbox) = 0;
    virtual BOOL CloseMailboxWindow(DWORD mailboxId) = 0;
    // The program ends: the mailbox's window and the viewers of its messages keep what is being
    // written and go at once, without asking, while the mailbox still stands.
    virtual void CloseWindowsForExit(CMailboxDoc& mailbox) = 0;
    virtual void UpdateFrameTitle(DWORD mailboxId) = 0;
    virtual std::optional<WindowFont> GetMailboxWindowFont(DWORD mailboxId) = 0;
    virtual void SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font) = 0;
    // The mailbox-properties sheet, run modally.
    virtual void ShowMailboxProperties(QObject* owner, CMailboxDoc& mailbox) = 0;
    // Creates and loads the viewer of a message; null when its window could not be made.
    virtual CMessageViewer* CreateViewer(CMessage& message, QObject* owner) = 0;
    // The message's viewer window opens (or comes to the front) and shows the part; FALSE when
    // it could not.
    virtual BOOL ShowComponent(CMsgComponent& component, ComponentView view) = 0;
    // The application's idle processing, once, so that windows repaint before long work.
    virtual void RunIdleOnce() = 0;

    // The pages of a fax file, all of them, on the named printer; TRUE when printed.
    virtual BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath) = 0;
    // A rich-text file on the named printer; TRUE when printed.
    virtual BOOL PrintRichText(const std::string& printer, const std::string& rtfPath) = 0;
};
