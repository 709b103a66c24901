#include "platform/file/NewSqliteFile.h"

#include "platform/file/CDurableFile.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace kx {

namespace {

bool Exists(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

void RemoveMade(const QString& path)
{
    for (const char* pszSuffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(pszSuffix));
}

} // namespace

bool MakeSqliteFileIfMissing(const std::string& path, const SqliteFileFiller& fill)
{
    if (Exists(path))
        return true;
    const QString target = QFile::decodeName(QByteArray::fromStdString(path));
    auto aside = CreateAsideFile(target);
    if (!aside)
        return false;
    const std::string strAside = QFile::encodeName(aside.value()).toStdString();
    SqliteConnection db = OpenSqliteFile(strAside);
    // Nothing of the file counts until it is whole and in place, so nothing is flushed on the
    // way; WAL mode, which stays in the file, comes first so that the filler writes in it.
    if (!db ||
        sqlite3_exec(db.get(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !fill(std::move(db), strAside)) {
        RemoveMade(aside.value());
        return false;
    }
    // The last connection's close moved everything into the file and removed its write-ahead
    // log; a log still there holds part of the database, which the rename would leave behind.
    if (Exists(strAside + "-wal")) {
        RemoveMade(aside.value());
        return false;
    }
    auto placed = PutInPlaceDurably(aside.value(), target, CDurableFile::Reporting::ByCaller,
                                    ExistingTarget::Keep);
    if (!placed) {
        RemoveMade(aside.value());
        return placed.error().systemError == EEXIST;
    }
    return true;
}

} // namespace kx
