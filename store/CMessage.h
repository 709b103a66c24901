// CMessage: a stored message, a node of a mailbox's tree whose children are its components.
//
// Identity (message id, the folder type that holds it, the owning mailbox), the originator and
// the recipient and copy-recipient lists, subject, times, deletion bookkeeping and the links of a
// group message to its Sent Mail copy. The base of CIncoming, COutgoing and CRequestBack, whose
// records follow this one in the mailbox file. The message owns its addresses and, as a tree
// node, its components; the folder that holds it owns the message.
#pragma once

#include "store/CMsgAddress.h"
#include "store/CTreeObject.h"

#include <vector>

class CMailboxDoc;
class CMessageViewer;
class CMsgComponent;
class QObject;

struct MSG_HEADER
{
    DWORD dwMessageId = 0;
    DWORD dwFolderId = 0;
    DWORD dwMailboxId = 0;
    CMsgAddress originator;
};

class CMessage : public CTreeObject
{
    KX_DECLARE_SERIAL(CMessage)

public:
    // Every message type has this bit; each kind adds its own.
    static constexpr DWORD kType = 0x40000000;
    static constexpr DWORD kNone = 0xFFFFFFFF; // -1: no id
    static constexpr WORD kCurrentVersion = 3;

    CMessage();
    // A new message of the store, made now.
    CMessage(CStoreContext& context, const MSG_HEADER& header);
    ~CMessage() override;

    void Serialize(CArchive& ar) override;
    int AddChild(std::unique_ptr<CTreeObject> child) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    void Refresh() override;

    MSG_HEADER* GetHeader() { return &m_Header; }
    const MSG_HEADER* GetHeader() const { return &m_Header; }
    void GetHeaderCopy(MSG_HEADER& header) const;
    void SetHeader(const MSG_HEADER& header);
    // Marks the holding mailbox modified: in its open document, or opened and saved.
    void MarkModified(BOOL open);
    void SetSubject(const std::string& subject);
    const std::string& GetSubject() const { return m_strSubject; }
    std::string GetOriginatorText() const;
    std::string FormatRecipients() const;
    std::string FormatCopyRecipients() const;
    DWORD GetTransportTypes() const;
    void UpdateGroupId();

    void AddRecipient(std::unique_ptr<CMsgAddress> address)
    {
        AddTo(m_Recipients, std::move(address));
    }
    BOOL RemoveRecipient(CMsgAddress* address) { return DetachRecipient(address) != nullptr; }
    std::unique_ptr<CMsgAddress> DetachRecipient(CMsgAddress* address)
    {
        return DetachFrom(m_Recipients, address);
    }
    void RemoveAllRecipients() { RemoveAllFrom(m_Recipients); }
    BOOL AddRecipients(const CAddressList& addresses)
    {
        AddCopiesTo(m_Recipients, addresses);
        return TRUE;
    }
    void CopyRecipientsFrom(const CMessage& other) { AddRecipients(other.m_Recipients); }
    void AddCopyRecipient(std::unique_ptr<CMsgAddress> address)
    {
        AddTo(m_CopyRecipients, std::move(address));
    }
    std::unique_ptr<CMsgAddress> DetachCopyRecipient(CMsgAddress* address)
    {
        return DetachFrom(m_CopyRecipients, address);
    }
    void RemoveAllCopyRecipients() { RemoveAllFrom(m_CopyRecipients); }
    BOOL AddCopyRecipients(const CAddressList& addresses)
    {
        AddCopiesTo(m_CopyRecipients, addresses);
        return TRUE;
    }
    void CopyCopyRecipientsFrom(const CMessage& other)
    {
        AddCopyRecipients(other.m_CopyRecipients);
    }
    const CAddressList& GetRecipients() const { return m_Recipients; }

    // Component operations (CMessageComponents.cpp).
    // Sets the message id of the message and of every component.
    void SetMessageId(DWORD id);
    // A file as a new component: an external sound part for a ".wav" file, else a document part
    // that names the file (which is not copied). The holding mailbox is saved.
    CMsgComponent* AttachFile(const std::string& path);
    // Takes out, with their files, the components that none of the message's transports can
    // carry; the number removed.
    int RemoveNonTransportableComponents();
    // What a copy of components could not copy: the source files, in order. A component whose
    // own file could not be copied is left out; a document's image or a text's image that could
    // not be copied leaves that path empty (it is rendered again when needed).
    struct CopyReport
    {
        std::vector<std::string> failedFiles;
        bool ok() const { return failedFiles.empty(); }
    };
    // Copies the components of source with their files into the directory of this message's
    // mailbox, with fresh component ids; removeExisting first deletes this message's own.
    [[nodiscard]] CopyReport CopyComponents(const CMessage& source, BOOL removeExisting);
    // Every component deletes its files (before the message or its components are thrown away).
    void DeleteComponentFiles();
    // The fax pages of all components.
    int GetPageCount();

