/*
 * Keeps the list of mailboxes in memory and in step with its file. Load reads into a second, empty
 * index and takes its entries over only on success; saving runs the same Serialize in the other
 * direction. Changes made here to stored data end in Changed, which marks the index modified and,
 * with autosave, saves at once. The cursor is a plain position in the list, so code that replaces
 * or shortens the list must also adjust it.
 */
#include "store/CMailboxIndex.h"

#include "store/CMailboxData.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/StoreClasses.h"

#include <algorithm>

namespace {

// 10 to the power of digits (at least 10), saturated far beyond any DWORD id.
std::uint64_t NumberRange(WORD digits)
{
    std::uint64_t range = 1;
    // Zero digits count as one. Four digits give 10000; from ten digits on the loop stops at
    // 10000000000, the first power above the largest DWORD, so no length can overflow the 64-bit
    // value.
    for (WORD i = 0; i < std::max<WORD>(digits, 1) && range <= 0xFFFFFFFFull; ++i)
        range *= 10;
    return range;
}

} // namespace

CMailboxIndex::CMailboxIndex(CStoreContext& context, const QString& name, BOOL autosave)
    : m_context(context), m_bAutoSave(autosave),
      m_strPath(QString::fromStdString(context.Host().GetDefaultDirectory()) + QLatin1Char('/') +
                name + QStringLiteral(".IDX"))
{
}

CMailboxIndex::CMailboxIndex(const CMailboxIndex& settings, EntryList entries)
    : m_context(settings.m_context), m_bAutoSave(settings.m_bAutoSave),
      m_strPath(settings.m_strPath), m_Entries(std::move(entries))
{
}

StoreFileResult CMailboxIndex::Load()
{
    // Read into a fresh index, so that a damaged file changes nothing here.
    CMailboxIndex loaded(*this, EntryList());
    StoreFileResult result =
        LoadArchiveFile(m_strPath, StoreClasses(), [&](CArchive& ar) { loaded.Serialize(ar); });
    if (!result) {
        // A missing file leaves nothing to protect; any other failure sets the flag that Save
        // passes on.
        m_bKeepDamagedFile = result.error().cause != StoreFileError::Cause::FileNotFound;
        return result;
    }
    m_Entries = std::move(loaded.m_Entries);
    // The old position belonged to the replaced list.
    m_iCurrent = -1;
    m_bKeepDamagedFile = FALSE;
    // An older index stays modified, so that its next save writes the current format.
    m_bModified = loaded.m_bModified;
    CMailboxData& data = m_context.Host().GetMailboxData();
    // Only now, with the whole file read, do the values of an old index reach the shared mailbox
    // data, so a file that fails halfway leaves that data alone too.
    if (loaded.m_oldNumberLength)
        data.SetMailboxNumberLength(*loaded.m_oldNumberLength);
    if (const auto& c = loaded.m_oldCounters)
        data.SetCountersFromOldIndex(c->first, c->messageId, c->componentId, c->reserved1);
    return {};
}

StoreFileResult CMailboxIndex::Save()
{
    return SaveModifiedFile(m_context, m_strPath, m_bModified, m_bKeepDamagedFile, m_bSaveRefused,
                            [&](CArchive& ar) { Serialize(ar); });
}

std::optional<StoreFileResult> CMailboxIndex::RetryRefusedSave()
{
    return RetryRefusedFile(m_strPath, m_bModified, m_bSaveRefused,
                            [&](CArchive& ar) { Serialize(ar); });
}

// Without autosave the flag is the only trace of the change until someone calls Save. A failed
// save is reported to the user object and not to the caller, so AddEntry still returns 0 then.
void CMailboxIndex::Changed()
{
    m_bModified = TRUE;
    if (!m_bAutoSave)
        return;
    if (StoreFileResult result = Save(); !result)
        m_context.User().ReportSaveFailure(result.error());
}

