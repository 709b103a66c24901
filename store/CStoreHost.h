// CStoreHost: what the message store needs of the application around it.
//
// The store is a library: it reaches the application object, the mailbox manager, the resource
// module, the telephony location and the phone panel's playback only through this narrow
// interface; the user's side goes through CStoreUser and CStoreViews. The application makes its
// one implementation at start-up, before any store object, and hands it to the store in the
// store's context (CStoreContext); tests use a recording fake. The host owns the global mailbox
// data and the mailbox index; the store never deletes the host.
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
    // The default data directory, without a trailing separator: stored paths under it are
    // written with "<<DefDir>>".
    virtual std::string GetDefaultDirectory() = 0;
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
    // Every open mailbox window refreshes its title and tool-tip style.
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

    // The phone panel: plays a component's sound file (once it started, the panel later calls
    // the component's PlaybackStopped), stops it, and refreshes the message counts.
    enum class Playback
    {
        Started,
        NoSoundDevice, // the computer has no sound device to play it on
        Failed,
    };
    virtual Playback PlayMessage(const std::string& path, CTreeObject* component) = 0;
    virtual void StopMessagePlayback() = 0;
    // Milliseconds played of the component's sound; none when it is not playing.
    virtual std::optional<DWORD> GetPlaybackPosition(const CTreeObject* component) = 0;
    virtual void UpdateMessageCount() = 0;
};
