/*
 * Keeps persons and groups as rows of one SQLite table, with a second table linking groups to
 * their persons. InitInstance must succeed before anything can be read or stored; until then the
 * methods answer an error or an empty result. Rows are turned into list entries by MakeEntry,
 * whether one is fetched by GetEntry or the whole sorted list by Entries. The methods that add,
 * update or delete an entry write first, then pass the entry to the registered callbacks through
 * NotifyAll, synchronously and on the caller's thread.
 */
#include "platform/addrbook/CAddressBook.h"

#include "platform/base/CSqliteStatement.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/kxhelp/kxhelp.h"

#include <QString>
#include <algorithm>
#include <sqlite3.h>

namespace L = AddrRecordLayout;

namespace {

// Marks a file as this program's phone book ("KXAB").
constexpr int kApplicationId = 0x4B584142;

// IF NOT EXISTS lets this run again at every open. AUTOINCREMENT keeps the id of a deleted row
// from being given to a new one, so an id held by a window cannot come to mean somebody else. The
// cascades drop membership rows with their group or person, but only on a connection with
// foreign_keys switched on. The paired primary key allows a person once in each group.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS entries (
    entry INTEGER PRIMARY KEY AUTOINCREMENT,
    is_group INTEGER NOT NULL,
    record BLOB,
    selected INTEGER NOT NULL DEFAULT 0,
    group_name TEXT NOT NULL DEFAULT '',
    speed_dial INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS members (
    group_entry INTEGER NOT NULL REFERENCES entries(entry) ON DELETE CASCADE,
    person_entry INTEGER NOT NULL REFERENCES entries(entry) ON DELETE CASCADE,
    PRIMARY KEY (group_entry, person_entry));
)";

using Error = CAddressBook::Error;
using Statement = kx::CSqliteStatement;
using Transaction = kx::CSqliteTransaction;

// Reduces a number to its ASCII digits so that spelling does not matter in comparisons: "555-01
// 23" becomes "5550123", and a leading plus is dropped as well. Text without digits gives an empty
// string.
std::string digitsOf(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// Runs a query that yields one integer. bOk is only ever cleared, not set, so a caller can start
// it at true, make several calls and test it once at the end.
int pragmaInt(sqlite3* pDb, const char* pszPragma, bool& bOk)
{
    Statement statement(pDb, pszPragma);
    if (!statement.valid() || statement.step() != SQLITE_ROW) {
        bOk = false;
        return 0;
    }
    return static_cast<int>(statement.columnInt(0));
}

// Takes two neighbouring columns: the bytes at iColumn and the selected entry at iColumn + 1, so
// each SELECT used with it must list record and selected side by side in that order. A blob of any
// size other than 3789 bytes is refused and leaves record untouched.
bool readRecord(Statement& statement, int iColumn, ADDR_RECORD& record)
{
    const std::vector<BYTE> blob = statement.columnBlob(iColumn);
    if (blob.size() != L::kSize)
        return false;
    std::copy(blob.begin(), blob.end(), record.bytes.begin());
    record.dwSelectedEntry = static_cast<DWORD>(statement.columnInt(iColumn + 1));
    return true;
}

} // namespace

const char* CAddressBook::toString(Error error)
{
    switch (error) {
    case Error::OpenFailed:
        return "the phone book cannot be opened";
    case Error::Damaged:
        return "the phone book file is damaged";
    case Error::Database:
        return "the phone book cannot be read or written";
    case Error::Closed:
        return "the phone book is closed";
    case Error::NoEntry:
        return "the entry is not in the phone book";
    case Error::BadRecord:
        return "the person record does not fit";
    }
    return "unknown phone-book error";
}

CAddressBook& CAddressBook::Process()
{
    // Constructed at the first call and shared by all later ones; it starts closed.
    static CAddressBook book;
    return book;
}

CAddressBook::CAddressBook() = default;
CAddressBook::~CAddressBook() = default;

