/*
 * Moves whole archives between disk and memory and turns every failure into a StoreFileError.
 * Loading runs the reader's callback over a CArchive and then checks that no byte was left over.
 * Saving lets the writer fill an archive in memory first and touches the disk only when that
 * succeeded. The functions further down add the question after a full disk and keep the caller's
 * modified and refused flags, which SaveModifiedFile sets and RetryRefusedFile acts on later.
 */
#include "store/StoreFile.h"

#include "platform/file/CDurableFile.h"
#include "store/CSaveQueue.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <system_error>

namespace {

StoreFileError::Cause ReadCauseOf(const QFileDevice& file, const QString& path)
{
    // The folder is checked before the device's error, which would not tell a missing folder from
    // another failed open.
    if (!QFileInfo(path).absoluteDir().exists())
        return StoreFileError::Cause::BadPath;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return StoreFileError::Cause::DiskFull;
    case QFileDevice::PermissionsError:
        return StoreFileError::Cause::AccessDenied;
    default:
        return StoreFileError::Cause::ReadFailed;
    }
}

StoreFileError SaveFailure(const kx::DurableFileError& error)
{
    using Durable = kx::DurableFileError::Cause;
    StoreFileError::Cause cause = StoreFileError::Cause::WriteFailed;
    switch (error.cause) {
    case Durable::BadPath:
        cause = StoreFileError::Cause::BadPath;
        break;
    case Durable::AccessDenied:
        cause = StoreFileError::Cause::AccessDenied;
        break;
    case Durable::DiskFull:
        cause = StoreFileError::Cause::DiskFull;
        break;
    // These keep the WriteFailed set at the start, as StoreFileError has no cause of its own for a
    // cancelled save or an unreadable source.
    case Durable::WriteFailed:
    case Durable::Cancelled:
    case Durable::SourceUnreadable:
        break;
    }
    const QString system =
        error.systemError != 0
            ? QString::fromStdString(std::generic_category().message(error.systemError))
            : QString();
    return StoreFileError{cause, ArchiveError::None, error.path, system};
}

StoreFileError ReadFailure(const QFileDevice& file, const QString& path)
{
    // Qt returns a text even for a device without an error, so it is taken only when there is one;
    // toString then leaves out the brackets.
    const QString system = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    return StoreFileError{ReadCauseOf(file, path), ArchiveError::None, path, system};
}

} // namespace

std::string StoreFileError::toString() const
{
    const std::string name = path.toStdString();
    const std::string system = systemError.isEmpty() ? "" : " (" + systemError.toStdString() + ")";
    switch (cause) {
    case Cause::FileNotFound:
        return name + ": the file does not exist";
    case Cause::BadPath:
        return name + ": the folder does not exist";
    case Cause::AccessDenied:
        return name + ": access denied" + system;
    case Cause::DiskFull:
        return name + ": the disk is full" + system;
    case Cause::ReadFailed:
        return name + ": the file could not be read" + system;
    case Cause::WriteFailed:
        return name + ": the file could not be written" + system;
    case Cause::Damaged:
        // The leading :: is needed, since a plain toString would find the member, which takes no
        // argument.
        return name + ": the file is damaged (" + ::toString(archive) + ")";
    case Cause::TooLarge:
        return name + ": the file could not be written: " + ::toString(archive);
    }
    return name + ": unknown error";
}

// The checks for device errors and leftover bytes run after read has returned, so the caller's
// objects may already be filled when this fails; what they hold counts only on success.
StoreFileResult LoadArchiveFile(const QString& path, CClassTable classes,
                                const std::function<void(CArchive&)>& read)
{
    // Never an older state than the one handed over to be saved.
    CSaveQueue::Instance().Flush(path);
    QFile file(path);
    if (!file.exists()) {
        // The two causes are kept apart because a missing file can simply mean a fresh start,
        // while a missing folder cannot.
        const auto cause = QFileInfo(path).absoluteDir().exists()
                               ? StoreFileError::Cause::FileNotFound
                               : StoreFileError::Cause::BadPath;
        return kx::fail(StoreFileError{cause, ArchiveError::None, path});
    }
    // Unbuffered: the archive reads the file in large blocks into a buffer of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return kx::fail(ReadFailure(file, path));
    CArchive ar(file, file.size(), classes);
    read(ar);
    // A damaged count or length can make the records end early and still read as a smaller
    // whole; the bytes left over say it is not.
    if (!ar.failed() && ar.Remaining() != 0)
        ar.SetError(ArchiveError::Trailing);
    // The device is asked before the archive: a failed read can make the archive fail too, and the
    // file would then be reported as damaged.
    if (file.error() != QFileDevice::NoError)
        return kx::fail(ReadFailure(file, path));
    if (ar.failed())
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ar.error(), path});
    return {};
}

