#include "store/StoreFile.h"

#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

StoreFileError::Cause CauseOf(const QFileDevice& file, const QString& path, bool writing)
{
    if (!QFileInfo(path).absoluteDir().exists())
        return StoreFileError::Cause::BadPath;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return StoreFileError::Cause::DiskFull;
    case QFileDevice::PermissionsError:
        return StoreFileError::Cause::AccessDenied;
    default:
        return writing ? StoreFileError::Cause::WriteFailed : StoreFileError::Cause::ReadFailed;
    }
}

StoreFileError FileFailure(const QFileDevice& file, const QString& path, bool writing)
{
    const QString system = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    return StoreFileError{CauseOf(file, path, writing), ArchiveError::None, path, system};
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
        return kx::fail(FileFailure(file, path, false));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return kx::fail(FileFailure(file, path, false));
    file.close();

    CArchive ar(std::move(data), classes);
    read(ar);
    if (ar.failed())
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ar.error(), path});
    return {};
}

StoreFileResult SaveArchiveFile(const QString& path, const std::function<void(CArchive&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return kx::fail(FileFailure(file, path, true));
    CArchive ar(&file);
    write(ar);
    if (ar.failed()) {
        StoreFileError error =
            ar.error() == ArchiveError::TooLarge
                ? StoreFileError{StoreFileError::Cause::TooLarge, ar.error(), path}
                : FileFailure(file, path, true);
        error.archive = ar.error();
        file.cancelWriting();
        return kx::fail(error);
    }
    if (!file.commit())
        return kx::fail(FileFailure(file, path, true));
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