kx::NewSqliteFile CAddressBook::NewBookFile(const std::string& strDefaultDir)
{
    std::string strPath = strDefaultDir;
    // "/data" and "/data/" both lead to "/data/ADDRBOOK.DB"; an empty directory gives the bare
    // file name, relative to the working directory.
    if (!strPath.empty() && strPath.back() != '/')
        strPath += '/';
    strPath += "ADDRBOOK.DB";
    // A new book is made whole with its schema and id before it takes its name.
    return {strPath, [](kx::SqliteConnection pNew, const std::string&) {
                const std::string strSetId =
                    "PRAGMA application_id=" + std::to_string(kApplicationId);
                return sqlite3_exec(pNew.get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
                       sqlite3_exec(pNew.get(), strSetId.c_str(), nullptr, nullptr, nullptr) ==
                           SQLITE_OK;
            }};
}

kx::Result<void, Error> CAddressBook::InitInstance(const std::string& strDefaultDir)
{
    // Any book opened before is closed first, and m_pDb is set again only at the very end. Each
    // failing return below therefore leaves the book closed, although m_strPath already names the
    // file that was tried.
    m_pDb.reset();
    const kx::NewSqliteFile file = NewBookFile(strDefaultDir);
    m_strPath = file.path;
    const std::string strSetId = "PRAGMA application_id=" + std::to_string(kApplicationId);
    const bool bMade = kx::MakeSqliteFileIfMissing(m_strPath, file.fill);
    if (!bMade)
        return kx::fail(Error::OpenFailed);
    kx::SqliteConnection pDb = kx::OpenSqliteFile(m_strPath);
    if (!pDb)
        return kx::fail(Error::OpenFailed);
    sqlite3* pRaw = pDb.get();

    // A file that is no database, or another program's database, is left exactly as it is.
    bool bOk = true;
    // SQLite reads the file only when the first statement needs it, so a file that is no database
    // shows up here and not at the open.
    const int iAppId = pragmaInt(pRaw, "PRAGMA application_id", bOk);
    const int iTables = pragmaInt(pRaw, "SELECT count(*) FROM sqlite_master", bOk);
    if (!bOk)
        return kx::fail(Error::Damaged);
    // Accepts a file with this program's id, or one with id 0 and no tables at all. A file with id
    // 0 and three tables belongs to something else and is refused.
    if (iAppId != kApplicationId && (iAppId != 0 || iTables != 0))
        return kx::fail(Error::Damaged);
    {
        // quick_check answers a single row "ok" when it finds nothing wrong, and otherwise rows
        // describing the damage. The block ends the statement's life before the journal mode is
        // changed below, which SQLite refuses while another statement is still reading.
        Statement check(pRaw, "PRAGMA quick_check");
        if (!check.valid() || check.step() != SQLITE_ROW || check.columnText(0) != "ok")
            return kx::fail(Error::Damaged);
    }
    // The id is written into a book without one only (an empty file left by an earlier
    // release): writing it again would commit (and flush) a change to the file at every start.
    const std::string strSetIdIfMissing = iAppId == kApplicationId ? std::string() : strSetId;
    // These statements may write to the file, so they come after all the checks. WAL mode is
    // remembered in the file, but foreign_keys belongs to the connection and has to be switched on
    // at every open, or deleting an entry would leave its membership rows behind.
    for (const char* pszSql : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", kSchema,
                               strSetIdIfMissing.c_str()}) {
        if (sqlite3_exec(pRaw, pszSql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return kx::fail(Error::Database);
    }
    m_pDb = std::move(pDb);
    return {};
}

void CAddressBook::ExitInstance()
{
    // m_wNextId is not set back, so an id from before the close cannot match a registration made
    // after the book is opened again.
    m_pDb.reset();
    m_registrations.clear();
}

// --- Registrations ------------------------------------------------------------------------------

WORD CAddressBook::Register(HWND hWnd, DWORD dwFlags, Callback callback, void* pContext)
{
    // The ids run from 1 to 65535. Handing out 65535 wraps the 16-bit counter to 0, and from then
    // on every call answers 0 rather than reuse an id that may still be held.
    if (!m_pDb || m_wNextId == 0)
        return 0;
    const WORD wId = m_wNextId++;
    m_registrations[wId] = Registration{hWnd, dwFlags, std::move(callback), pContext};
    return wId;
}

void CAddressBook::UnRegister(WORD wId)
{
    m_registrations.erase(wId);
}

BOOL CAddressBook::InsertKXEntries(WORD wId, SortPreference preference)
{
    if (!m_registrations.contains(wId))
        return FALSE;
    // The whole list is read before the first callback runs, so no query is open while a callback
    // works with the book. Entries changed during the delivery still arrive as they were read.
    auto entries = Entries(preference);
    if (!entries)
        return FALSE;
    for (const AB_ENTRY& entry : entries.value()) {
        // The callback may unregister while the entries are delivered.
        auto it = m_registrations.find(wId);
        if (it == m_registrations.end())
            break;
        if (it->second.callback)
            it->second.callback(it->second.pContext, AB_NOTIFICATION{AB_ENTRY_ADDED, entry}, wId);
    }
    return TRUE;
}

BOOL CAddressBook::InsertMAPIEntries(WORD wId)
{
    return m_registrations.contains(wId) ? TRUE : FALSE;
}

void CAddressBook::DeleteEntries(WORD wId)
{
    // Only the receiver is told to empty its list; no row of the book is touched.
    auto it = m_registrations.find(wId);
    if (it != m_registrations.end() && it->second.callback)
        it->second.callback(it->second.pContext, AB_NOTIFICATION{AB_ENTRIES_CLEARED, {}}, wId);
}

void CAddressBook::NotifyAll(DWORD dwCode, const AB_ENTRY& entry)
{
    // The ids are copied because a callback may register or unregister, which would upset a walk
    // over the map itself. Each id is looked up again before its call, so one removed in the
    // meantime is skipped, and one added during the round does not get this notification.
    std::vector<WORD> ids;
    for (const auto& [wId, registration] : m_registrations)
        ids.push_back(wId);
    for (WORD wId : ids) {
        auto it = m_registrations.find(wId);
        if (it != m_registrations.end() && it->second.callback)
            it->second.callback(it->second.pContext, AB_NOTIFICATION{dwCode, entry}, wId);
    }
}

// --- Entries ------------------------------------------------------------------------------------

AB_ENTRY CAddressBook::MakeEntry(DWORD dwId, BOOL bGroup, const ADDR_RECORD* pRecord,
                                 const std::string& strGroupName, BOOL bSpeedDial,
                                 SortPreference preference)
{
    AB_ENTRY entry;
    entry.dwEntryId = dwId;
    entry.bGroup = bGroup;
    entry.bSpeedDial = bSpeedDial;
    if (bGroup || !pRecord) {
        entry.strDisplayName = strGroupName;
        entry.strSortField = strGroupName;
        entry.iImage = AB_IMAGE_GROUP;
        return entry;
    }
    const std::string first = pRecord->GetText(L::kNamePart1, L::kNameWidth);
    const std::string last = pRecord->GetText(L::kNamePart2, L::kNameWidth);
    entry.strDisplayName = kxhelpGetFormattedName(1, first, last);
    if (entry.strDisplayName.empty()) {
        // A person known only by a number shows the number.
        for (std::size_t i = 0; i < L::kPhoneCount && entry.strDisplayName.empty(); ++i)
            entry.strDisplayName = pRecord->GetText(
                L::kPhoneEntries + i * L::kPhoneEntrySize + L::kPhoneNumber, L::kPhoneNumberWidth);
    }
    // With the name parts "Ada" and "Berg" the last-name order sorts by "Berg, Ada"; with "Berg"
    // alone it sorts by "Berg". A person without a last name sorts by the display name in both
    // orders, which may be a telephone number.
    if (preference == SortPreference::FirstName || last.empty())
        entry.strSortField = entry.strDisplayName;
    else
        entry.strSortField = first.empty() ? last : last + ", " + first;
    entry.iImage = AB_IMAGE_PERSON;
    return entry;
}

kx::Result<std::vector<AB_ENTRY>, Error> CAddressBook::Entries(SortPreference preference) const
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    Statement select(m_pDb.get(), "SELECT entry, is_group, record, selected, group_name, "
                                  "speed_dial FROM entries ORDER BY entry");
    if (!select.valid())
        return kx::fail(Error::Database);
    std::vector<AB_ENTRY> entries;
    int iStep;
    while ((iStep = select.step()) == SQLITE_ROW) {
        const BOOL bGroup = select.columnInt(1) ? TRUE : FALSE;
        // A fresh record for each row, so that no bytes of the row before can show through when
        // this one cannot be read.
        ADDR_RECORD record;
        const bool bRecord = !bGroup && readRecord(select, 2, record);
        entries.push_back(MakeEntry(static_cast<DWORD>(select.columnInt(0)), bGroup,
                                    bRecord ? &record : nullptr, select.columnText(4),
                                    select.columnInt(5) ? TRUE : FALSE, preference));
    }
    // The loop also ends on an error; the part of the list read so far is then dropped, so a
    // caller does not take it for the whole book.
    if (iStep != SQLITE_DONE)
        return kx::fail(Error::Database);
    // Compares without regard to case, through QString so that letters beyond ASCII are folded
    // too. Equal sort fields are ordered by display name, and entries equal in both keep the id
    // order of the query because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [](const AB_ENTRY& a, const AB_ENTRY& b) {
        const int c = QString::fromStdString(a.strSortField)
                          .compare(QString::fromStdString(b.strSortField), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.strDisplayName < b.strDisplayName;
    });
    return entries;
}