// No file is opened and no pending save is flushed here, so Damaged is the only failure.
StoreFileResult LoadArchiveBytes(const QString& path, QByteArray bytes, CClassTable classes,
                                 const std::function<void(CArchive&)>& read)
{
    CArchive ar(std::move(bytes), classes);
    read(ar);
    // If the reader takes 96 of 100 bytes without an error, 4 remain and the load fails as
    // Trailing. An earlier error is kept, as it says more about where reading went wrong.
    if (!ar.failed() && ar.Remaining() != 0)
        ar.SetError(ArchiveError::Trailing);
    if (ar.failed())
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ar.error(), path});
    return {};
}

kx::Result<ArchiveBytes, StoreFileError>
StoreArchive(const QString& path, const std::function<void(CArchive&)>& write, ArchiveBytes room)
{
    CArchive ar(std::move(room));
    write(ar);
    if (ar.failed()) {
        // Only a content beyond the format's limits gets its own cause; the archive's error goes
        // along in both cases.
        const auto cause = ar.error() == ArchiveError::TooLarge
                               ? StoreFileError::Cause::TooLarge
                               : StoreFileError::Cause::WriteFailed;
        return kx::fail(StoreFileError{cause, ar.error(), path});
    }
    return ar.TakeBytes();
}

StoreFileResult SaveArchiveBytes(const QString& path, const ArchiveBytes& bytes,
                                 kx::CDurableFile::Reporting reporting)
{
    // The whole content goes to a temporary beside the file, which then replaces it, so that the
    // file on disk is either the previous one or the whole new one.
    kx::CDurableFile file(path, kx::CDurableFile::Placement::Aside, reporting);
    // Neither a failed open nor a failed write returns here. The answer of commit decides for all
    // the steps, and failure() is read only once commit has said no.
    if (file.open(QIODevice::WriteOnly))
        bytes.WriteTo(file);
    if (!file.commit())
        return kx::fail(SaveFailure(*file.failure()));
    return {};
}

StoreFileResult SaveArchiveFile(const QString& path, const std::function<void(CArchive&)>& write)
{
    // A writer's error returns before the file is opened for writing, so the previous content
    // stays.
    auto bytes = StoreArchive(path, write);
    if (!bytes)
        return kx::fail(bytes.error());
    return SaveArchiveBytes(path, bytes.value());
}

StoreFileResult RetryWhileDiskFull(const CStoreContext& context,
                                   const std::function<StoreFileResult()>& save)
{
    for (;;) {
        StoreFileResult result = save();
        // The order of the tests matters: the user is asked only after a full disk, and success or
        // any other failure returns at once. Nothing limits the rounds except the user's answer.
        if (result || result.error().cause != StoreFileError::Cause::DiskFull ||
            context.User().AskAfterDiskFull() == CStoreUser::DiskFullChoice::GiveUp)
            return result;
    }
}

StoreFileResult SaveArchiveFileAsking(const CStoreContext& context, const QString& path,
                                      const std::function<void(CArchive&)>& write)
{
    // Each try runs write again and builds the content anew, so the writer must be able to run
    // more than once.
    return RetryWhileDiskFull(context, [&] { return SaveArchiveFile(path, write); });
}

namespace {

// Sets refused both ways: a retry that fails with AccessDenied after a full disk clears it, so it
// is not retried as refused, while modified stays set because nothing was written.
void Settle(const StoreFileResult& result, BOOL& modified, BOOL& refused)
{
    if (result)
        modified = FALSE;
    refused = !result && result.error().cause == StoreFileError::Cause::DiskFull;
}

} // namespace

StoreFileResult SaveModifiedFile(const CStoreContext& context, const QString& path, BOOL& modified,
                                 BOOL keepDamaged, BOOL& refused,
                                 const std::function<void(CArchive&)>& write)
{
    // This return and the next leave refused as it was, since no save was tried.
    if (!modified)
        return {};
    if (keepDamaged)
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ArchiveError::None, path});
    StoreFileResult result = SaveArchiveFileAsking(context, path, write);
    Settle(result, modified, refused);
    return result;
}

std::optional<StoreFileResult> RetryRefusedFile(const QString& path, BOOL& modified, BOOL& refused,
                                                const std::function<void(CArchive&)>& write)
{
    // An empty optional means that no save was tried, which a caller could not tell from a
    // successful one otherwise. Both flags must be set, as there is nothing to write once modified
    // is cleared.
    if (!refused || !modified)
        return std::nullopt;
    // Calls SaveArchiveFile directly, so no question is put to the user. If the disk is still
    // full, refused stays set and a later call tries again.
    StoreFileResult result = SaveArchiveFile(path, write);
    Settle(result, modified, refused);
    return result;
}
