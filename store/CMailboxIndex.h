// CMailboxIndex: the list of all mailboxes, kept in "MAILBOX.IDX" in the data directory.
//
// Per mailbox an entry (CMailboxIndexEntry, owned here) with its id, record-file path, name,
// unread and unsent flags, next send time and pager countdown; a current-mailbox cursor for the
// panel's mailbox keys. The application owns the one instance (through CStoreHost); the panel,
// the call handler, the mailbox documents and the upgrade use it. With autosave every change
// saves the file at once; a failed save is reported through the host and keeps the index modified.
#pragma once

#include "store/CMailboxIndexEntry.h"
#include "store/StoreFile.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CStoreContext;

class CMailboxIndex
{
public:
    static constexpr DWORD kMagic = 0xFADEDACE;
    static constexpr WORD kCurrentVersion = CArchive::kCurrentIndexVersion;
    using EntryList = std::vector<std::unique_ptr<CMailboxIndexEntry>>;

    // The file is <name>.IDX in the default data directory.
    CMailboxIndex(CStoreContext& context, const QString& name, BOOL autosave);

    // Reads the file. On any failure the entries in memory stay as they were; a file that exists
    // but cannot be read is kept: Save refuses to write over it until ForgetDamagedFile.
    [[nodiscard]] StoreFileResult Load();
    [[nodiscard]] StoreFileResult Save();
    // A save the full disk refused, tried again without asking anyone; nothing when none was.
    [[nodiscard]] std::optional<StoreFileResult> RetryRefusedSave();
    const QString& GetPath() const { return m_strPath; }
    void Serialize(CArchive& ar);

    CMailboxIndexEntry* FindEntry(DWORD id) const;
    std::string GetMailboxFilename(DWORD id) const;
    std::string GetMailboxName(DWORD id) const;
    WORD GetCount() const { return static_cast<WORD>(m_Entries.size()); }
    BOOL IsEmpty() const { return m_Entries.empty(); }
    const EntryList& GetEntries() const { return m_Entries; }
    DWORD GetFreeMailboxId() const;
    BOOL HasFreeNumber() const;
    BOOL CanUseNumberLength(WORD digits) const;

    int AddEntry(std::unique_ptr<CMailboxIndexEntry> entry);
    int RemoveEntry(DWORD id);
    void SetUnread(DWORD id, BOOL flag);
    void SetUnsent(DWORD id, BOOL flag);
    void SetNextSendTime(DWORD id, CTime time);
    BOOL GetUnread(DWORD id) const;
    BOOL GetUnsent(DWORD id) const;
    void SetSendNow(DWORD id, BOOL flag);
    // For the direct changes of the pager countdown, which then save through here.
    void SetModified() { m_bModified = TRUE; }
    BOOL IsModified() const { return m_bModified; }

    CTime GetEarliestSendTime() const;
    LONG GetNextMailboxToSend() const;
    BOOL AnyUnreadMail() const;
    BOOL AnyUnsentMail() const;

    // Current-mailbox cursor. SetPosition(i) places it before entry i, so that MoveNext makes
    // entry i current: a full walk is SetPosition(0), MoveNext, then MoveNext until
    // IsCurrentFirst.
    BOOL SelectEntry(DWORD id);
    void MoveNext();
    void MovePrev();
    void SetPosition(std::size_t position);
    BOOL IsCurrentFirst() const;
    BOOL IsCurrentLast() const;
    CMailboxIndexEntry* GetCurrentEntry() const;

private:
    struct OldCounters
    {
        LONG first;
        LONG messageId;
        LONG componentId;
        WORD reserved1;
    };

    // An empty index with the other's path and settings.
    CMailboxIndex(const CMailboxIndex& settings, EntryList entries);
    void Changed();

    CStoreContext& m_context;
    BOOL m_bAutoSave;
    BOOL m_bModified = FALSE;
    BOOL m_bKeepDamagedFile = FALSE;
    BOOL m_bSaveRefused = FALSE; // the full disk refused the last save
    QString m_strPath;
    EntryList m_Entries;
    // Index of the current entry; -1 before the head.
    std::ptrdiff_t m_iCurrent = -1;
    // What an old index hands to the global data once it has loaded completely.
    std::optional<WORD> m_oldNumberLength;
    std::optional<OldCounters> m_oldCounters;
};
