// SqliteConnection: the one owner of an open SQLite database file, for every layer that keeps its
// data in SQLite (the registry hives, the call log, the phone book, the registered messages).
// OpenSqliteFile opens the file for reading and writing, making it when it is missing, and sets
// the busy time-out every connection shares; the connection closes when it goes out of scope.
//
// Header-only; a target that uses it links PkgConfig::SQLITE itself.
#pragma once

#include "platform/base/CSqliteStatement.h"

#include <memory>
#include <sqlite3.h>
#include <string>

namespace kx {

struct SqliteCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// Each connection is used by one thread only.
inline constexpr int kSqliteOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

// The open connection, or null when the file cannot be opened (or made).
inline SqliteConnection OpenSqliteFile(const std::string& path, int flags = kSqliteOpenFlags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // A failed open still hands out a handle, which has to be closed.
    SqliteConnection db(raw);
    if (rc != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db.get(), kSqliteBusyTimeoutMs);
    return db;
}

} // namespace kx
