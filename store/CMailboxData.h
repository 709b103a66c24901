// CMailboxData: what all mailboxes share, kept in "MAILBOX.DAT" in the data directory.
//
// The counters from which message and component ids are drawn and the number of digits of
// mailbox numbers. The application owns the one instance (through CStoreHost); the mailbox index,
// the messages and components draw ids from it.
#pragma once

#include "store/DeferredSave.h"
#include "store/StoreFile.h"

#include <QString>
#include <optional>

class CStoreContext;

class CMailboxData
{
public:
    static constexpr WORD kCurrentVersion = 3;

    // The file is <name>.DAT in the default data directory.
    CMailboxData(CStoreContext& context, const QString& name, BOOL autosave);

    void SetDefaults();
    // Reads the file. On any failure nothing in memory changes; a file that exists but cannot be
    // read is kept: Save refuses to write over it until ForgetDamagedFile.
    [[nodiscard]] StoreFileResult Load();
    // Writes the file while it is modified. A failure keeps the modified flag.
    [[nodiscard]] StoreFileResult Save();
    // A save the full disk refused, tried again without asking anyone; nothing when none was.
    [[nodiscard]] std::optional<StoreFileResult> RetryRefusedSave();

    // Each draw is saved at once, unless an IdBatch is open.
    LONG NextMessageId();
    LONG NextComponentId();
    // IdBatch (below): the ids drawn while one lives are saved together.
    BOOL SetMailboxNumberLength(WORD digits);
    WORD GetMailboxNumberLength() const { return m_wMailboxNumberLength; }

    // Set by an old mailbox index, which kept these here (and by the upgrade); each counter keeps
    // the larger of its own value and the given one, so ids never repeat.
    void SetCountersFromOldIndex(LONG first, LONG messageId, LONG componentId, WORD reserved1);
    // Raises the message and component counters to at least the given ids (ids in use).
    void CountAtLeast(LONG messageId, LONG componentId);

    void Serialize(CArchive& ar);

    const QString& GetPath() const { return m_strPath; }
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL modified) { m_bModified = modified; }
    LONG GetFirstCounter() const { return m_lFirstCounter; }
    LONG GetMessageIdCounter() const { return m_lMessageId; }
    LONG GetComponentIdCounter() const { return m_lComponentId; }
    std::int32_t GetReserved1() const { return m_wReserved1; }
    std::int32_t GetReserved2() const { return m_wReserved2; }

private:
    // Save for a change: a failure is reported to the user through the host.
    void AutoSave();
    // Saves a drawn id now, or when the open batches end.
    void SaveDrawnId();

    CStoreContext* m_pContext;
    BOOL m_bAutoSave;
    BOOL m_bModified = TRUE;
    BOOL m_bKeepDamagedFile = FALSE;
    BOOL m_bSaveRefused = FALSE; // the full disk refused the last save
    QString m_strPath;
    LONG m_lFirstCounter = 50;
    LONG m_lMessageId = 50;
    LONG m_lComponentId = 0;
    std::int32_t m_wReserved1 = 0;
    std::int32_t m_wReserved2 = 0;
    WORD m_wMailboxNumberLength = 1;
    DeferredSave m_idBatches; // holds the save of a drawn id while an IdBatch is open

public:
    // The ids drawn while one lives (batches nest) are saved together once the outermost ends,
    // instead of a save for each: open one only where nothing that holds the ids is written
    // before it ends, so the counters still reach the disk first.
    using IdBatch =
        DeferredSave::Batch<CMailboxData, &CMailboxData::m_idBatches, &CMailboxData::AutoSave>;
};
