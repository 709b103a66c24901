/*
 * Keeps the call log in an SQLite file, with one row per call and one row per activity belonging
 * to it, and moves the whole log to and from a binary copy on a QIODevice. Update, Delete, View
 * and Serialize share the connection opened in the constructor and answer Closed without it.
 * Update and Load each wrap their work in one immediate transaction and reach the tables through
 * Insert and StoreActivity, which rely on the caller for both the open connection and the
 * transaction. Store builds its copy from what View returns. An entry value of 0 marks a record
 * that has no row yet.
 */
#include "platform/calllog/CCallLog.h"

#include "platform/base/CSqliteStatement.h"
#include "platform/file/NewSqliteFile.h"

#include <QIODevice>
#include <algorithm>
#include <bit>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "the stored copy holds the records' little-endian bytes");

namespace {

// Four bytes with no terminating zero, so sizeof gives exactly what Store writes and Load
// compares.
constexpr char kCopyMagic[4] = {'K', 'X', 'C', 'L'};
// Load accepts this value alone. The records are copied as raw struct bytes, so a change to the
// layout of CLOGINFO or CLOGACTIVITYINFO changes the format and needs a new number here.
constexpr WORD kCopyVersion = 1;

// Run on a new file and again at each opening, hence IF NOT EXISTS throughout. AUTOINCREMENT
// counts from 1 and does not hand out a deleted entry again, which leaves 0 free to mean "not
// stored". The index serves the lookup of activities by call in View and in the cascade.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS calls (
    entry INTEGER PRIMARY KEY AUTOINCREMENT,
    start INTEGER NOT NULL, finish INTEGER NOT NULL, duration INTEGER NOT NULL,
    direction INTEGER NOT NULL, result INTEGER NOT NULL, other_app INTEGER NOT NULL,
    activities INTEGER NOT NULL, number TEXT NOT NULL, name TEXT NOT NULL,
    application TEXT NOT NULL, line_index INTEGER NOT NULL, line_name TEXT NOT NULL,
    address_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS activities (
    entry INTEGER PRIMARY KEY AUTOINCREMENT,
    call INTEGER NOT NULL REFERENCES calls(entry) ON DELETE CASCADE,
    activity INTEGER NOT NULL, start INTEGER NOT NULL, finish INTEGER NOT NULL,
    duration INTEGER NOT NULL, result INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS activities_of_call ON activities(call);
)";

// The order is shared by the INSERT, the SELECT, bindCall and readCall, and the UPDATE in Update
// repeats it by hand. A new column has to go into all of them at the same place.
constexpr const char* kCallColumns = "start, finish, duration, direction, result, other_app, "
                                     "activities, number, name, application, line_index, "
                                     "line_name, address_id";

using Error = CCallLog::Error;

using Statement = kx::CSqliteStatement;
using Transaction = kx::CSqliteTransaction;

// A record's text field: up to its terminating zero, never past the field.
template <size_t N> void bindField(Statement& statement, int iIndex, const char (&field)[N])
{
    // A field filled to its last byte has no zero, and strnlen then stops at N. An empty field
    // still passes a non-null pointer, so it is stored as empty text and satisfies NOT NULL.
    statement.bind(iIndex, std::string_view(field, strnlen(field, N)));
}

// A text column into a record's field, cut to fit and zero-filled.
template <size_t N> void columnField(Statement& statement, int iColumn, char (&field)[N])
{
    const std::string text = statement.columnText(iColumn);
    // One byte is kept for the terminating zero: with N = 32, a text of 40 bytes gives n = 31, and
    // the memset below writes the single byte left. A text of 5 bytes is followed by 27 zeros.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    // Clearing the whole rest, not just one byte, matters because Store writes the records byte
    // for byte.
    std::memset(field + n, 0, N - n);
}

// Binds a call record's columns, in the order of kCallColumns, from parameter 1.
void bindCall(Statement& statement, const CLOGINFO& info)
{
    // Integers are bound as 64-bit values, so a DWORD of 0xFFFFFFFF is stored as 4294967295 rather
    // than -1, and the cast in readCall gives the same 32 bits back.
    statement.bind(1, info.tStart);
    statement.bind(2, info.tEnd);
    statement.bind(3, info.dwDuration);
    statement.bind(4, info.dwDirection);
    statement.bind(5, info.dwResult);
    statement.bind(6, info.dwOtherApplication);
    statement.bind(7, info.dwActivities);
    bindField(statement, 8, info.szNumber);
    bindField(statement, 9, info.szName);
    bindField(statement, 10, info.szApplication);
    statement.bind(11, info.dwLineIndex);
    bindField(statement, 12, info.szLineName);
    statement.bind(13, info.dwAddressId);
}

// Reads a call record from the columns of kCallColumns after the entry in column 0.
CLOGINFO readCall(Statement& statement)
{
    // SQLite numbers parameters from 1 but columns from 0. With the entry in column 0 the two line
    // up: the number is parameter 8 in bindCall and column 8 here.
    CLOGINFO info;
    info.dwEntry = static_cast<DWORD>(statement.columnInt(0));
    info.tStart = static_cast<LONG>(statement.columnInt(1));
    info.tEnd = static_cast<LONG>(statement.columnInt(2));
    info.dwDuration = static_cast<DWORD>(statement.columnInt(3));
    info.dwDirection = static_cast<DWORD>(statement.columnInt(4));
    info.dwResult = static_cast<DWORD>(statement.columnInt(5));
    info.dwOtherApplication = static_cast<DWORD>(statement.columnInt(6));
    info.dwActivities = static_cast<DWORD>(statement.columnInt(7));
    columnField(statement, 8, info.szNumber);
    columnField(statement, 9, info.szName);
    columnField(statement, 10, info.szApplication);
    info.dwLineIndex = static_cast<DWORD>(statement.columnInt(11));
    columnField(statement, 12, info.szLineName);
    info.dwAddressId = static_cast<DWORD>(statement.columnInt(13));
    return info;
}

// Writes the object's bytes as they lie in memory, so T has to be a plain record without pointers.
// A short write counts as failure.
template <typename T> bool writeValue(QIODevice& device, const T& value)
{
    return device.write(reinterpret_cast<const char*>(&value), sizeof(T)) ==
           static_cast<qint64>(sizeof(T));
}

// A short read, as at the end of a truncated copy, returns false and may leave the value partly
// filled, so the caller must not use it then.
template <typename T> bool readValue(QIODevice& device, T& value)
{
    return device.read(reinterpret_cast<char*>(&value), sizeof(T)) ==
           static_cast<qint64>(sizeof(T));
}

} // namespace