std::optional<AB_ENTRY> CAddressBook::GetEntry(DWORD dwEntryId, SortPreference preference) const
{
    // No value stands for a closed book, a failed query and an unknown id alike; a caller that
    // must tell them apart has to test m_pDb itself, as DeleteEntry does.
    if (!m_pDb)
        return std::nullopt;
    Statement select(m_pDb.get(), "SELECT is_group, record, selected, group_name, speed_dial "
                                  "FROM entries WHERE entry=?");
    if (!select.valid())
        return std::nullopt;
    select.bind(1, static_cast<long long>(dwEntryId));
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    const BOOL bGroup = select.columnInt(0) ? TRUE : FALSE;
    ADDR_RECORD record;
    const bool bRecord = !bGroup && readRecord(select, 1, record);
    return MakeEntry(dwEntryId, bGroup, bRecord ? &record : nullptr, select.columnText(3),
                     select.columnInt(4) ? TRUE : FALSE, preference);
}

std::string CAddressBook::GetDisplayName(DWORD dwEntryId) const
{
    const auto entry = GetEntry(dwEntryId);
    return entry ? entry->strDisplayName : std::string();
}

std::string CAddressBook::GetSortField(DWORD dwEntryId, SortPreference preference) const
{
    const auto entry = GetEntry(dwEntryId, preference);
    return entry ? entry->strSortField : std::string();
}

