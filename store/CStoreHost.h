// CStoreHost: what the message store needs of the application around it.
//
// The store is a library: it reaches the application object, the mailbox manager, the resource
// module and the user only through this narrow interface. The application installs its one
// implementation at start-up (InstallStoreHost) before any store object is made and removes it at
// exit; tests install a recording fake. The host owns the global mailbox data and the mailbox
// index; the store never deletes the host.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

class CMailboxData;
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
    enum class DiskFullChoice
    {
        Retry,
        GiveUp,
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
    // The default cover-page file of a mailbox's settings; empty when the mailbox cannot be
    // reached.
    virtual std::optional<std::string> GetDefaultCoverPageFile(DWORD mailboxId) = 0;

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
