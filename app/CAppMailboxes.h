// CAppMailboxes: the mailbox manager as the windows, pages, panel and servers reach it.
//
// Mailbox documents are opened and released through it (every successful OpenMailbox is matched
// by one CloseMailbox of the same id), mailboxes are made and deleted, and the open mailboxes'
// windows are told of a change of settings. CKexApp's mailbox manager implements it; a window
// that opens a mailbox or reads the index is given it when it is made.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CStoreHost.h"

#include <string>

class CMailboxData;
class CMailboxDoc;
class CMailboxIndex;
class CStoreContext;
struct MAILBOX_RECORD;

class CAppMailboxes
{
public:
    virtual ~CAppMailboxes() = default;

    // The global data and the index; null while the message store is closed.
    virtual CMailboxData* GetMailboxData() const = 0;
    virtual CMailboxIndex* GetMailboxIndex() const = 0;
    // The context every mailbox document is made with; only while the message store is open.
    virtual CStoreContext& GetStoreContext() const = 0;

    // The open document of a mailbox, loaded on its first open; null for an id the index does
    // not know or a mailbox that cannot be loaded.
    virtual CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL bCheckPassword) = 0;
    // Releases one hold; the last release saves the document and destroys it.
    virtual void CloseMailbox(DWORD mailboxId) = 0;
    virtual BOOL IsMailboxOpen(DWORD mailboxId) const = 0;
    // Destroys every open document whatever its holders.
    virtual void CloseAllMailboxes() = 0;

    // Makes the mailbox directory with the default greeting (and the record's defaults when
    // asked): 0.
    virtual int CreateMailbox(MAILBOX_RECORD& record, BOOL bFillDefaults,
                              CStoreHost::CreateMode mode = CStoreHost::CreateMode::Fresh) = 0;
    // A new index entry and the first record file: 0, or -1 when it could not be written.
    virtual int AddMailbox(MAILBOX_RECORD& record) = 0;
    // The mailbox's directory and index entry go: 0, or -1 while the mailbox is open.
    virtual int DeleteMailbox(MAILBOX_RECORD& record) = 0;
    // The user's delete-mailbox command: 0 deleted, -1 refused.
    virtual int ConfirmDeleteMailbox(DWORD mailboxId) = 0;
    // "<data dir>/%08lu.mbx", without a trailing separator.
    virtual std::string GetMailboxPath(DWORD mailboxId) const = 0;

    // Every open mailbox window refreshes its title; every open viewer shows its message anew.
    virtual void UpdateAllMailboxFrames() = 0;
    virtual void RefreshAllMessageViews() = 0;

    // The sender details a new mailbox starts with, from the owner record the setup keeps.
    struct OwnerDetails
    {
        std::string strName, strCompany, strFax, strVoice, strAddress;
    };
    virtual OwnerDetails GetOwnerDetails() const = 0;
};
