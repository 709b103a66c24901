// A new SQLite database made aside: whole under its name or not there at all, never over a file
// that was there first.
#include "platform/file/NewSqliteFile.h"

#include "platform/file/CDurableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kx::MakeSqliteFileIfMissing;
using kx::SqliteConnection;

namespace {

// Hidden files are listed too, so an aside file or one of SQLite's companions left beside the
// database shows up in the comparison.
QStringList Entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool Exec(sqlite3* db, const char* pszSql)
{
    return sqlite3_exec(db, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Gives the first column of the first row. A statement that does not compile and a query without
// rows both give an empty string, so a comparison with the expected text fails instead of reading
// a missing row.
std::string Text(sqlite3* db, const char* pszSql)
{
    kx::CSqliteStatement query(db, pszSql);
    return query.valid() && query.step() == SQLITE_ROW ? query.columnText(0) : std::string();
}

// Fills a new database with one table and a row naming who made it.
kx::SqliteFileFiller Filler(const char* pszMaker, int* pCalls = nullptr)
{
    // The lambda keeps both pointers as they are, so the text and the counter must outlive the
    // filler.
    return [pszMaker, pCalls](SqliteConnection db, const std::string&) {
        if (pCalls)
            ++*pCalls;
        return Exec(db.get(), "CREATE TABLE t (maker TEXT)") &&
               Exec(db.get(), (std::string("INSERT INTO t VALUES ('") + pszMaker + "')").c_str());
    };
}

} // namespace

TEST(NewSqliteFile, MissingFileIsMadeWholeInWalModeWithNothingLeftBeside)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.db").toStdString();
    ASSERT_TRUE(MakeSqliteFileIfMissing(path, Filler("first")));
    // Checked before the database is opened again, since opening and reading a WAL database can
    // put -wal and -shm files beside it.
    EXPECT_EQ(Entries(dir), QStringList{"book.db"});
    SqliteConnection db = kx::OpenSqliteFile(path);
    ASSERT_TRUE(db);
    // SQLite records WAL mode in the database file, so a later connection reports it too.
    EXPECT_EQ(Text(db.get(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Text(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Text(db.get(), "SELECT maker FROM t"), "first");
}

TEST(NewSqliteFile, FileThatIsThereIsKeptAsItIs)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.db").toStdString();
    // Being there is what counts, not the content: SQLite itself would take the empty file for a
    // new, empty database.
    for (const QByteArray& content : {QByteArray(), QByteArray("not a database")}) {
        SCOPED_TRACE(content.toStdString());
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        int calls = 0;
        // True although nothing was made: the result says that a file is there, and the count of 0
        // shows that the filler never ran.
        EXPECT_TRUE(MakeSqliteFileIfMissing(path, Filler("second", &calls)));
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
    }
}

TEST(NewSqliteFile, FailedFillLeavesNoFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.db").toStdString();
    // The table is created before the bad statement fails, so there is a partly filled database to
    // clear away.
    EXPECT_FALSE(MakeSqliteFileIfMissing(path, [](SqliteConnection db, const std::string&) {
        return Exec(db.get(), "CREATE TABLE t (maker TEXT)") && Exec(db.get(), "NOT SQL");
    }));
    EXPECT_TRUE(Entries(dir).isEmpty()) << Entries(dir).join(' ').toStdString();
}

TEST(NewSqliteFile, DatabaseAnotherProcessMadeMeanwhileIsKeptAndUsed)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.db").toStdString();
    // The filler runs only after the outer call found no file, so the inner call takes the name in
    // between. The outer call still succeeds, and its own row "this" is dropped.
    EXPECT_TRUE(MakeSqliteFileIfMissing(path, [&](SqliteConnection db, const std::string& aside) {
        // The other process puts its whole book in place while this one fills its own.
        EXPECT_TRUE(MakeSqliteFileIfMissing(path, Filler("other")));
        return aside != path && Filler("this")(std::move(db), aside);
    }));
    EXPECT_EQ(Entries(dir), QStringList{"book.db"});
    SqliteConnection db = kx::OpenSqliteFile(path);
    EXPECT_EQ(Text(db.get(), "SELECT maker FROM t"), "other");
}

TEST(NewSqliteFile, DatabaseCutShortByACrashGoesWithTheLeftoversOfSaves)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.db").toStdString();
    EXPECT_FALSE(MakeSqliteFileIfMissing(path, [&](SqliteConnection db, const std::string&) {
        // Where a crash would stop it: the partial database beside its name only.
        EXPECT_TRUE(Exec(db.get(), "CREATE TABLE t (maker TEXT)"));
        // The connection is closed first, so SQLite has finished with the file and the one
        // leftover counted is the partial database.
        db.reset();
        EXPECT_EQ(kx::RemoveLeftoverAsideFiles(dir.path()), 1);
        return false;
    }));
    EXPECT_TRUE(Entries(dir).isEmpty()) << Entries(dir).join(' ').toStdString();
}
