#include "store/StoreFile.h"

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

} // namespace

std::string StoreFileError::toString() const
{
    const std::string name = path.toStdString();
    switch (cause) {
    case Cause::FileNotFound:
        return name + ": the file does not exist";
    case Cause::BadPath:
        return name + ": the folder does not exist";
    case Cause::AccessDenied:
        return name + ": access denied";
    case Cause::DiskFull:
        return name + ": the disk is full";
    case Cause::ReadFailed:
        return name + ": the file could not be read";
    case Cause::WriteFailed:
        return name + ": the file could not be written";
    case Cause::Damaged:
        return name + ": the file is damaged (" + ::toString(archive) + ")";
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
        return kx::fail(StoreFileError{CauseOf(file, path, false), ArchiveError::None, path});
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return kx::fail(StoreFileError{CauseOf(file, path, false), ArchiveError::None, path});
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
        return kx::fail(StoreFileError{CauseOf(file, path, true), ArchiveError::None, path});
    CArchive ar(&file);
    write(ar);
    if (ar.failed()) {
        const auto cause = ar.error() == ArchiveError::WriteFailed
                               ? CauseOf(file, path, true)
                               : StoreFileError::Cause::WriteFailed;
        file.cancelWriting();
        return kx::fail(StoreFileError{cause, ar.error(), path});
    }
    if (!file.commit())
        return kx::fail(StoreFileError{CauseOf(file, path, true), ArchiveError::None, path});
    return {};
}

StoreFileResult RetryWhileDiskFull(const std::function<StoreFileResult()>& save)
{
    for (;;) {
        StoreFileResult result = save();
        if (result || result.error().cause != StoreFileError::Cause::DiskFull ||
            StoreUser().AskAfterDiskFull() == CStoreUser::DiskFullChoice::GiveUp)
            return result;
    }
}

StoreFileResult SaveArchiveFileAsking(const QString& path,
                                      const std::function<void(CArchive&)>& write)
{
    return RetryWhileDiskFull([&] { return SaveArchiveFile(path, write); });
}

StoreFileResult SaveModifiedFile(const QString& path, BOOL& modified, BOOL keepDamaged,
                                 const std::function<void(CArchive&)>& write)
{
    if (!modified)
        return {};
    if (keepDamaged)
        return kx::fail(StoreFileError{StoreFileError::Cause::Damaged, ArchiveError::None, path});
    StoreFileResult result = SaveArchiveFileAsking(path, write);
    if (result)
        modified = FALSE;
    return result;
}