    const CAddressList& GetCopyRecipients() const { return m_CopyRecipients; }

    // Components.
    CMsgComponent* GetFirstComponent() const;
    template <typename T> T* FindFirstComponent() const
    {
        for (const auto& child : GetChildList()) {
            if (auto* component = dynamic_cast<T*>(child.get()))
                return component;
        }
        return nullptr;
    }

    // Commands, viewing, printing and deletion.
    virtual BOOL OnCommand(QObject* owner, UINT id, int* result);
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    virtual BOOL OpenViewer(QObject* owner, int showCommand, CMsgComponent* component);
    // Whether a file may be attached: it exists.
    virtual BOOL CanOpenFile(QObject* owner, const std::string& path);
    CMessageViewer* GetViewer() const { return m_pViewer; }
    BOOL ReleaseViewer();
    void OnViewerDestroyed();
    void RefreshViewer();
    BOOL Print(const char* printer);
    virtual BOOL ConfirmDelete(QObject* owner);
    virtual BOOL Delete();
    BOOL DeletePermanently();
    BOOL RequestDelete();
    BOOL ConfirmUndelete(QObject* owner);
    BOOL Undelete();
    BOOL CanUndelete() const;
    BOOL WarnMixedContent(QObject* owner);
    BOOL WarnUntransportable(QObject* owner);
    BOOL AskUntransportable(QObject* owner);
    BOOL ConfirmRemoveEmptyComponents(QObject* owner, int* removed);
    // 0 the transports can carry the message, 1 sound and image parts mixed for a telephone
    // transport, 2 a sound part cannot be carried, 3 a document part cannot be carried.
    int CheckTransport(DWORD types);
    // Forwards a new Inbox message automatically; only incoming messages can.
    virtual BOOL AutoForward(const CMsgAddress&) { return FALSE; }
    // The message is held by its own mailbox (not a system-reference copy).
    BOOL IsHeldByOwner() const { return m_idHolderMailbox == m_Header.dwMailboxId; }

    MSG_HEADER m_Header;
    DWORD m_idHolderMailbox = kNone;
    BOOL m_bDeletePending = FALSE;
    std::string m_strSubject;
    CTime m_timeCreated;
    CTime m_timeDeleted;
    std::string m_strReserved1;
    DWORD m_idPrevFolder = kNone;
    DWORD m_idGroupOrigin = kNone;
    DWORD m_idGroup = kNone;
    std::string m_strReserved2;
    WORD m_wViewable = 1;
    BOOL m_bDeleting = FALSE;
    BOOL m_bForceDelete = FALSE;
    BOOL m_bPhoneLock = FALSE;
    BOOL m_bViewerOpen = FALSE;          // not stored
    CMessageViewer* m_pViewer = nullptr; // not stored; the message windows own it
    int m_nViewerRefs = 0;               // not stored

protected:
    std::string Describe() const override;
    // The version of the record being loaded (the mailbox file's tree-object version).
    static WORD LoadVersion(const CArchive& ar);
    int OnDeleteMessage(QObject* owner);
    int OnUndeleteMessage(QObject* owner);
    int OnRecordSound(QObject* owner);
    int OnNewTextPart();
    int OnAttachFile(QObject* owner);
    // Deleting removes the message for good rather than moving it to the Deleted folder.
    bool IsDeletedForGood(CMailboxDoc& mailbox) const;

private:
    // The list operations, each marking the mailbox modified.
    void AddTo(CAddressList& list, std::unique_ptr<CMsgAddress> address);
    std::unique_ptr<CMsgAddress> DetachFrom(CAddressList& list, CMsgAddress* address);
    void RemoveAllFrom(CAddressList& list);
    void AddCopiesTo(CAddressList& list, const CAddressList& addresses);
    void LoadOldAddress(CArchive& ar);
    std::string FormatList(const CAddressList& list) const;

    CAddressList m_Recipients;
    CAddressList m_CopyRecipients;
};

// The address type of a transport name of the oldest records; 0 for an empty or unknown name.
int TransportTypeFromName(const CStoreContext& context, const std::string& name);
