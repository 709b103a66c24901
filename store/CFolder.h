// CFolder: one folder of a mailbox (Inbox, Outbox, Sent Mail, Drafts, ...), a tree node whose
// children are the messages filed in it.
//
// The folder knows its type (unique within its mailbox, so also its id), its mailbox and its
// name, decides whether the folder tree shows it, and writes its record into the mailbox file in
// front of its messages. The mailbox document owns its folders; a folder owns its messages.
#pragma once

#include "store/CTreeObject.h"

class QObject;

#include <cstddef>
#include <string>

class CMessage;

struct FOLDER_RECORD
{
    DWORD dwFolderType = 0;
    DWORD dwMailboxId = 0;
    std::string strName;
    std::string strReserved1;
    WORD wReserved = 1;
    std::string strReserved2;
};

class CFolder : public CTreeObject
{
    KX_DECLARE_SERIAL(CFolder)

public:
    static constexpr DWORD kType = 1;
    enum : DWORD
    {
        kInbox = 1,
        kOutbox = 2,
        kSentMail = 3,
        kOldFaxQueue = 4,
        kFaxOnDemand = 5,
        kDrafts = 6,
        kDeleted = 7,
        kConversation = 9,
        kType10 = 10,
    };
    // A walk over children of one kind: the index of the next one, kEnd when there is none.
    using Position = std::ptrdiff_t;
    static constexpr Position kEnd = -1;

    CFolder();
    // Takes type, mailbox id and name of the record; the reserved fields start as in a new folder.
    CFolder(CStoreContext& context, const FOLDER_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    void Refresh() override;
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    // Command 45107 (empty the folder): result 0 done, 1 cancelled; TRUE when handled. Any
    // other command: result -1, FALSE.
    BOOL OnCommand(QObject* owner, UINT id, int* result);

    // Asks (unless Shift is held), then deletes the folder's messages; reports messages that
    // refused. 0 done, 1 cancelled.
    int EmptyFolder(QObject* owner);
    BOOL ConfirmEmpty(QObject* owner);
    // Deletes every message of this folder's own mailbox (reference copies in the system mailbox
    // stay); FALSE when a message refused, which stays in the folder.
    BOOL DeleteAllMessages();

    Position GetFirstMessagePosition() const;
    CMessage* GetNextMessage(Position& position) const;
    Position GetFirstSubfolderPosition() const;
    CFolder* GetNextSubfolder(Position& position) const;
    // The open viewer of every message, in the sub-folders first, shows its message anew.
    void RefreshMessages();

    const FOLDER_RECORD& GetRecord() const { return m_Rec; }
    // Takes a changed name and marks the mailbox modified (opening it); else changes nothing.
    void SetRecord(const FOLDER_RECORD& record);
    // open TRUE: opens the mailbox, marks it and releases it, which saves it; FALSE: the caller
    // holds the mailbox open, and only its modified flag is set.
    void MarkMailboxModified(BOOL open);
    BOOL HoldsMessages() const;

    DWORD m_nSelectedMessageId = 0xFFFFFFFF; // not stored

protected:
    std::string Describe() const override;

private:
    Position NextWithBits(Position from, DWORD bits) const;

    FOLDER_RECORD m_Rec;
};

// The default name of a standard folder type (resource string, else its literal); empty for
// types without one.
std::string DefaultFolderName(DWORD folderType);
