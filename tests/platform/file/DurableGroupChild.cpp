// The saves of a first start in small: three new databases in two folders made together, then
// three copies put in place together (two new, one over an older file). The durable group test
// runs it under strace, to read the order of its flushes and renames and to kill it at each one.
//
//     kx_durable_group_child DIR     (DIR holds the folders a/ and b/ and the sources in src/)
#include "platform/file/CDurableFile.h"
#include "platform/file/NewSqliteFile.h"

#include <QString>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx_durable_group_child DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const std::string root = dir.toStdString();
    // Each database holds a table of a few pages, so that it is more than its first page.
    const kx::SqliteFileFiller fill = [](kx::SqliteConnection db, const std::string&) {
        return sqlite3_exec(db.get(),
                            "CREATE TABLE t (maker TEXT, filler BLOB);"
                            "INSERT INTO t VALUES ('new', zeroblob(40000))",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    const kx::NewSqliteFile databases[] = {
        {root + "/a/one.db", fill},
        {root + "/a/two.db", fill},
        {root + "/b/three.db", fill},
    };
    for (const bool made : kx::MakeSqliteFilesIfMissing(databases)) {
        if (!made)
            return 1;
    }
    const kx::DurableCopy copies[] = {
        {dir + "/src/x.wav", dir + "/a/x.wav"},
        {dir + "/src/y.wav", dir + "/b/y.wav"},
        {dir + "/src/z.wav", dir + "/a/z.wav"},
    };
    for (const auto& copied : kx::CopyFilesDurably(copies, kx::CDurableFile::Reporting::ByCaller)) {
        if (!copied)
            return 1;
    }
    return 0;
}
