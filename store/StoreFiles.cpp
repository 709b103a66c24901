/*
 * Creates, copies and inspects files for callers that hold paths as std::string. Failures come
 * back as plain values, such as an empty optional, false or zero, with no reason given. The page
 * counts remembered between calls are the only state kept here, and a mutex guards them; the last
 * three functions work on the text of a path and never ask the disk.
 */
#include "store/StoreFiles.h"

#include "platform/faxutil/FaxUtil.h"
#include "platform/file/CDurableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace storefiles {

std::optional<std::string> MakeUniqueFile(const std::string& directory, const std::string& ext)
{
    if (!QFileInfo(QString::fromStdString(directory)).isDir())
        return std::nullopt;
    // Each try takes a name only by creating it, so a name already on disk is never reused.
    for (int attempt = 0; attempt < 256; ++attempt) {
        // The number is padded to eight hex digits and put in upper case before the extension is
        // added, which keeps its own case: 0x1a2b with "wav" gives "00001A2B.wav".
        const QString name =
            QStringLiteral("%1.%2")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                .toUpper()
                .arg(QString::fromStdString(ext));
        const QString path = QDir(QString::fromStdString(directory)).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path.toStdString();
        if (!file.exists())
            return std::nullopt; // the directory refuses new files
    }
    return std::nullopt;
}

bool CopyFileWithTimes(const std::string& source, const std::string& target)
{
    return CopyFilesWithTimes({{source, target}}).front();
}

std::vector<bool> CopyFilesWithTimes(const std::vector<std::pair<std::string, std::string>>& copies)
{
    std::vector<bool> copied(copies.size(), false);
    std::vector<kx::DurableCopy> batch;
    // Missing sources are skipped, so positions shift: with the second of three missing, inBatch
    // is {0, 2} and the batch's second result belongs to copied[2].
    std::vector<std::size_t> inBatch; // the index in copies of each copy in the batch
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const QString from = QString::fromStdString(copies[i].first);
        if (!QFileInfo(from).isFile())
            continue;
        batch.push_back({from, QString::fromStdString(copies[i].second)});
        inBatch.push_back(i);
    }
    // A shipped sound is readable by all; its copy in the data directory is the user's alone.
    const auto results = kx::CopyFilesDurably(batch, kx::CDurableFile::Reporting::ToUser,
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (std::size_t n = 0; n < batch.size(); ++n) {
        if (!results[n])
            continue;
        copied[inBatch[n]] = true;
        QFile copy(batch[n].target);
        // ReadWrite keeps the content, where WriteOnly alone would truncate the copy. A time that
        // cannot be set does not make the copy count as failed.
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(batch[n].source).lastModified(),
                             QFileDevice::FileModificationTime);
    }
    return copied;
}

bool FileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

int CountPages(const std::string& path)
{
    struct Known
    {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        int pages;
    };
    static std::mutex mutex;
    static std::map<std::string, Known> known;

    struct stat st = {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return 0;
    // A remembered count holds only while device, inode, size and modification time all match, so
    // a file replaced or rewritten under the same path is counted again.
    const auto same = [&](const Known& k) {
        return k.device == st.st_dev && k.inode == st.st_ino && k.size == st.st_size &&
               k.modified.tv_sec == st.st_mtim.tv_sec && k.modified.tv_nsec == st.st_mtim.tv_nsec;
    };
    {
        std::lock_guard lock(mutex);
        auto it = known.find(path);
        if (it != known.end() && same(it->second))
            return it->second.pages;
    }
    // Counting runs without the lock, so a slow file does not hold up other threads; two may count
    // the same file, and the later result stays.
    const int pages = kx::CountFaxPages(path);
    std::lock_guard lock(mutex);
    // The stamp was taken before counting, so a file that changed meanwhile fails the comparison
    // next time.
    known[path] = Known{st.st_dev, st.st_ino, st.st_size, st.st_mtim, pages};
    return pages;
}

std::string FileNamePart(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AppendPath(const std::string& directory, const std::string& name)
{
    // Without this, an empty directory would turn a relative name into one at the root.
    if (directory.empty())
        return name;
    if (directory.back() == '/' || directory.back() == '\\')
        return directory + name;
    return directory + '/' + name;
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace storefiles
