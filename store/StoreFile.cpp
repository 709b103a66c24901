#include "store/StoreFile.h"

#include "platform/file/CDurableFile.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <system_error>

namespace {

StoreFileError::Cause ReadCauseOf(const QFileDevice& file, const QString& path)
{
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
        return name + ": the file is damaged (" + ::toString(archive) + ")";
    case Cause::TooLarge:
        return name + ": the file could not be written: " + ::toString(archive);
    }
    return name + ": unknown error";
}

StoreFileResult LoadArchiveFile(const QString& path, CClassTable classes,
                                const std::function<void(CArchive&)>& read)
{
    QFile file(path);
    if (!file.exists()) {
        const auto cause = QFileInfo(path).absoluteDir().exists()
                               ? StoreFileError::Cause::FileNotFound
                               : StoreFileError::Cause::BadPath;
        return kx::fail(StoreFileError{cause, ArchiveError::None, path});
    }
    if (!file.open(QIODevice::ReadOnly))
        return kx::fail(ReadFailure(file, path));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return kx::fail(ReadFailure(file, path));
    file.close();

    CArchive ar(std::move(data), classes);
    read(ar);
    if (ar.failed())
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ar.error(), path});
    return {};
}

StoreFileResult SaveArchiveFile(const QString& path, const std::function<void(CArchive&)>& write)
{
    // The archive is built in memory and saved in one write, so that the file on disk is either
    // the previous one or the whole new one.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer);
    write(ar);
    if (ar.failed()) {
        const auto cause = ar.error() == ArchiveError::TooLarge
                               ? StoreFileError::Cause::TooLarge
                               : StoreFileError::Cause::WriteFailed;
        return kx::fail(StoreFileError{cause, ar.error(), path});
    }
    if (auto saved = kx::SaveFileDurably(path, buffer.data()); !saved)
        return kx::fail(SaveFailure(saved.error()));
    return {};
}

StoreFileResult RetryWhileDiskFull(const CStoreContext& context,
                                   const std::function<StoreFileResult()>& save)
{
    for (;;) {
        StoreFileResult result = save();
        if (result || result.error().cause != StoreFileError::Cause::DiskFull ||
            context.User().AskAfterDiskFull() == CStoreUser::DiskFullChoice::GiveUp)
            return result;
    }
}

StoreFileResult SaveArchiveFileAsking(const CStoreContext& context, const QString& path,
                                      const std::function<void(CArchive&)>& write)
{
    return RetryWhileDiskFull(context, [&] { return SaveArchiveFile(path, write); });
}

StoreFileResult SaveModifiedFile(const CStoreContext& context, const QString& path, BOOL& modified,
                                 BOOL keepDamaged, const std::function<void(CArchive&)>& write)
{
    if (!modified)
        return {};
    if (keepDamaged)
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ArchiveError::None, path});
    StoreFileResult result = SaveArchiveFileAsking(context, path, write);
    if (result)
        modified = FALSE;
    return result;
}
