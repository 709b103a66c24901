#include "platform/file/NewSqliteFile.h"

#include "platform/file/CDurableFile.h"

#include <QFile>
#include <cerrno>
#include <optional>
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

// The database filled beside path, not yet in place; nothing when it could not be made.
std::optional<QString> FillAside(const std::string& path, const SqliteFileFiller& fill)
{
    const QString target = QFile::decodeName(QByteArray::fromStdString(path));
    auto aside = CreateAsideFile(target);
    if (!aside)
        return std::nullopt;
    const std::string strAside = QFile::encodeName(aside.value()).toStdString();
    SqliteConnection db = OpenSqliteFile(strAside);
    // Nothing of the file counts until it is whole and in place, so nothing is flushed on the
    // way; WAL mode, which stays in the file, comes first so that the filler writes in it.
    if (!db ||
        sqlite3_exec(db.get(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !fill(std::move(db), strAside)) {
        RemoveMade(aside.value());
        return std::nullopt;
    }
    // The last connection's close moved everything into the file and removed its write-ahead
    // log; a log still there holds part of the database, which the rename would leave behind.
    if (Exists(strAside + "-wal")) {
        RemoveMade(aside.value());
        return std::nullopt;
    }
    return aside.value();
}

} // namespace

bool MakeSqliteFileIfMissing(const std::string& path, const SqliteFileFiller& fill)
{
    const NewSqliteFile file{path, fill};
    return MakeSqliteFilesIfMissing({&file, 1}).front();
}

std::vector<bool> MakeSqliteFilesIfMissing(std::span<const NewSqliteFile> files)
{
    std::vector<bool> there(files.size());
    std::vector<DurablePut> puts;
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (Exists(files[i].path)) {
            there[i] = true;
        } else if (auto aside = FillAside(files[i].path, files[i].fill)) {
            puts.push_back({*aside, QFile::decodeName(QByteArray::fromStdString(files[i].path))});
            made.push_back(i);
        }
    }
    const auto placed =
        PutFilesInPlaceDurably(puts, CDurableFile::Reporting::ByCaller, ExistingTarget::Keep);
    for (std::size_t k = 0; k < puts.size(); ++k) {
        if (placed[k]) {
            there[made[k]] = true;
            continue;
        }
        RemoveMade(puts[k].written);
        // A database another process put there meanwhile is kept and used.
        there[made[k]] = placed[k].error().systemError == EEXIST;
    }
    return there;
}

} // namespace kx