int CAddressBook::GetImageNumber(DWORD dwEntryId) const
{
    const auto entry = GetEntry(dwEntryId);
    return entry ? entry->iImage : AB_IMAGE_PERSON;
}

DWORD CAddressBook::GetKXPersonID(DWORD dwEntryId) const
{
    const auto entry = GetEntry(dwEntryId);
    // Groups share the id range with persons, so the entry has to be looked up before its id can
    // pass as a person id.
    return entry && !entry->bGroup ? dwEntryId : L::kNewPerson;
}

// --- Persons ------------------------------------------------------------------------------------

kx::Result<void, Error> CAddressBook::GetPerson(ADDR_RECORD& record) const
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    Statement select(m_pDb.get(),
                     "SELECT record, selected FROM entries WHERE entry=? AND is_group=0");
    if (!select.valid())
        return kx::fail(Error::Database);
    // The record is both question and answer: only its id field is read here, and on success
    // everything in it is replaced, the selected entry included.
    select.bind(1, static_cast<long long>(record.GetDword(L::kEntryId)));
    if (select.step() != SQLITE_ROW)
        return kx::fail(Error::NoEntry);
    // Read into a separate record so that a failure leaves the caller's one, with the id it asked
    // for, unchanged.
    ADDR_RECORD stored;
    if (!readRecord(select, 0, stored))
        return kx::fail(Error::Database);
    record = stored;
    return {};
}

kx::Result<void, Error> CAddressBook::AddToPhoneBook(HWND /*hWnd*/, ADDR_RECORD& record)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    // The new id is known only after the INSERT, yet the stored bytes must contain it, so the row
    // is written twice. One transaction around both steps keeps other connections from seeing a
    // row whose bytes still carry the old id.
    Transaction transaction(m_pDb.get());
    Statement insert(m_pDb.get(),
                     "INSERT INTO entries (is_group, record, selected) VALUES (0,?,?)");
    if (!transaction.open() || !insert.valid())
        return kx::fail(Error::Database);
    // The id is the row's; the stored bytes carry it as well.
    ADDR_RECORD stored = record;
    insert.bindBlob(1, stored.bytes);
    insert.bind(2, static_cast<long long>(stored.dwSelectedEntry));
    if (insert.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    // Holds the id of this connection's latest insert, so it must be read before anything else is
    // inserted.
    const auto dwId = static_cast<DWORD>(sqlite3_last_insert_rowid(m_pDb.get()));
    stored.SetDword(L::kEntryId, dwId);
    Statement update(m_pDb.get(), "UPDATE entries SET record=? WHERE entry=?");
    if (!update.valid())
        return kx::fail(Error::Database);
    update.bindBlob(1, stored.bytes);
    update.bind(2, static_cast<long long>(dwId));
    if (update.step() != SQLITE_DONE || !transaction.commit())
        return kx::fail(Error::Database);
    // The caller's record receives its id only after the commit; on an earlier failure it still
    // holds what was passed in.
    record = stored;
    // GetEntry is called with its default order, so the sort field in this notification is the
    // last-name form, whatever order a receiver lists by. A receiver sorting by first name can ask
    // GetSortField.
    if (auto entry = GetEntry(dwId))
        NotifyAll(AB_ENTRY_ADDED, *entry);
    return {};
}

