// MakeSqliteFileIfMissing: a new SQLite database (a registry hive, the phone book, the call log)
// made whole beside its name and put in place, so that a crash or a full disk while the program
// makes its files leaves either no database or a whole one.
//
// Made in place, a new database costs a journal's flushes for every step: the first page under a
// rollback journal, the switch to WAL, the schema's commit and the checkpoint, seven or eight in
// all. Made aside, nothing is flushed until it is whole: the file is then flushed once, renamed
// onto its name (never over a database another process made there meanwhile, which is kept and
// used) and the folder flushed. The caller then opens the file as it opens one that was there.
#pragma once

#include "platform/base/CSqliteConnection.h"

#include <functional>
#include <string>

namespace kx {

// Fills the new database on the connection it is given (in WAL mode, not flushing) and closes
// it before it returns; FALSE when it could not.
using SqliteFileFiller = std::function<bool(SqliteConnection db, const std::string& strPath)>;

// TRUE when path names a file (it was there, or is made now); FALSE when the database could not
// be made, in which case nothing is left under its name.
[[nodiscard]] bool MakeSqliteFileIfMissing(const std::string& path, const SqliteFileFiller& fill);

} // namespace kx
