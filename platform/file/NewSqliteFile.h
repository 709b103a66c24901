// MakeSqliteFileIfMissing: a new SQLite database (a registry hive, the phone book, the call log)
// made whole beside its name and put in place, so that a crash or a full disk while the program
// makes its files leaves either no database or a whole one.
//
// Made in place, a new database costs a journal's flushes for every step: the first page under a
// rollback journal, the switch to WAL, the schema's commit and the checkpoint, seven or eight in
// all. Made aside, nothing is flushed until it is whole: the file is then flushed once, renamed
// onto its name (never over a database another process made there meanwhile, which is kept and
// used) and the folder flushed. The caller then opens the file as it opens one that was there.
// Several new databases (a first start's) are made together, their flushes waiting on the disk
// at once (MakeSqliteFilesIfMissing).
#pragma once

#include "platform/base/CSqliteConnection.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kx {

// Fills the new database on the connection it is given (in WAL mode, not flushing) and closes
// it before it returns; FALSE when it could not.
using SqliteFileFiller = std::function<bool(SqliteConnection db, const std::string& strPath)>;

// TRUE when path names a file (it was there, or is made now); FALSE when the database could not
// be made, in which case nothing is left under its name.
[[nodiscard]] bool MakeSqliteFileIfMissing(const std::string& path, const SqliteFileFiller& fill);

// A database of a group, with what fills it when it is new.
struct NewSqliteFile
{
    std::string path;
    SqliteFileFiller fill;
};

// Makes each missing database of the group as MakeSqliteFileIfMissing does, every one filled
// before the first is put in place and all put in place together (kx::PutFilesInPlaceDurably).
// Whether each names a file now, in order.
[[nodiscard]] std::vector<bool> MakeSqliteFilesIfMissing(std::span<const NewSqliteFile> files);

} // namespace kx