void CMailboxIndex::Serialize(CArchive& ar)
{
    // Old entries hold no send time and ask the archive's context for the current one, so it must
    // be set before the list is read.
    ar.SetContext(m_context);
    if (ar.IsStoring()) {
        ar.WriteDword(kMagic);
        ar.WriteWord(kCurrentVersion);
        ar.WriteList(m_Entries);
        return;
    }
    // After the magic number comes the version. Without the magic number the file is version 1 and
    // this value is already the first counter. Versions 1 and 2 with a magic number keep that
    // counter behind the header, version 2 after one more word for the number length.
    DWORD first = ar.ReadDword();
    WORD version = 1;
    if (first == kMagic) {
        version = ar.ReadWord();
        if (version == 0 || version > kCurrentVersion) {
            ar.SetError(ArchiveError::BadData);
            return;
        }
        if (version == 2) {
            m_oldNumberLength = ar.ReadWord();
            m_bModified = TRUE;
        }
        if (version < 3)
            first = ar.ReadDword();
    }
    if (version < 3) {
        // Values in braces are evaluated from left to right, which keeps the two reads in file
        // order.
        OldCounters counters{static_cast<LONG>(first), ar.ReadLong(), ar.ReadLong(), 0};
        counters.reserved1 = ar.ReadWord();
        m_oldCounters = counters;
        m_bModified = TRUE;
    }
    // The entries look up this version to choose their own layout, so it must be in the load state
    // before ReadList.
    CArchive::LoadState state = ar.GetLoadState();
    state.wIndexVersion = version;
    ar.SetLoadState(state);
    ar.ReadList(m_Entries);
}

// The first match in list order wins. The pointer survives AddEntry, because the list holds
// pointers to the entries, but not the entry's removal or a successful Load.
CMailboxIndexEntry* CMailboxIndex::FindEntry(DWORD id) const
{
    for (const auto& entry : m_Entries) {
        if (entry->m_dwMailboxId == id)
            return entry.get();
    }
    return nullptr;
}

std::string CMailboxIndex::GetMailboxFilename(DWORD id) const
{
    const CMailboxIndexEntry* entry = FindEntry(id);
    return entry ? entry->m_strFilename : std::string();
}

std::string CMailboxIndex::GetMailboxName(DWORD id) const
{
    const CMailboxIndexEntry* entry = FindEntry(id);
    return entry ? entry->m_strName : std::string();
}

// The smallest unused id from 1 up: with 1, 2 and 4 taken it gives 3, so the id of a removed
// mailbox is handed out again.
DWORD CMailboxIndex::GetFreeMailboxId() const
{
    DWORD id = 1;
    while (FindEntry(id) != nullptr)
        ++id;
    return id;
}

BOOL CMailboxIndex::HasFreeNumber() const
{
    return m_Entries.size() <
           NumberRange(m_context.Host().GetMailboxData().GetMailboxNumberLength());
}

// Three digits allow ids up to 999, so a single mailbox 1000 rules them out. An empty index
// accepts any length.
BOOL CMailboxIndex::CanUseNumberLength(WORD digits) const
{
    const std::uint64_t range = NumberRange(digits);
    return std::all_of(m_Entries.begin(), m_Entries.end(),
                       [&](const auto& entry) { return entry->m_dwMailboxId <= range - 1; });
}

// The entry must not be null, since every search dereferences it, and its id is not checked for
// duplicates. Appending leaves the cursor valid.
int CMailboxIndex::AddEntry(std::unique_ptr<CMailboxIndexEntry> entry)
{
    m_Entries.push_back(std::move(entry));
    Changed();
    return 0;
}

int CMailboxIndex::RemoveEntry(DWORD id)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                           [&](const auto& entry) { return entry->m_dwMailboxId == id; });
    if (it == m_Entries.end())
        return -1;
    const std::ptrdiff_t removed = it - m_Entries.begin();
    m_Entries.erase(it);
    // Keeps the cursor on its entry when an earlier one goes: position 3 becomes 2 after removing
    // position 1. Removing the current entry steps back by one, even to -1, so that MoveNext
    // reaches the entry that followed it.
    if (m_iCurrent >= removed)
        --m_iCurrent;
    Changed();
    return 0;
}

void CMailboxIndex::SetUnread(DWORD id, BOOL flag)
{
    CMailboxIndexEntry* entry = FindEntry(id);
    // An unchanged value returns early, which spares an autosaving index a needless write.
    if (entry == nullptr || entry->m_bUnread == flag)
        return;
    entry->m_bUnread = flag;
    Changed();
}

void CMailboxIndex::SetUnsent(DWORD id, BOOL flag)
{
    CMailboxIndexEntry* entry = FindEntry(id);
    if (entry == nullptr || entry->m_bUnsent == flag)
        return;
    entry->m_bUnsent = flag;
    Changed();
}