kx::Result<void, Error> CAddressBook::UpdatePerson(const ADDR_RECORD& record)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    const DWORD dwId = record.GetDword(L::kEntryId);
    // Neither -1 nor -2 is the id of a stored row; a new person has to go through AddToPhoneBook.
    if (dwId == L::kNewPerson || dwId == L::kNoPerson)
        return kx::fail(Error::BadRecord);
    Statement update(m_pDb.get(),
                     "UPDATE entries SET record=?, selected=? WHERE entry=? AND is_group=0");
    if (!update.valid())
        return kx::fail(Error::Database);
    update.bindBlob(1, record.bytes);
    update.bind(2, static_cast<long long>(record.dwSelectedEntry));
    update.bind(3, static_cast<long long>(dwId));
    if (update.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    // SQLite counts the rows the WHERE clause matched, even if their values stay the same. Zero
    // therefore means that the id is unknown or belongs to a group, not that nothing was
    // different.
    if (sqlite3_changes(m_pDb.get()) == 0)
        return kx::fail(Error::NoEntry);
    if (auto entry = GetEntry(dwId))
        NotifyAll(AB_ENTRY_CHANGED, *entry);
    return {};
}

kx::Result<void, Error> CAddressBook::DeleteEntry(DWORD dwEntryId)
{
    // Fetched before the DELETE because the notification still has to carry the name and image of
    // the entry, and the row is gone afterwards.
    const auto entry = GetEntry(dwEntryId);
    if (!m_pDb)
        return kx::fail(Error::Closed);
    if (!entry)
        return kx::fail(Error::NoEntry);
    Statement remove(m_pDb.get(), "DELETE FROM entries WHERE entry=?");
    if (!remove.valid())
        return kx::fail(Error::Database);
    remove.bind(1, static_cast<long long>(dwEntryId));
    if (remove.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    NotifyAll(AB_ENTRY_DELETED, *entry);
    return {};
}

kx::Result<void, Error> CAddressBook::SetSpeedDial(DWORD dwPersonId, BOOL bSpeedDial)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    // The mark has its own column outside the record bytes, so UpdatePerson does not alter it and
    // setting it leaves the record alone.
    Statement update(m_pDb.get(), "UPDATE entries SET speed_dial=? WHERE entry=? AND is_group=0");
    if (!update.valid())
        return kx::fail(Error::Database);
    update.bind(1, bSpeedDial ? 1LL : 0LL);
    update.bind(2, static_cast<long long>(dwPersonId));
    if (update.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    if (sqlite3_changes(m_pDb.get()) == 0)
        return kx::fail(Error::NoEntry);
    if (auto entry = GetEntry(dwPersonId))
        NotifyAll(AB_ENTRY_CHANGED, *entry);
    return {};
}

std::vector<AB_ENTRY> CAddressBook::SpeedDialEntries(SortPreference preference) const
{
    std::vector<AB_ENTRY> result;
    // Entries already sorts, so filtering keeps the order. A book that cannot be read gives an
    // empty list, the same as one without marks.
    if (auto entries = Entries(preference))
        for (const AB_ENTRY& entry : entries.value())
            if (entry.bSpeedDial && !entry.bGroup)
                result.push_back(entry);
    return result;
}

BOOL CAddressBook::FindPersonByPhone(const std::string& strAreaCode, const std::string& strNumber,
                                     ADDR_RECORD& record) const
{
    const std::string number = digitsOf(strNumber);
    const std::string area = digitsOf(strAreaCode);
    // Without the test for an empty number, a caller without digits would match the first unused
    // telephone entry, whose digits are empty too.
    if (!m_pDb || number.empty())
        return FALSE;
    Statement select(m_pDb.get(),
                     "SELECT record, selected FROM entries WHERE is_group=0 ORDER BY entry");
    if (!select.valid())
        return FALSE;
    while (select.step() == SQLITE_ROW) {
        ADDR_RECORD candidate;
        if (!readRecord(select, 0, candidate))
            continue;
        for (std::size_t i = 0; i < L::kPhoneCount; ++i) {
            const std::size_t base = L::kPhoneEntries + i * L::kPhoneEntrySize;
            // The digits must agree in full: "555-0123" finds a stored "5550123", but "+49 555
            // 0123" becomes "495550123" and does not.
            if (digitsOf(candidate.GetText(base + L::kPhoneNumber, L::kPhoneNumberWidth)) != number)
                continue;
            // An empty area code from the caller skips this test. A given one also rules out
            // entries that have no area code stored.
            if (!area.empty() &&
                digitsOf(candidate.GetText(base + L::kPhoneArea, L::kPhoneAreaWidth)) != area)
                continue;
            record = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

// --- Groups -------------------------------------------------------------------------------------

kx::Result<DWORD, Error> CAddressBook::AddGroup(const std::string& strName,
                                                const std::vector<DWORD>& members)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    DWORD dwId = 0;
    {
        // The block ends this transaction before SetGroupMembers opens its own on the same
        // connection; SQLite does not nest BEGIN. The group row must be stored by then, since
        // SetGroupMembers looks it up.
        Transaction transaction(m_pDb.get());
        Statement insert(m_pDb.get(), "INSERT INTO entries (is_group, group_name) VALUES (1,?)");
        if (!transaction.open() || !insert.valid())
            return kx::fail(Error::Database);
        insert.bind(1, strName);
        if (insert.step() != SQLITE_DONE || !transaction.commit())
            return kx::fail(Error::Database);
        dwId = static_cast<DWORD>(sqlite3_last_insert_rowid(m_pDb.get()));
    }
    if (auto set = SetGroupMembers(dwId, members); !set)
        return kx::fail(set.error());
    // Told only after the members are set, so a receiver that asks for GroupMembers in its
    // callback gets the full list.
    if (auto entry = GetEntry(dwId))
        NotifyAll(AB_ENTRY_ADDED, *entry);
    return dwId;
}

kx::Result<void, Error> CAddressBook::SetGroupMembers(DWORD dwGroupId,
                                                      const std::vector<DWORD>& members)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    const auto group = GetEntry(dwGroupId);
    if (!group || !group->bGroup)
        return kx::fail(Error::NoEntry);
    Transaction transaction(m_pDb.get());
    Statement clear(m_pDb.get(), "DELETE FROM members WHERE group_entry=?");
    // The SELECT yields no row for an id that is unknown or a group, and OR IGNORE passes over
    // repeats. For the list 5, 5, 9, where 9 is a group, one row for person 5 is stored and no
    // error is reported.
    Statement add(m_pDb.get(), "INSERT OR IGNORE INTO members (group_entry, person_entry) "
                               "SELECT ?, entry FROM entries WHERE entry=? AND is_group=0");
    if (!transaction.open() || !clear.valid() || !add.valid())
        return kx::fail(Error::Database);
    // The list replaces the old members instead of adding to them; an empty list leaves the group
    // without members.
    clear.bind(1, static_cast<long long>(dwGroupId));
    if (clear.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    for (DWORD dwMember : members) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // comes before the binds in each round.
        add.reset();
        add.bind(1, static_cast<long long>(dwGroupId));
        add.bind(2, static_cast<long long>(dwMember));
        if (add.step() != SQLITE_DONE)
            return kx::fail(Error::Database);
    }
    if (!transaction.commit())
        return kx::fail(Error::Database);
    return {};
}

std::vector<DWORD> CAddressBook::GroupMembers(DWORD dwGroupId) const
{
    std::vector<DWORD> ids;
    if (!m_pDb)
        return ids;
    Statement select(m_pDb.get(), "SELECT person_entry FROM members WHERE group_entry=?");
    if (!select.valid())
        return ids;
    select.bind(1, static_cast<long long>(dwGroupId));
    while (select.step() == SQLITE_ROW)
        ids.push_back(static_cast<DWORD>(select.columnInt(0)));
    // The member rows hold only ids, so the order comes from walking the sorted entries and
    // keeping those found in ids. If that list cannot be read, the ids are returned in the order
    // the query gave them.
    auto entries = Entries();
    if (!entries)
        return ids;
    std::vector<DWORD> sorted;
    for (const AB_ENTRY& entry : entries.value())
        if (std::find(ids.begin(), ids.end(), entry.dwEntryId) != ids.end())
            sorted.push_back(entry.dwEntryId);
    return sorted;
}