// The texts are literals, so the pointer stays valid for the whole run. The switch has no default,
// which lets a compiler warn when an Error value is added without a text; the last line answers
// for a value outside the enum.
const char* CCallLog::toString(Error error)
{
    switch (error) {
    case Error::OpenFailed:
        return "the call log cannot be opened";
    case Error::Database:
        return "the call log cannot be read or written";
    case Error::Closed:
        return "the call log is closed";
    case Error::NoEntry:
        return "the call is not in the call log";
    case Error::BadCopy:
        return "the copy of the call log is damaged";
    case Error::WriteFailed:
        return "the copy of the call log could not be written";
    }
    return "unknown call-log error";
}

kx::NewSqliteFile CCallLog::NewLogFile(const std::string& strDefaultDir)
{
    std::string strPath = strDefaultDir;
    // "dir" and "dir/" both give "dir/CALLLOG.DB". An empty directory gets no slash, which would
    // point at the root; the name is then relative to the current directory.
    if (!strPath.empty() && strPath.back() != '/')
        strPath += '/';
    strPath += "CALLLOG.DB";
    // A new log is made whole with its schema before it takes its name.
    return {strPath, [](kx::SqliteConnection pNew, const std::string&) {
                // The lambda owns the connection through its by-value parameter, so the new file
                // is closed when it returns.
                return sqlite3_exec(pNew.get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
            }};
}

CCallLog::CCallLog(const std::string& strDefaultDir)
{
    const kx::NewSqliteFile file = NewLogFile(strDefaultDir);
    m_strPath = file.path;
    const bool bMade = kx::MakeSqliteFileIfMissing(m_strPath, file.fill);
    if (!bMade)
        return;
    kx::SqliteConnection pDb = kx::OpenSqliteFile(m_strPath);
    if (!pDb)
        return;
    sqlite3* pRaw = pDb.get();
    // The foreign_keys setting belongs to the connection, not the file, so it is needed at each
    // opening; without it SQLite ignores ON DELETE CASCADE and Delete would leave activities
    // behind.
    for (const char* pszSql : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", kSchema}) {
        if (sqlite3_exec(pRaw, pszSql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
    }
    // Handed over only after every step has succeeded. On an earlier return the local connection
    // closes itself, m_pDb stays null and the other methods report Closed.
    m_pDb = std::move(pDb);
}

CCallLog::~CCallLog() = default;

void CCallLog::Close()
{
    // sqlite3_close refuses while a prepared statement is left. The methods here keep theirs as
    // locals, so none outlives its call.
    m_pDb.reset();
}

BOOL CCallLog::Dial(const CLOGINFO* /*pInfo*/)
{
    return FALSE;
}

// Ignores the entry value that comes in and replaces it with the new row's, before the caller's
// transaction is committed. The caller must therefore treat it as provisional until then.
kx::Result<void, Error> CCallLog::Insert(CLOGINFO& info)
{
    Statement insert(m_pDb.get(), std::string("INSERT INTO calls (") + kCallColumns +
                                      ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    if (!insert.valid())
        return kx::fail(Error::Database);
    bindCall(insert, info);
    if (insert.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    // The row id is kept per connection, so inserts by other processes cannot disturb it.
    info.dwEntry = static_cast<DWORD>(sqlite3_last_insert_rowid(m_pDb.get()));
    return {};
}

// The call's row has to exist first, since the foreign key rejects an activity whose call is
// missing.
kx::Result<void, Error> CCallLog::StoreActivity(const CLOGINFO& info, CLOGACTIVITYINFO& activity)
{
    const bool bNew = activity.dwEntry == 0;
    // Both texts put the call at parameter 6, so the first six bindings serve either one, and only
    // the UPDATE has a seventh. Matching on call as well as entry keeps an activity of another
    // call from being changed.
    Statement statement(m_pDb.get(),
                        bNew ? "INSERT INTO activities (activity, start, finish, duration, "
                               "result, call) VALUES (?,?,?,?,?,?)"
                             : "UPDATE activities SET activity=?, start=?, finish=?, "
                               "duration=?, result=? WHERE call=? AND entry=?");
    if (!statement.valid())
        return kx::fail(Error::Database);
    statement.bind(1, activity.dwActivity);
    statement.bind(2, activity.tStart);
    statement.bind(3, activity.tEnd);
    statement.bind(4, activity.dwDuration);
    statement.bind(5, activity.dwResult);
    statement.bind(6, info.dwEntry);
    if (!bNew)
        statement.bind(7, activity.dwEntry);
    if (statement.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    // An UPDATE that matches no row still ends in SQLITE_DONE; only the change count shows that
    // the activity is not there.
    if (!bNew && sqlite3_changes(m_pDb.get()) == 0)
        return kx::fail(Error::NoEntry);
    if (bNew)
        activity.dwEntry = static_cast<DWORD>(sqlite3_last_insert_rowid(m_pDb.get()));
    return {};
}

kx::Result<void, Error> CCallLog::Update(CLOGINFO& info, CLOGACTIVITYINFO* pActivity)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    // Every early return below leaves the transaction uncommitted, and its destructor rolls back,
    // so the call and its activity are stored together or not at all.
    Transaction transaction(m_pDb.get());
    if (!transaction.open())
        return kx::fail(Error::Database);
    // Work goes on in copies. Had Insert written into the caller's record and the commit then
    // failed, the record would name a row that was rolled back, and a second try would end in
    // NoEntry instead of inserting.
    CLOGINFO updated = info;
    if (updated.dwEntry == 0) {
        if (auto inserted = Insert(updated); !inserted)
            return inserted;
    } else {
        Statement update(m_pDb.get(), "UPDATE calls SET start=?, finish=?, duration=?, "
                                      "direction=?, result=?, other_app=?, activities=?, "
                                      "number=?, name=?, application=?, line_index=?, "
                                      "line_name=?, address_id=? WHERE entry=?");
        if (!update.valid())
            return kx::fail(Error::Database);
        bindCall(update, updated);
        // The thirteen columns take parameters 1 to 13, which leaves 14 for the WHERE clause.
        update.bind(14, updated.dwEntry);
        if (update.step() != SQLITE_DONE)
            return kx::fail(Error::Database);
        if (sqlite3_changes(m_pDb.get()) == 0)
            return kx::fail(Error::NoEntry);
    }
    CLOGACTIVITYINFO activity = pActivity ? *pActivity : CLOGACTIVITYINFO();
    if (pActivity) {
        // Uses the copy, whose entry is already filled in when the call was inserted just above.
        if (auto stored = StoreActivity(updated, activity); !stored)
            return stored;
    }
    if (!transaction.commit())
        return kx::fail(Error::Database);
    // The entry values reach the records only once the change is in the file.
    info.dwEntry = updated.dwEntry;
    if (pActivity)
        pActivity->dwEntry = activity.dwEntry;
    return {};
}

kx::Result<void, Error> CCallLog::Delete(CLOGINFO& info)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    // A single statement is its own transaction in SQLite, so the call and the activities removed
    // by the cascade go together.
    Statement remove(m_pDb.get(), "DELETE FROM calls WHERE entry=?");
    if (!remove.valid())
        return kx::fail(Error::Database);
    remove.bind(1, info.dwEntry);
    if (remove.step() != SQLITE_DONE)
        return kx::fail(Error::Database);
    // Rows removed by the cascade are not counted here, so the count is 1 for a call that was
    // found and 0 otherwise.
    if (sqlite3_changes(m_pDb.get()) == 0)
        return kx::fail(Error::NoEntry);
    // The record counts as new again, and passing it to Update would insert it afresh.
    info.dwEntry = 0;
    return {};
}

kx::Result<std::vector<CCallLogEntry>, Error> CCallLog::View()
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    std::vector<CCallLogEntry> entries;
    // Newest first, with the later entry first among equal starts: entries 1, 2 and 3 with starts
    // 100, 200 and 200 come out as 3, 2, 1.
    Statement calls(m_pDb.get(), std::string("SELECT entry, ") + kCallColumns +
                                     " FROM calls ORDER BY start DESC, entry DESC");
    Statement activities(m_pDb.get(), "SELECT entry, activity, start, finish, duration, result "
                                      "FROM activities WHERE call=? ORDER BY entry");
    if (!calls.valid() || !activities.valid())
        return kx::fail(Error::Database);
    int iStep = SQLITE_ROW;
    while ((iStep = calls.step()) == SQLITE_ROW) {
        entries.push_back({readCall(calls), {}});
    }
    // The loop also ends on an error such as a lock that outlasts the time-out. Checking for
    // SQLITE_DONE keeps a partial list from passing as the whole log.
    if (iStep != SQLITE_DONE)
        return kx::fail(Error::Database);
    for (CCallLogEntry& entry : entries) {
        Statement& ofCall = activities;
        // One prepared statement serves all calls. SQLite refuses to bind to a statement that has
        // been stepped and not reset, so the reset comes before the bind.
        ofCall.reset();
        ofCall.bind(1, entry.info.dwEntry);
        while ((iStep = ofCall.step()) == SQLITE_ROW) {
            CLOGACTIVITYINFO activity;
            activity.dwEntry = static_cast<DWORD>(ofCall.columnInt(0));
            activity.dwActivity = static_cast<DWORD>(ofCall.columnInt(1));
            activity.tStart = static_cast<LONG>(ofCall.columnInt(2));
            activity.tEnd = static_cast<LONG>(ofCall.columnInt(3));
            activity.dwDuration = static_cast<DWORD>(ofCall.columnInt(4));
            activity.dwResult = static_cast<DWORD>(ofCall.columnInt(5));
            entry.activities.push_back(activity);
        }
        if (iStep != SQLITE_DONE)
            return kx::fail(Error::Database);
    }
    return entries;
}

kx::Result<void, Error> CCallLog::Serialize(QIODevice& device, Direction direction)
{
    if (!m_pDb)
        return kx::fail(Error::Closed);
    return direction == Direction::Store ? Store(device) : Load(device);
}

kx::Result<void, Error> CCallLog::Store(QIODevice& device)
{
    // The log is read completely first, so a database failure leaves the device untouched.
    auto entries = View();
    if (!entries)
        return kx::fail(entries.error());
    // The header takes 4 + 2 + 4 = 10 bytes, which is the whole copy of an empty log. Each call
    // follows as its record, a 4-byte activity count and that many activity records.
    bool bOk = device.write(kCopyMagic, sizeof(kCopyMagic)) == sizeof(kCopyMagic) &&
               writeValue(device, kCopyVersion) &&
               writeValue(device, static_cast<DWORD>(entries.value().size()));
    for (const CCallLogEntry& entry : entries.value()) {
        // Once a write has failed, bOk stops all further writes, but what went out before stays on
        // the device.
        bOk = bOk && writeValue(device, entry.info) &&
              writeValue(device, static_cast<DWORD>(entry.activities.size()));
        for (const CLOGACTIVITYINFO& activity : entry.activities)
            bOk = bOk && writeValue(device, activity);
    }
    return bOk ? kx::Result<void, Error>() : kx::fail(Error::WriteFailed);
}

kx::Result<void, Error> CCallLog::Load(QIODevice& device)
{
    char magic[sizeof(kCopyMagic)] = {};
    WORD wVersion = 0;
    DWORD dwCount = 0;
    if (device.read(magic, sizeof(magic)) != sizeof(magic) ||
        std::memcmp(magic, kCopyMagic, sizeof(magic)) != 0 || !readValue(device, wVersion) ||
        wVersion != kCopyVersion || !readValue(device, dwCount))
        return kx::fail(Error::BadCopy);
    // Everything is read before anything is added, so a damaged copy adds nothing.
    std::vector<CCallLogEntry> entries;
    // The count comes from the copy and is not used to reserve memory; one larger than the data
    // ends at the first short read with BadCopy.
    for (DWORD i = 0; i < dwCount; ++i) {
        CCallLogEntry entry;
        DWORD dwActivities = 0;
        if (!readValue(device, entry.info) || !readValue(device, dwActivities))
            return kx::fail(Error::BadCopy);
        for (DWORD j = 0; j < dwActivities; ++j) {
            CLOGACTIVITYINFO activity;
            if (!readValue(device, activity))
                return kx::fail(Error::BadCopy);
            entry.activities.push_back(activity);
        }
        // A text field without its terminating zero is cut at the field's end.
        entry.info.szNumber[sizeof(entry.info.szNumber) - 1] = 0;
        entry.info.szName[sizeof(entry.info.szName) - 1] = 0;
        entry.info.szApplication[sizeof(entry.info.szApplication) - 1] = 0;
        entry.info.szLineName[sizeof(entry.info.szLineName) - 1] = 0;
        entries.push_back(std::move(entry));
    }
    // Covers all the calls, so a failure at any of them takes back those already added. The copy
    // is added to the calls present and replaces none.
    Transaction transaction(m_pDb.get());
    if (!transaction.open())
        return kx::fail(Error::Database);
    for (CCallLogEntry& entry : entries) {
        // Gives the call a new entry in this log, and the activities below are tied to that value
        // instead of the one in the copy.
        if (auto inserted = Insert(entry.info); !inserted)
            return inserted;
        for (CLOGACTIVITYINFO& activity : entry.activities) {
            // The copied entry belongs to the log it was stored from. Left in place, it would make
            // StoreActivity try an UPDATE instead of an insert.
            activity.dwEntry = 0;
            if (auto stored = StoreActivity(entry.info, activity); !stored)
                return stored;
        }
    }
    return transaction.commit() ? kx::Result<void, Error>() : kx::fail(Error::Database);
}
