// DurableFileError: why a durable save (CDurableFile) could not put its file in place, with the
// file's name and the system's error number, so that the user can be told which file it was and
// why.
#pragma once

#include <QString>
#include <string>

namespace kx {

struct DurableFileError
{
    enum class Cause
    {
        BadPath,          // the folder does not exist
        AccessDenied,     // the folder or the file may not be written
        DiskFull,         // no space (or no quota) left
        WriteFailed,      // any other failure of the system (an I/O error)
        Cancelled,        // the writer gave the save up; nothing went wrong on the disk
        SourceUnreadable, // a copy's source could not be read
    };
    Cause cause;
    QString path;
    int systemError = 0; // errno of the failed call; 0 for Cancelled

    // The cause a failed call's errno stands for.
    static Cause CauseOf(int error);

    // "<path>: the disk is full (No space left on device)".
    std::string toString() const;
};

} // namespace kx
