/*
 * Sorts the errno of a failed save into a few causes and words each as one line of text. CauseOf
 * decides from the number alone, and toString only reads the stored fields, so whoever fills the
 * struct has to set cause and systemError to match.
 */
#include "platform/file/DurableFileError.h"

#include <cerrno>
#include <system_error>

namespace kx {

DurableFileError::Cause DurableFileError::CauseOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Cause::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Cause::DiskFull;
    default:
        // Cancelled and SourceUnreadable are not told by any errno, so code that means them has to
        // set them itself.
        return Cause::WriteFailed;
    }
}

std::string DurableFileError::toString() const
{
    const std::string name = path.toStdString();
    // Zero stands for no system error, and the bracketed part is then left out.
    const std::string system = systemError != 0
                                   ? " (" + std::generic_category().message(systemError) + ")"
                                   : std::string();
    switch (cause) {
    case Cause::BadPath:
        return name + ": the folder does not exist" + system;
    case Cause::AccessDenied:
        return name + ": access denied" + system;
    case Cause::DiskFull:
        return name + ": the disk is full" + system;
    case Cause::WriteFailed:
        return name + ": the file could not be written" + system;
    case Cause::Cancelled:
        return name + ": the save was cancelled";
    case Cause::SourceUnreadable:
        return name + ": the file to copy could not be read" + system;
    }
    return name + ": the file could not be written";
}

} // namespace kx
