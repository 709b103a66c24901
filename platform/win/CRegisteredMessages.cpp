#include "platform/win/CRegisteredMessages.h"

#include "platform/base/CSqliteConnection.h"
#include "platform/base/CSqliteStatement.h"
#include "platform/win/CWindowTable.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/WinMessages.h"

#include <memory>
#include <sqlite3.h>

namespace {

using Database = kx::SqliteConnection;
using Statement = kx::CSqliteStatement;

Database Open(const std::string& path)
{
    // The table lies in the runtime directory: a link put in its place is not followed.
    Database db =
        kx::OpenSqliteFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW);
    if (!db)
        return nullptr;
    if (sqlite3_exec(db.get(),
                     "CREATE TABLE IF NOT EXISTS messages (folded TEXT PRIMARY KEY, name TEXT NOT "
                     "NULL, id INTEGER NOT NULL UNIQUE)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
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
    std::string path;
    if (!UseTableOf(path))
        return 0;
    const std::string folded = CWindowTable::FoldName(name);
    if (const auto it = m_ids.find(folded); it != m_ids.end())
        return it->second;
    const auto id = Store(path, folded, name);
    if (!id)
        return 0;
    m_ids.emplace(folded, *id);
    m_names.emplace(*id, std::string(name));
    return *id;
}

std::optional<UINT> CRegisteredMessages::Find(std::string_view name)
{
    std::string path;
    if (name.empty() || !UseTableOf(path))
        return std::nullopt;
    const std::string folded = CWindowTable::FoldName(name);
    if (const auto it = m_ids.find(folded); it != m_ids.end())
        return it->second;
    Database db = Open(path);
    const auto id = db ? SelectId(db.get(), folded) : std::nullopt;
    if (id)
        m_ids.emplace(folded, *id);
    return id;
}

std::optional<std::string> CRegisteredMessages::Name(UINT id)
{
    if (id < kFirstRegisteredMessage || id > kLastRegisteredMessage)
        return std::nullopt;
    std::string path;
    if (!UseTableOf(path))
        return std::nullopt;
    if (const auto it = m_names.find(id); it != m_names.end())
        return it->second;
    auto name = Load(path, id);
    if (name) {
        m_names.emplace(id, *name);
        m_ids.emplace(CWindowTable::FoldName(*name), id);
    }
    return name;
}

bool CRegisteredMessages::UseTableOf(std::string& path)
{
    auto directory = kx::RuntimeDirectory();
    if (!directory)
        return false;
    path = directory.value() + "/messages.db";
    if (path != m_strPath) {
        m_strPath = path;
        m_ids.clear();
        m_names.clear();
        // A registered name keeps its id for good, so the names that any process registered so
        // far are read in one go; only a name new to the table needs a write transaction.
        LoadAll(path);
    }
    return true;
}

void CRegisteredMessages::LoadAll(const std::string& path)
{
    Database db = Open(path);
    if (!db)
        return;
    Statement select(db.get(), "SELECT folded, name, id FROM messages");
    if (!select.valid())
        return;
    while (select.step() == SQLITE_ROW) {
        const auto id = static_cast<UINT>(select.columnInt(2));
        m_ids.emplace(select.columnText(0), id);
        m_names.emplace(id, select.columnText(1));
    }
}

std::optional<UINT> CRegisteredMessages::Store(const std::string& path, const std::string& folded,
                                               std::string_view name)
{
    Database db = Open(path);
    if (!db)
        return std::nullopt;
    // IMMEDIATE takes the write lock before the read, so the next id cannot be taken twice.
    kx::CSqliteTransaction transaction(db.get());
    if (!transaction.open())
        return std::nullopt;
    std::optional<UINT> id = SelectId(db.get(), folded);
    if (!id) {
        Statement next(db.get(), "SELECT COALESCE(MAX(id) + 1, ?1) FROM messages");
        if (next.valid()) {
            next.bind(1, static_cast<long long>(kFirstRegisteredMessage));
            if (next.step() == SQLITE_ROW) {
                const auto candidate = static_cast<UINT>(next.columnInt(0));
                if (candidate <= kLastRegisteredMessage)
                    id = candidate;
            }
        }
        Statement insert(db.get(), "INSERT INTO messages (folded, name, id) VALUES (?1, ?2, ?3)");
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

std::optional<std::string> CRegisteredMessages::Load(const std::string& path, UINT id)
{
    Database db = Open(path);
    if (!db)
        return std::nullopt;
    Statement select(db.get(), "SELECT name FROM messages WHERE id = ?1");
    if (!select.valid())
        return std::nullopt;
    select.bind(1, static_cast<long long>(id));
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return select.columnText(0);
}
