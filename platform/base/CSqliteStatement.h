// CSqliteStatement and CSqliteTransaction: the one RAII owner of a prepared SQLite statement and
// of an immediate transaction, for every layer that keeps its data in SQLite (the registry hives,
// the call log). Values always go in as bound parameters, never as SQL text.
//
// Header-only; a target that uses it links PkgConfig::SQLITE itself.
#pragma once

#include "platform/base/WinTypes.h"

#include <map>
#include <memory>
#include <span>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// How long a connection waits for another process's write lock before a statement fails. Writers
// hold the lock for one short transaction; on a busy machine several of them queue up, and a failed
// write would lose a setting or a log entry, so the wait is generous.
inline constexpr int kSqliteBusyTimeoutMs = 30000;

// One prepared statement; finalized when it goes out of scope.
class CSqliteStatement
{
public:
    CSqliteStatement(sqlite3* pDb, std::string_view sql)
    {
        if (sqlite3_prepare_v2(pDb, sql.data(), static_cast<int>(sql.size()), &m_pStmt, nullptr) !=
            SQLITE_OK)
            m_pStmt = nullptr;
    }
    ~CSqliteStatement() { sqlite3_finalize(m_pStmt); }
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    bool valid() const { return m_pStmt != nullptr; }

    void bind(int iIndex, long long llValue) { sqlite3_bind_int64(m_pStmt, iIndex, llValue); }
    void bind(int iIndex, std::string_view text)
    {
        sqlite3_bind_text(m_pStmt, iIndex, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bindBlob(int iIndex, std::span<const BYTE> data)
    {
        // A zero-length blob still has to be a blob, not NULL, for NOT NULL columns.
        static const BYTE kEmpty = 0;
        sqlite3_bind_blob(m_pStmt, iIndex, data.empty() ? &kEmpty : data.data(),
                          static_cast<int>(data.size()), SQLITE_TRANSIENT);
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_pStmt); }
    // Ready to run again with new parameters.
    void reset()
    {
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
    }

    long long columnInt(int iColumn) { return sqlite3_column_int64(m_pStmt, iColumn); }
    std::string columnText(int iColumn)
    {
        const auto* psz = sqlite3_column_text(m_pStmt, iColumn);
        return psz ? std::string(reinterpret_cast<const char*>(psz),
                                 static_cast<size_t>(sqlite3_column_bytes(m_pStmt, iColumn)))
                   : std::string();
    }
    std::vector<BYTE> columnBlob(int iColumn)
    {
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(m_pStmt, iColumn));
        const int n = sqlite3_column_bytes(m_pStmt, iColumn);
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }

private:
    sqlite3_stmt* m_pStmt = nullptr;
};

// The statements a connection runs again and again, prepared once. Get hands out the statement for
// an SQL text, reset and unbound again when the lease ends, so that no read stays open between two
// uses. A statement already leased (a nested use of the same text) is prepared afresh for the
// inner use. Destroy the cache before its connection.
class CSqliteStatementCache
{
public:
    explicit CSqliteStatementCache(sqlite3* pDb) : m_pDb(pDb) {}

    class Lease
    {
    public:
        Lease(CSqliteStatement& stmt, bool* pInUse) : m_pStmt(&stmt), m_pInUse(pInUse) {}
        explicit Lease(std::unique_ptr<CSqliteStatement> owned)
            : m_pStmt(owned.get()), m_pOwned(std::move(owned))
        {
        }
        ~Lease()
        {
            if (m_pInUse) {
                m_pStmt->reset();
                *m_pInUse = false;
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        CSqliteStatement& operator*() const { return *m_pStmt; }
        CSqliteStatement* operator->() const { return m_pStmt; }

    private:
        CSqliteStatement* m_pStmt;
        std::unique_ptr<CSqliteStatement> m_pOwned;
        bool* m_pInUse = nullptr;
    };

    Lease Get(std::string_view sql)
    {
        auto found = m_statements.find(sql);
        if (found == m_statements.end())
            found = m_statements
                        .emplace(std::string(sql),
                                 Cached{std::make_unique<CSqliteStatement>(m_pDb, sql), false})
                        .first;
        Cached& cached = found->second;
        if (cached.bInUse || !cached.pStmt->valid())
            return Lease(std::make_unique<CSqliteStatement>(m_pDb, sql));
        cached.bInUse = true;
        return Lease(*cached.pStmt, &cached.bInUse);
    }

private:
    struct Cached
    {
        std::unique_ptr<CSqliteStatement> pStmt;
        bool bInUse;
    };
    sqlite3* m_pDb;
    std::map<std::string, Cached, std::less<>> m_statements;
};

// An immediate transaction: takes the write lock at once (waiting up to the busy time-out), so
// that a read-then-write inside it cannot be overtaken by another process. Rolls back unless
// committed.
class CSqliteTransaction
{
public:
    explicit CSqliteTransaction(sqlite3* pDb) : m_pDb(pDb)
    {
        m_bOpen = sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~CSqliteTransaction()
    {
        if (m_bOpen)
            sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    CSqliteTransaction(const CSqliteTransaction&) = delete;
    CSqliteTransaction& operator=(const CSqliteTransaction&) = delete;

    bool open() const { return m_bOpen; }
    bool commit()
    {
        if (!m_bOpen || sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        m_bOpen = false;
        return true;
    }

private:
    sqlite3* m_pDb;
    bool m_bOpen = false;
};

} // namespace kx