void CMailboxIndex::SetNextSendTime(DWORD id, CTime time)
{
    CMailboxIndexEntry* entry = FindEntry(id);
    if (entry == nullptr || entry->m_timeNextSend == time)
        return;
    entry->m_timeNextSend = time;
    Changed();
}

BOOL CMailboxIndex::GetUnread(DWORD id) const
{
    const CMailboxIndexEntry* entry = FindEntry(id);
    return entry ? entry->m_bUnread : FALSE;
}

BOOL CMailboxIndex::GetUnsent(DWORD id) const
{
    const CMailboxIndexEntry* entry = FindEntry(id);
    return entry ? entry->m_bUnsent : FALSE;
}

// The flag is not stored, so the index is not marked modified.
void CMailboxIndex::SetSendNow(DWORD id, BOOL flag)
{
    for (const auto& entry : m_Entries) {
        if (entry->m_dwMailboxId == id)
            entry->m_bSendNow = flag;
    }
}

CTime CMailboxIndex::GetEarliestSendTime() const
{
    // One year ahead is the answer when no unsent entry is due sooner.
    CTime earliest = m_context.Now() + 365LL * 24 * 60 * 60;
    for (const auto& entry : m_Entries) {
        if (entry->m_bUnsent && entry->m_timeNextSend < earliest)
            earliest = entry->m_timeNextSend;
    }
    return earliest;
}

// Looks for the entry whose time equals the earliest one; on a tie the first in the list wins. The
// mailbox need not be due yet. The result is -1 when nothing is unsent or all of it lies more than
// a year ahead.
LONG CMailboxIndex::GetNextMailboxToSend() const
{
    const CTime earliest = GetEarliestSendTime();
    for (const auto& entry : m_Entries) {
        if (entry->m_bUnsent && entry->m_timeNextSend == earliest)
            return static_cast<LONG>(entry->m_dwMailboxId);
    }
    return -1;
}

BOOL CMailboxIndex::AnyUnreadMail() const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [](const auto& entry) { return entry->m_bUnread != FALSE; });
}

BOOL CMailboxIndex::AnyUnsentMail() const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [](const auto& entry) { return entry->m_bUnsent != FALSE; });
}

// An unknown id leaves the cursor where it was.
BOOL CMailboxIndex::SelectEntry(DWORD id)
{
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i]->m_dwMailboxId == id) {
            m_iCurrent = static_cast<std::ptrdiff_t>(i);
            return TRUE;
        }
    }
    return FALSE;
}

void CMailboxIndex::MoveNext()
{
    if (m_Entries.empty())
        return;
    const auto count = static_cast<std::ptrdiff_t>(m_Entries.size());
    // From -1 this gives 0, and from the last entry it wraps to the first.
    m_iCurrent = (m_iCurrent + 1) % count;
}

void CMailboxIndex::MovePrev()
{
    if (m_Entries.empty())
        return;
    const auto count = static_cast<std::ptrdiff_t>(m_Entries.size());
    m_iCurrent = m_iCurrent <= 0 ? count - 1 : m_iCurrent - 1;
}

void CMailboxIndex::SetPosition(std::size_t position)
{
    // With three entries, position 2 sets the cursor to 1 and MoveNext then reaches entry 2. A
    // position past the end is cut to the count, so MoveNext wraps to the first entry.
    m_iCurrent = static_cast<std::ptrdiff_t>(std::min(position, m_Entries.size())) - 1;
}

// Stays FALSE for an empty index, so a walk that waits for it must check IsEmpty first.
BOOL CMailboxIndex::IsCurrentFirst() const
{
    return !m_Entries.empty() && m_iCurrent == 0;
}

BOOL CMailboxIndex::IsCurrentLast() const
{
    // In an empty index the cursor -1 would equal the count less one, hence the separate check.
    return !m_Entries.empty() && m_iCurrent == static_cast<std::ptrdiff_t>(m_Entries.size()) - 1;
}

CMailboxIndexEntry* CMailboxIndex::GetCurrentEntry() const
{
    if (m_iCurrent < 0 || m_iCurrent >= static_cast<std::ptrdiff_t>(m_Entries.size()))
        return nullptr;
    return m_Entries[static_cast<std::size_t>(m_iCurrent)].get();
}
