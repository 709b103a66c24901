#include "platform/win/CRegisteredMessages.h"

#include "platform/base/CSqliteConnection.h"
#include "platform/base/CSqliteStatement.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/win/CWindowTable.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/WinMessages.h"

#include <memory>
#include <sqlite3.h>

namespace {

using Database = kx::SqliteConnection;
using Statement = kx::CSqliteStatement;

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS messages (folded TEXT PRIMARY KEY, "
                                "name TEXT NOT NULL, id INTEGER NOT NULL UNIQUE)";

Database Open(const std::string& path)
{
    // A new table is made whole beside its name, in WAL mode, and put in place with one flush.
    if (!kx::MakeSqliteFileIfMissing(path, [](Database db, const std::string&) {
            return sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
        }))
        return nullptr;
    // The table lies in the runtime directory: a link put in its place is not followed.
    Database db =
        kx::OpenSqliteFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW);
    if (!db)
        return nullptr;
    // A registration's commit is not flushed: it outlives a crash of the process (the system
    // holds it), and after a power cut the log's checksums leave the table whole, without at
    // most the last registrations, which only the processes that the power cut ended had used.
    // A table of an older version, not in WAL mode, is moved to it here once.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema})
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return nullptr;
    return db;
}

std::optional<UINT> SelectId(sqlite3* db, const std::string& folded)
{
    Statement select(db, "SELECT id FROM messages WHERE folded = ?1");
    if (!select.valid())
        return std::nullopt;
    select.bind(1, folded);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return static_cast<UINT>(select.columnInt(0));
}

} // namespace

CRegisteredMessages& CRegisteredMessages::Instance()
{
    static CRegisteredMessages table;
    return table;
}

UINT CRegisteredMessages::Register(std::string_view name)
{
    if (name.empty())
        return 0;
    if (!UseTable())
        return 0;
    const std::string folded = CWindowTable::FoldName(name);
    if (const auto it = m_ids.find(folded); it != m_ids.end())
        return it->second;
    const auto id = Store(folded, name);
    if (!id)
        return 0;
    m_ids.emplace(folded, *id);
    m_names.emplace(*id, std::string(name));
    return *id;
}

std::optional<UINT> CRegisteredMessages::Find(std::string_view name)
{
    if (name.empty() || !UseTable())
        return std::nullopt;
    const std::string folded = CWindowTable::FoldName(name);
    if (const auto it = m_ids.find(folded); it != m_ids.end())
        return it->second;
    sqlite3* db = Table();
    const auto id = db ? SelectId(db, folded) : std::nullopt;
    if (id)
        m_ids.emplace(folded, *id);
    return id;
}

std::optional<std::string> CRegisteredMessages::Name(UINT id)
{
    if (id < kFirstRegisteredMessage || id > kLastRegisteredMessage)
        return std::nullopt;
    if (!UseTable())
        return std::nullopt;
    if (const auto it = m_names.find(id); it != m_names.end())
        return it->second;
    auto name = Load(id);
    if (name) {
        m_names.emplace(id, *name);
        m_ids.emplace(CWindowTable::FoldName(*name), id);
    }
    return name;
}

bool CRegisteredMessages::UseTable()
{
    auto directory = kx::RuntimeDirectory();
    if (!directory)
        return false;
    const std::string path = directory.value() + "/messages.db";
    if (path != m_strPath) {
        m_strPath = path;
        m_db.reset();
        m_ids.clear();
        m_names.clear();
        // A registered name keeps its id for good, so the names that any process registered so
        // far are read in one go; only a name new to the table needs a write transaction.
        LoadAll();
    }
    return true;
}

sqlite3* CRegisteredMessages::Table()
{
    if (!m_db)
        m_db = Open(m_strPath);
    return m_db.get();
}

void CRegisteredMessages::LoadAll()
{
    sqlite3* db = Table();
    if (!db)
        return;
    Statement select(db, "SELECT folded, name, id FROM messages");
    if (!select.valid())
        return;
    while (select.step() == SQLITE_ROW) {
        const auto id = static_cast<UINT>(select.columnInt(2));
        m_ids.emplace(select.columnText(0), id);
        m_names.emplace(id, select.columnText(1));
    }
}

std::optional<UINT> CRegisteredMessages::Store(const std::string& folded, std::string_view name)
{
    sqlite3* db = Table();
    if (!db)
        return std::nullopt;
    // IMMEDIATE takes the write lock before the read, so the next id cannot be taken twice.
    kx::CSqliteTransaction transaction(db);
    if (!transaction.open())
        return std::nullopt;
    std::optional<UINT> id = SelectId(db, folded);
    if (!id) {
        Statement next(db, "SELECT COALESCE(MAX(id) + 1, ?1) FROM messages");
        if (next.valid()) {
            next.bind(1, static_cast<long long>(kFirstRegisteredMessage));
            if (next.step() == SQLITE_ROW) {
                const auto candidate = static_cast<UINT>(next.columnInt(0));
                if (candidate <= kLastRegisteredMessage)
                    id = candidate;
            }
        }
        Statement insert(db, "INSERT INTO messages (folded, name, id) VALUES (?1, ?2, ?3)");
        if (!id || !insert.valid())
            return std::nullopt;
        insert.bind(1, folded);
        insert.bind(2, name);
        insert.bind(3, static_cast<long long>(*id));
        if (insert.step() != SQLITE_DONE)
            return std::nullopt;
    }
    if (!transaction.commit())
        return std::nullopt;
    return id;
}

std::optional<std::string> CRegisteredMessages::Load(UINT id)
{
    sqlite3* db = Table();
    if (!db)
        return std::nullopt;
    Statement select(db, "SELECT name FROM messages WHERE id = ?1");
    if (!select.valid())
        return std::nullopt;
    select.bind(1, static_cast<long long>(id));
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return select.columnText(0);
}
