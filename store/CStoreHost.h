// CStoreHost: what the message store needs of the application around it.
//
// The store is a library: it reaches the application object, the mailbox manager, the resource
// module and the user only through this narrow interface. The application installs its one
// implementation at start-up (InstallStoreHost) before any store object is made and removes it at
// exit; tests install a recording fake. The host owns the global mailbox data and the mailbox
// index; the store never deletes the host.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <optional>
#include <string>

class CMailboxData;
class CMailboxDoc;
class CTreeObject;
struct MAILBOX_RECORD;
struct StoreFileError;
class CMailboxIndex;
class CMsgComponent;

class CStoreHost
{
public:
    enum class MarkMode
    {
        OpenDocumentOnly, // set the modified flag of the mailbox's open document, if it is open
        OpenAndSave,      // open the mailbox, mark it modified and release it (which saves it)
    };
    enum class MessageLookup
    {
        MailboxNotOpen,
        NotFound,
        Found,
    };
    enum class DiskFullChoice
    {
        Retry,
        GiveUp,
    };

    enum class CreateMode
    {
        Fresh,     // a new mailbox: an old directory of the same number is deleted first
        KeepFiles, // a new record for an existing mailbox: its directory and files stay
    };
    // What keeps the message-information window on the screen.
    struct ScreenArea
    {
        int width;
        int height;
        int captionHeight;
    };

    virtual ~CStoreHost() = default;

    virtual CMailboxData& GetMailboxData() = 0;
    virtual CMailboxIndex& GetMailboxIndex() = 0;
    // The application's upgrade of old mailboxes is running.
    virtual bool IsUpgradingMailboxes() const = 0;
    // A string of the resource module by id; empty when it has none.
    virtual std::string LoadString(UINT id) = 0;
    // Country and area code of the current telephony location.
    virtual std::string GetCurrentCountryCode() = 0;
    virtual std::string GetCurrentCityCode() = 0;
    // The line the call handler makes outgoing calls on (its per-line configuration).
    virtual int GetOutgoingLineIndex() = 0;

    // Mailbox manager.
    virtual void MarkMailboxModified(DWORD mailboxId, MarkMode mode) = 0;
    virtual MessageLookup FindMessageInOpenMailbox(DWORD mailboxId, DWORD messageId) = 0;
    virtual void UpdateAllMailboxFrames() = 0;
    // The open document of the mailbox, loaded on its first open; every successful open is
    // matched by one CloseMailbox. Null when the index does not know the id or the load failed.
    virtual CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL checkPassword) = 0;
    virtual void CloseMailbox(DWORD mailboxId) = 0;
    virtual BOOL IsMailboxOpen(DWORD mailboxId) = 0;
    // Makes the mailbox's directory and, with fillDefaults, the defaults of a new record; 0.
    virtual int CreateMailbox(MAILBOX_RECORD& record, BOOL fillDefaults, CreateMode mode) = 0;
    // Registers the mailbox in the index and writes its first record file; 0, or -1 on failure.
    virtual int AddMailbox(MAILBOX_RECORD& record) = 0;
    // The mailbox directory, without a trailing separator.
    virtual std::string GetMailboxPath(DWORD mailboxId) = 0;
    // The default cover-page file of a mailbox's settings; empty when the mailbox cannot be
    // reached.
    virtual std::optional<std::string> GetDefaultCoverPageFile(DWORD mailboxId) = 0;

    // Line questions.
    virtual BOOL CanRecordConversation() = 0;
    virtual BOOL IsVoiceDeliveryEnabled() = 0;
    virtual ScreenArea GetScreenArea() = 0;

    // The phone panel: plays a component's sound file (0 when it started; the panel later calls
    // the component's PlaybackStopped), stops it, and refreshes the message counts.
    virtual int PlayMessage(const std::string& path, CTreeObject* component) = 0;
    virtual void StopMessagePlayback() = 0;
    virtual void UpdateMessageCount() = 0;

    // Printing and viewing of message parts; the store has neither print support nor windows.
    // The pages of a fax file, all of them, on the named printer; TRUE when printed.
    virtual BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath) = 0;
    // A rich-text file on the named printer; TRUE when printed.
    virtual BOOL PrintRichText(const std::string& printer, const std::string& rtfPath) = 0;
    enum class ComponentView
    {
        FaxPages,      // a fax part's pages
        DocumentImage, // a document part's fax image
        TextImage,     // a text part's fax image
        TextEditor,    // a text part in the editor
    };
    // The message's viewer window opens (or comes to the front) and shows the part; FALSE when
    // it could not.
    virtual BOOL ShowComponent(CMsgComponent& component, ComponentView view) = 0;

    // The user.
    virtual void PlayErrorSound() = 0;
    // A warning message box with a string of the resource module.
    virtual void ShowWarning(UINT stringId) = 0;
    virtual void ShowWarningText(const std::string& text) = 0;
    // A Yes/No question with the warning icon; TRUE for Yes.
    virtual BOOL AskYesNo(UINT stringId) = 0;
    virtual BOOL AskYesNoText(const std::string& text) = 0;
    // The mailbox's record file could not be read and was moved aside to keptAs, with every
    // component file left in place; TRUE when the user wants a new empty record for the mailbox.
    virtual BOOL AskNewRecordAfterDamage(DWORD mailboxId, const std::string& keptAs) = 0;
    // The password dialog in verify mode: TRUE once the user typed a password that matches,
    // FALSE when the user cancels.
    virtual BOOL VerifyPassword(const std::string& title, UINT errorId,
                                const std::function<bool(const std::string&)>& matches) = 0;
    // The save-file dialog; the chosen path, nothing on Cancel.
    virtual std::optional<std::string> ChooseSaveFile(UINT descriptionId, UINT titleId) = 0;

    // A stored file could not be written for want of disk space: the user is told (message 6404,
    // then question 6405 on Cancel) and chooses whether to try again.
    virtual DiskFullChoice AskAfterDiskFull() = 0;
    // A save made by a change (autosave) failed for another reason, or the user gave up after a
    // full disk; the data stays modified in memory and the file as it was.
    virtual void ReportSaveFailure(const StoreFileError& error) = 0;
};

void InstallStoreHost(CStoreHost* host);
// The installed host; the store is used only while one is installed.
CStoreHost& StoreHost();
