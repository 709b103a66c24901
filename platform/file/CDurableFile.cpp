/*
 * Saves, copies, appends and removes files so that the result outlives a crash. A save runs open,
 * write, commit: the first failed write or flush stays in m_failure, blocks later writes and makes
 * commit discard the save. A single copy or put is a batch of one; a batch opens or writes its
 * files first, then flushes and renames them one by one, and flushes the folders last. The helpers
 * hand the reason of a failure on in errno, so it is read before another call can change it.
 */
#include "platform/file/CDurableFile.h"

#include "platform/file/SaveFailureReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kx {

namespace {

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// The folder of a path, for the flush that makes a rename durable.
QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// ".<name>.<tag>" beside path.
QString AsidePath(const QString& path, const QString& tag)
{
    // Without a slash lastIndexOf gives -1, so left(0) is empty and mid(0) is the whole name.
    // Staying in the target's folder keeps both names on one file system, which rename needs:
    // "/fax/a.tif" with the tag "receiving" becomes "/fax/.a.tif.receiving".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QLatin1Char('.') + path.mid(slash + 1) + QLatin1Char('.') + tag;
}

// Creates a file of its own beside path, hidden, named after it; -1 with errno set otherwise.
int CreateTemporary(const QString& path, QString& created)
{
    // O_EXCL refuses a name that exists, so two saves of one target never share a temporary; only
    // such a refusal is tried again. The tag is padded to eight digits, 48879 giving "0000beef",
    // the form RemoveLeftoverAsideFiles looks for.
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = AsidePath(path, QStringLiteral("%1").arg(QRandomGenerator::global()->generate(),
                                                           8, 16, QLatin1Char('0')));
        // The mode is masked by the umask, as for any new file of the program.
        const int fd = ::open(NativePath(created).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Sends a file's data to the disk without waiting for it, so that the flushes of a group that
// follow are taken by the disk together. Only a start: a failure shows in the flush that follows.
void StartWriteback(int fd)
{
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool SyncFolder(const QString& folder)
{
    const int fd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close() may change errno, and the callers read the reason of a failed fsync from it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// The failure of a call on path, reported to the user unless the caller reports it.
Result<void, DurableFileError> FailedOn(const QString& path, int error,
                                        CDurableFile::Reporting reporting)
{
    DurableFileError failure{DurableFileError::CauseOf(error), path, error};
    if (reporting == CDurableFile::Reporting::ToUser)
        SaveFailureReport::Failed(failure);
    return fail(failure);
}

// Flushes once each folder a placed file of a group went into, after all of them are in place; a
// file whose folder cannot be flushed fails with the folder's error.
void FlushFoldersOf(std::span<const QString> targets, const std::vector<bool>& placed,
                    std::vector<Result<void, DurableFileError>>& results,
                    CDurableFile::Reporting reporting)
{
    std::vector<QString> folders;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (const QString folder = FolderOf(targets[i]);
            placed[i] && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const QString& folder : folders) {
        if (SyncFolder(folder))
            continue;
        // Saved before the loop, as reporting one file could change errno for the next. The
        // renames are done by now: the failure means that a new name may not outlive a crash, not
        // that the old file is still there.
        const int error = errno;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (placed[i] && FolderOf(targets[i]) == folder)
                results[i] = FailedOn(targets[i], error, reporting);
        }
    }
}

mode_t ModeOf(QFileDevice::Permissions permissions)
{
    // Reading and writing for the owner with reading for the group gives 0400 | 0200 | 0040 =
    // 0640. Qt's User flags, which QFile::permissions() also sets, have no entry here and are
    // passed over.
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& [permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

} // namespace

CDurableFile::CDurableFile(QString path, Placement placement, Reporting reporting)
    : m_strPath(std::move(path)), m_placement(placement), m_reporting(reporting)
{
    // A link is followed: the file it names is the one saved, and the link stays.
    const QFileInfo info(m_strPath);
    // Otherwise an Aside commit would rename the temporary over the link itself and leave the file
    // it names untouched. From here on fileName() and the failures carry the resolved path.
    if (info.isSymLink() && !info.symLinkTarget().isEmpty())
        m_strPath = info.symLinkTarget();
}

CDurableFile::~CDurableFile()
{
    if (m_fd >= 0) {
        Discard();
        Report(); // a save dropped after a failed write failed all the same
    }
}

bool CDurableFile::open(OpenMode mode)
{
    // Append and NewOnly are refused because both placements start from an empty file. This misuse
    // records nothing in m_failure, so failure() may be empty after it.
    if (isOpen() || m_failure || !(mode & WriteOnly) || (mode & (Append | NewOnly))) {
        qWarning("CDurableFile::open: %s", "only a new write of a file not yet opened");
        return false;
    }
    if (m_placement == Placement::Aside) {
        m_fd = CreateTemporary(m_strPath, m_strTemporary);
    } else {
        m_fd =
            ::open(NativePath(m_strPath).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (m_fd < 0) {
        Fail(DurableFileError::CauseOf(errno), errno);
        // The last name tried is not a file of this save, so it must not be left for a later
        // unlink.
        m_strTemporary.clear();
        Report();
        return false;
    }
    // Every write reaches the system at once, so that its failure shows in its answer.
    return QIODevice::open(ReadWrite | Unbuffered | (mode & Text));
}

bool CDurableFile::setPermissions(QFileDevice::Permissions permissions)
{
    // Kept even when fchmod works, so that Finish() of an Aside save applies these permissions and
    // not those of the file it replaces.
    m_permissions = permissions;
    if (m_fd >= 0 && ::fchmod(m_fd, ModeOf(permissions)) != 0) {
        Fail(DurableFileError::CauseOf(errno), errno);
        return false;
    }
    return true;
}

bool CDurableFile::sync()
{
    if (m_fd < 0 || m_failure)
        return false;
    // The device is unbuffered, so the system has all the data already. An error ends the save for
    // good: after a failed flush Linux may drop the unwritten pages, and a second flush could then
    // succeed without them.
    if (::fdatasync(m_fd) != 0) {
        Fail(DurableFileError::CauseOf(errno), errno);
        return false;
    }
    return true;
}

void CDurableFile::startFlush()
{
    if (m_fd >= 0 && !m_failure)
        StartWriteback(m_fd);
}

bool CDurableFile::commit(FolderFlush folderFlush)
{
    if (m_fd < 0) {
        // Nothing is open: either open() failed and has reported it, or the file was never opened
        // or is committed already. The last two get EBADF, so that failure() is set after every
        // FALSE from commit().
        if (!m_failure)
            Fail(DurableFileError::Cause::WriteFailed, EBADF);
        return false;
    }
    if (m_failure) {
        Discard();
        Report();
        return false;
    }
    if (!Finish(folderFlush)) {
        Report();
        return false;
    }
    SaveFailureReport::Saved(m_strPath);
    return true;
}

void CDurableFile::cancelWriting()
{
    // A failure that came before is kept, so commit() still reports it; a Cancelled one makes
    // commit() fail without a message.
    if (!m_failure)
        m_failure = DurableFileError{DurableFileError::Cause::Cancelled, m_strPath, 0};
}

bool CDurableFile::resizeAfterFailure(qint64 size)
{
    if (m_placement != Placement::InPlace || m_fd < 0 || !m_failure ||
        m_failure->cause == DurableFileError::Cause::Cancelled)
        return false;
    // Both steps must succeed before the failure is lifted. The cut removes a half-written tail,
    // and the seek is needed because the next write goes to pos(): with a size of 8192, writing
    // goes on at 8192.
    if (::ftruncate(m_fd, size) != 0 || !QIODevice::seek(size))
        return false;
    m_failure.reset();
    return true;
}

qint64 CDurableFile::size() const
{
    struct stat info
    {
    };
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? static_cast<qint64>(info.st_size) : 0;
}

bool CDurableFile::seek(qint64 pos)
{
    // Moves only the device's position: pread and pwrite are given pos() explicitly. A position
    // past the end is allowed, and a write there leaves a gap that reads as zeros.
    return m_fd >= 0 && pos >= 0 && QIODevice::seek(pos);
}

qint64 CDurableFile::readData(char* data, qint64 maxSize)
{
    for (;;) {
        const ssize_t got = ::pread(m_fd, data, static_cast<size_t>(maxSize), pos());
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

qint64 CDurableFile::writeData(const char* data, qint64 size)
{
    if (m_failure)
        return -1;
    qint64 done = 0;
    // The system may take less than it is given: of 10000 bytes at position 0 with 4096 taken, the
    // next turn writes 5904 bytes at offset 4096. QIODevice moves pos() only after this returns,
    // so done is added here.
    while (done < size) {
        const ssize_t put =
            ::pwrite(m_fd, data + done, static_cast<size_t>(size - done), pos() + done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing and gives no error would repeat forever, so it counts as a
        // full disk.
        if (put <= 0) {
            const int error = put < 0 ? errno : ENOSPC;
            Fail(DurableFileError::CauseOf(error), error);
            setErrorString(QString::fromStdString(m_failure->toString()));
            return -1;
        }
        done += put;
    }
    return done;
}

void CDurableFile::Fail(DurableFileError::Cause cause, int error)
{
    if (!m_failure)
        m_failure = DurableFileError{cause, m_strPath, error};
}

void CDurableFile::Discard()
{
    if (isOpen())
        QIODevice::close();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    // A file made in place keeps what was written; a temporary never outlives its save.
    if (m_placement == Placement::Aside && !m_strTemporary.isEmpty())
        ::unlink(NativePath(m_strTemporary).constData());
    m_strTemporary.clear();
}

bool CDurableFile::Finish(FolderFlush folderFlush)
{
    // Fail() is given errno before Discard(), whose close and unlink could overwrite it.
    auto failed = [this] {
        Fail(DurableFileError::CauseOf(errno), errno);
        Discard();
        return false;
    };
    if (::fdatasync(m_fd) != 0)
        return failed();
    if (m_placement == Placement::Aside) {
        // The new file keeps the permissions of the one it replaces unless told otherwise.
        struct stat target
        {
        };
        // Permissions set by the caller win; otherwise a target with mode 0640 hands 0640 to the
        // temporary. Where there is no target, stat fails, which is no error here, and the mode
        // from creation stays.
        if (m_permissions) {
            if (::fchmod(m_fd, ModeOf(*m_permissions)) != 0)
                return failed();
        } else if (::stat(NativePath(m_strPath).constData(), &target) == 0 &&
                   ::fchmod(m_fd, target.st_mode & 07777) != 0) {
            return failed();
        }
    }
    QIODevice::close();
    // m_fd is given up before close(), so that failed() does not close the number again: Linux
    // frees it even when close reports an error, and another thread may have it by then.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return failed();
    if (m_placement == Placement::Aside &&
        ::rename(NativePath(m_strTemporary).constData(), NativePath(m_strPath).constData()) != 0) {
        Fail(DurableFileError::CauseOf(errno), errno);
        ::unlink(NativePath(m_strTemporary).constData());
        m_strTemporary.clear();
        return false;
    }
    m_strTemporary.clear();
    // When this flush fails the new file is in place already, yet commit() answers FALSE, as the
    // rename may not outlive a power cut.
    if (folderFlush == FolderFlush::ByCommit && !SyncFolder(FolderOf(m_strPath))) {
        Fail(DurableFileError::CauseOf(errno), errno);
        return false;
    }
    return true;
}

void CDurableFile::Report()
{
    if (m_bReported || !m_failure || m_reporting != Reporting::ToUser ||
        m_failure->cause == DurableFileError::Cause::Cancelled)
        return;
    m_bReported = true;
    SaveFailureReport::Failed(*m_failure);
}

QString ReceivingPath(const QString& target)
{
    return AsidePath(target, QStringLiteral("receiving"));
}

int RemoveLeftoverAsideFiles(const QString& folder)
{
    // Must match the names that AsidePath and CreateTemporary make, such as ".a.tif.0000beef" and
    // ".a.tif.receiving"; a tag changed there needs a change here. The name alone decides, so the
    // temporary of a save under way would go too.
    static const QRegularExpression aside(QStringLiteral("^\\..+\\.([0-9a-f]{8}|receiving)$"));
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && aside.match(entry.fileName()).hasMatch() &&
            QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

Result<void, DurableFileError> SaveFileDurably(const QString& path, QByteArrayView bytes,
                                               CDurableFile::Reporting reporting,
                                               std::optional<QFileDevice::Permissions> permissions)
{
    // The answers of setPermissions and write need no check: a failure in either stays in
    // m_failure and makes commit() answer FALSE. Empty bytes give an empty file, not an error.
    CDurableFile file(path, CDurableFile::Placement::Aside, reporting);
    if (file.open(QIODevice::WriteOnly)) {
        if (permissions)
            file.setPermissions(*permissions);
        file.write(bytes.data(), bytes.size());
    }
    if (file.commit())
        return {};
    return fail(*file.failure());
}

namespace {

// The copy of source written beside target, not yet put in place.
Result<std::unique_ptr<CDurableFile>, DurableFileError>
WriteCopy(const DurableCopy& copy, CDurableFile::Reporting reporting,
          std::optional<QFileDevice::Permissions> permissions)
{
    QFile in(copy.source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(
            DurableFileError{DurableFileError::Cause::SourceUnreadable, copy.source, ENOENT});
    auto out =
        std::make_unique<CDurableFile>(copy.target, CDurableFile::Placement::Aside, reporting);
    if (!out->open(QIODevice::WriteOnly))
        return fail(*out->failure());
    // An existing target needs nothing here, as Finish() takes its mode over; only a new copy gets
    // the source's.
    if (permissions)
        out->setPermissions(*permissions);
    else if (!QFileInfo::exists(copy.target))
        out->setPermissions(in.permissions());
    constexpr qint64 kChunk = 64 * 1024;
    for (;;) {
        const QByteArray chunk = in.read(kChunk);
        // read() gives an empty chunk both at the end and on an error; in.error() below tells them
        // apart, so a source that breaks off is not saved as a shorter copy.
        if (chunk.isEmpty())
            break;
        if (out->write(chunk) != chunk.size())
            break; // the failure is out's; commit reports it
    }
    if (in.error() != QFileDevice::NoError) {
        // Cancelled, so that the destructor drops the temporary without a report of its own; the
        // caller gets the source's error.
        out->cancelWriting();
        return fail(DurableFileError{DurableFileError::Cause::SourceUnreadable, copy.source, EIO});
    }
    return out;
}

} // namespace

Result<void, DurableFileError> CopyFileDurably(const QString& source, const QString& target,
                                               CDurableFile::Reporting reporting,
                                               std::optional<QFileDevice::Permissions> permissions)
{
    const DurableCopy copy{source, target};
    return std::move(CopyFilesDurably({&copy, 1}, reporting, permissions).front());
}

std::vector<Result<void, DurableFileError>>
CopyFilesDurably(std::span<const DurableCopy> copies, CDurableFile::Reporting reporting,
                 std::optional<QFileDevice::Permissions> permissions)
{
    std::vector<Result<void, DurableFileError>> results(copies.size());
    // Every copy is written before the first flush, and sent to the disk before it: the disk then
    // takes the flushes that follow together rather than file by file.
    std::vector<std::unique_ptr<CDurableFile>> written(copies.size());
    // A written copy keeps its descriptor open until its commit below, so a batch needs about as
    // many descriptors as it has files.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        auto copy = WriteCopy(copies[i], reporting, permissions);
        if (copy)
            written[i] = std::move(copy).value();
        else
            results[i] = fail(copy.error());
    }
    if (copies.size() > 1) {
        for (const auto& file : written) {
            if (file)
                file->startFlush();
        }
    }
    std::vector<QString> targets;
    std::vector<bool> placed(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        // Pushed for failed copies too: targets, placed and results must share one index in
        // FlushFoldersOf.
        targets.push_back(copies[i].target);
        if (!written[i])
            continue;
        if (written[i]->commit(CDurableFile::FolderFlush::ByCaller))
            placed[i] = true;
        else
            results[i] = fail(*written[i]->failure());
    }
    FlushFoldersOf(targets, placed, results, reporting);
    return results;
}

Result<void, DurableFileError> PutInPlaceDurably(const QString& written, const QString& target,
                                                 CDurableFile::Reporting reporting,
                                                 ExistingTarget existing)
{
    const DurablePut put{written, target};
    return std::move(PutFilesInPlaceDurably({&put, 1}, reporting, existing).front());
}

std::vector<Result<void, DurableFileError>>
PutFilesInPlaceDurably(std::span<const DurablePut> puts, CDurableFile::Reporting reporting,
                       ExistingTarget existing)
{
    std::vector<Result<void, DurableFileError>> results(puts.size());
    std::vector<int> fds(puts.size(), -1);
    for (std::size_t i = 0; i < puts.size(); ++i) {
        fds[i] = ::open(NativePath(puts[i].written).constData(), O_RDONLY | O_CLOEXEC);
        if (fds[i] < 0)
            results[i] = FailedOn(puts[i].target, errno, reporting);
        else if (puts.size() > 1)
            StartWriteback(fds[i]);
    }
    std::vector<QString> targets;
    std::vector<bool> placed(puts.size());
    // RENAME_NOREPLACE makes the system test and rename in one step, so a target that appears just
    // before the rename is not overwritten.
    const unsigned flags = existing == ExistingTarget::Keep ? RENAME_NOREPLACE : 0;
    for (std::size_t i = 0; i < puts.size(); ++i) {
        targets.push_back(puts[i].target);
        if (fds[i] < 0)
            continue;
        // The file is on the disk before its name is: a crash never leaves the name on less.
        const bool synced = ::fdatasync(fds[i]) == 0;
        const int error = errno;
        ::close(fds[i]);
        if (!synced) {
            results[i] = FailedOn(puts[i].target, error, reporting);
            continue;
        }
        if (::renameat2(AT_FDCWD, NativePath(puts[i].written).constData(), AT_FDCWD,
                        NativePath(puts[i].target).constData(), flags) == 0) {
            placed[i] = true;
        } else if (errno == EEXIST && existing == ExistingTarget::Keep) {
            // A target that another process made first is no failure to tell the user of.
            results[i] =
                fail(DurableFileError{DurableFileError::CauseOf(EEXIST), puts[i].target, EEXIST});
        } else {
            results[i] = FailedOn(puts[i].target, errno, reporting);
        }
    }
    FlushFoldersOf(targets, placed, results, reporting);
    for (std::size_t i = 0; i < puts.size(); ++i) {
        // Told only now, since FlushFoldersOf may have turned a placed file's result into a
        // failure.
        if (placed[i] && results[i])
            SaveFailureReport::Saved(puts[i].target);
    }
    return results;
}

Result<QString, DurableFileError> CreateAsideFile(const QString& target)
{
    QString created;
    const int fd = CreateTemporary(target, created);
    if (fd < 0) {
        const int error = errno;
        return fail(DurableFileError{DurableFileError::CauseOf(error), target, error});
    }
    ::close(fd);
    // The empty file stays and holds the name, so that CreateTemporary cannot give it out again.
    return created;
}

Result<qint64, DurableFileError> AppendFileDurably(const QString& path, QByteArrayView bytes,
                                                   CDurableFile::Reporting reporting)
{
    const auto failed = [&](int error) -> Result<qint64, DurableFileError> {
        DurableFileError failure{DurableFileError::CauseOf(error), path, error};
        if (reporting == CDurableFile::Reporting::ToUser)
            SaveFailureReport::Failed(failure);
        return fail(failure);
    };
    const QByteArray native = NativePath(path);
    bool created = false;
    // First without O_CREAT, then with O_EXCL, so that created is true only when this call made
    // the file; the folder flush below depends on it. O_NOFOLLOW refuses a path that is a link,
    // where CDurableFile follows one.
    int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // The mode is masked by the umask, as for any new file of the program.
        fd = ::open(native.constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        created = fd >= 0;
    }
    if (fd < 0)
        return failed(errno);
    struct stat before
    {
    };
    // This size is both the point a failed append is cut back to and the base of the size
    // returned, so both hold only with one appender at a time.
    if (::fstat(fd, &before) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    int error = 0;
    // A short write goes on with the rest. EINTR matches none of the branches and leaves done and
    // error as they were, so the write is repeated.
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (wrote > 0)
            done += wrote;
        else if (wrote < 0 && errno != EINTR)
            error = errno;
        else if (wrote == 0)
            error = EIO;
    }
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    if (error != 0) {
        // Nothing of a failed append stays: a later one goes where this one would have.
        if (::ftruncate(fd, before.st_size) == 0)
            (void)::fdatasync(fd);
        ::close(fd);
        return failed(error);
    }
    ::close(fd);
    // Appending to a file that was there changes no folder entry, and fdatasync covers its new
    // size, so only a new file needs this.
    if (created && !SyncFolder(FolderOf(path)))
        return failed(errno);
    return qint64(before.st_size) + bytes.size();
}

Result<void, DurableFileError> RemoveFileDurably(const QString& path,
                                                 CDurableFile::Reporting reporting)
{
    if (::unlink(NativePath(path).constData()) != 0)
        return errno == ENOENT ? Result<void, DurableFileError>()
                               : FailedOn(path, errno, reporting);
    // The file is gone already when this fails; the failure says that its name could come back
    // after a crash.
    if (!SyncFolder(FolderOf(path)))
        return FailedOn(path, errno, reporting);
    return {};
}

} // namespace kx
