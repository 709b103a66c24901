#include "platform/win/CRegisteredMessages.h"

#include "platform/win/CWindowTable.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/WinMessages.h"

#include <memory>
#include <sqlite3.h>

namespace {

struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A registering process holds the write lock for a moment only; others queue behind it.
constexpr int kBusyTimeoutMs = 5000;

Database Open(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (sqlite3_exec(db.get(),
                     "CREATE TABLE IF NOT EXISTS messages (folded TEXT PRIMARY KEY, name TEXT NOT "
                     "NULL, id INTEGER NOT NULL UNIQUE)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

std::optional<UINT> SelectId(sqlite3* db, const std::string& folded)
{
    Statement select = Prepare(db, "SELECT id FROM messages WHERE folded = ?1");
    if (!select)
        return std::nullopt;
    sqlite3_bind_text(select.get(), 1, folded.c_str(), static_cast<int>(folded.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(select.get()) != SQLITE_ROW)
        return std::nullopt;
    return static_cast<UINT>(sqlite3_column_int64(select.get(), 0));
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
    }
    return true;
}

std::optional<UINT> CRegisteredMessages::Store(const std::string& path, const std::string& folded,
                                               std::string_view name)
{
    Database db = Open(path);
    if (!db)
        return std::nullopt;
    // IMMEDIATE takes the write lock before the read, so the next id cannot be taken twice.
    if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<UINT> id = SelectId(db.get(), folded);
    if (!id) {
        Statement next = Prepare(db.get(), "SELECT COALESCE(MAX(id) + 1, ?1) FROM messages");
        if (next) {
            sqlite3_bind_int64(next.get(), 1, kFirstRegisteredMessage);
            if (sqlite3_step(next.get()) == SQLITE_ROW) {
                const auto candidate = static_cast<UINT>(sqlite3_column_int64(next.get(), 0));
                if (candidate <= kLastRegisteredMessage)
                    id = candidate;
            }
        }
        Statement insert =
            Prepare(db.get(), "INSERT INTO messages (folded, name, id) VALUES (?1, ?2, ?3)");
        if (id && insert) {
            sqlite3_bind_text(insert.get(), 1, folded.c_str(), static_cast<int>(folded.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.get(), 2, name.data(), static_cast<int>(name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert.get(), 3, *id);
            if (sqlite3_step(insert.get()) != SQLITE_DONE)
                id.reset();
        } else {
            id.reset();
        }
    }
    if (!id || sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return id;
}

std::optional<std::string> CRegisteredMessages::Load(const std::string& path, UINT id)
{
    Database db = Open(path);
    if (!db)
        return std::nullopt;
    Statement select = Prepare(db.get(), "SELECT name FROM messages WHERE id = ?1");
    if (!select)
        return std::nullopt;
    sqlite3_bind_int64(select.get(), 1, id);
    if (sqlite3_step(select.get()) != SQLITE_ROW)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)));
}
