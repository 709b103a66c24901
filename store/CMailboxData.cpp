/*
 * Keeps the counters for message and component ids and the mailbox number length, and stores them
 * in one .DAT file. Drawing an id steps its counter, marks the data modified and saves at once
 * unless a batch holds the save back. Load replaces the object only after a successful read;
 * loading and saving share Serialize, so both sides of it must keep the same field order.
 */
#include "store/CMailboxData.h"

#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"

#include <algorithm>
#include <limits>
#include <utility>

CMailboxData::CMailboxData(CStoreContext& context, const QString& name, BOOL autosave)
    : m_pContext(&context), m_bAutoSave(autosave),
      m_strPath(QString::fromStdString(context.Host().GetDefaultDirectory()) + QLatin1Char('/') +
                name + QStringLiteral(".DAT"))
{
    SetDefaults();
}

void CMailboxData::SetDefaults()
{
    m_lFirstCounter = 50;
    m_lMessageId = 50;
    m_lComponentId = 0;
    m_wReserved1 = 0;
    m_wReserved2 = 0;
    m_wMailboxNumberLength = 1;
    // Defaults count as a change, so an object that never loaded a file is still marked for
    // saving.
    m_bModified = TRUE;
}

StoreFileResult CMailboxData::Load()
{
    // Read into a fresh object, so a damaged file changes nothing here.
    CMailboxData loaded(*this);
    loaded.SetDefaults();
    StoreFileResult result =
        LoadArchiveFile(m_strPath, {}, [&](CArchive& ar) { loaded.Serialize(ar); });
    if (!result) {
        // A missing file leaves nothing to keep; any other cause sets the flag that Save hands on.
        m_bKeepDamagedFile = result.error().cause != StoreFileError::Cause::FileNotFound;
        return result;
    }
    *this = loaded;
    m_bKeepDamagedFile = FALSE;
    // Needed after the assignment, which also brought over the modified mark that SetDefaults had
    // set in the fresh object.
    m_bModified = FALSE;
    return {};
}

StoreFileResult CMailboxData::Save()
{
    return SaveModifiedFile(*m_pContext, m_strPath, m_bModified, m_bKeepDamagedFile, m_bSaveRefused,
                            [&](CArchive& ar) { Serialize(ar); });
}

std::optional<StoreFileResult> CMailboxData::RetryRefusedSave()
{
    return RetryRefusedFile(m_strPath, m_bModified, m_bSaveRefused,
                            [&](CArchive& ar) { Serialize(ar); });
}

void CMailboxData::AutoSave()
{
    if (StoreFileResult result = Save(); !result)
        m_pContext->User().ReportSaveFailure(result.error());
}

LONG CMailboxData::NextMessageId()
{
    // The sum is taken in 64 bits so that stepping past the largest LONG cannot overflow. The
    // default of 50 gives 51 as the first id; the maximum, or a negative counter from a file,
    // leads to 51 again.
    const std::int64_t next = std::int64_t{m_lMessageId} + 1;
    m_lMessageId = next > std::numeric_limits<LONG>::max() ? 51 : static_cast<LONG>(next);
    if (m_lMessageId <= 0)
        m_lMessageId = 51;
    m_bModified = TRUE;
    // A failed save keeps the data modified, so the stepped counter goes out with the next save;
    // ids stay unique for the run either way.
    SaveDrawnId();
    return m_lMessageId;
}

LONG CMailboxData::NextComponentId()
{
    // Here numbering starts over at 0: a fresh counter gives 1, the maximum gives 0, and a loaded
    // -7 steps to -6 and becomes 0.
    const std::int64_t next = std::int64_t{m_lComponentId} + 1;
    m_lComponentId = next > std::numeric_limits<LONG>::max() ? 0 : static_cast<LONG>(next);
    if (m_lComponentId < 0)
        m_lComponentId = 0;
    m_bModified = TRUE;
    SaveDrawnId();
    return m_lComponentId;
}

void CMailboxData::SaveDrawnId()
{
    if (!m_idBatches.Hold())
        AutoSave();
}

BOOL CMailboxData::SetMailboxNumberLength(WORD digits)
{
    if (!m_pContext->Host().GetMailboxIndex().CanUseNumberLength(digits))
        return FALSE;
    if (m_wMailboxNumberLength == digits)
        return TRUE;
    m_wMailboxNumberLength = digits;
    m_bModified = TRUE;
    if (m_bAutoSave)
        AutoSave();
    m_pContext->Host().UpdateAllMailboxFrames();
    return TRUE;
}

void CMailboxData::SetCountersFromOldIndex(LONG first, LONG messageId, LONG componentId,
                                           WORD reserved1)
{
    // The global data may already count further than the old index did (a current MAILBOX.DAT
    // beside an old MAILBOX.IDX); lowering a counter would hand out its ids a second time.
    m_lFirstCounter = std::max(m_lFirstCounter, first);
    CountAtLeast(messageId, componentId);
    m_wReserved1 = reserved1;
}

// Only raises: with the message counter at 80, a 60 passed in leaves 80 and a 95 sets 95, so the
// next id drawn is 81 or 96.
void CMailboxData::CountAtLeast(LONG messageId, LONG componentId)
{
    m_lMessageId = std::max(m_lMessageId, messageId);
    m_lComponentId = std::max(m_lComponentId, componentId);
    m_bModified = TRUE;
}

void CMailboxData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteWord(kCurrentVersion);
        ar.WriteWord(m_wMailboxNumberLength);
        ar.WriteLong(m_lFirstCounter);
        ar.WriteLong(m_lMessageId);
        ar.WriteLong(m_lComponentId);
        ar.WriteWordOf(m_wReserved1);
        ar.WriteWordOf(m_wReserved2);
        return;
    }
    const WORD version = ar.ReadWord();
    // A later layout is refused before any field is read, since its order is not known here.
    if (version > kCurrentVersion) {
        ar.SetError(ArchiveError::BadData);
        return;
    }
    m_wMailboxNumberLength = ar.ReadWord();
    m_lFirstCounter = ar.ReadLong();
    m_lMessageId = ar.ReadLong();
    m_lComponentId = ar.ReadLong();
    m_wReserved1 = ar.ReadWord();
    if (version == 2)
        ar.Skip(2);
    // Version 2 has a value at this place that is passed over, version 3 has the reserved word;
    // anything before version 3 gets 0.
    m_wReserved2 = version < 3 ? 0 : ar.ReadWord();
    // Comes after the reads, so that during an upgrade the stored length is still consumed and
    // then replaced by 1.
    if (m_pContext->Host().IsUpgradingMailboxes())
        m_wMailboxNumberLength = 1;
}
