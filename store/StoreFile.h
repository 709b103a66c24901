// Loading and saving one stored file of the message store as a whole.
//
// LoadArchiveFile reads the file into memory and hands a loading CArchive to the reader;
// SaveArchiveFile hands a storing CArchive over memory to the writer and saves the whole archive
// through CDurableFile, so a crash, a kill or a full disk leaves the previous file whole. The
// callers (the index, the global data, the mailbox file) own their objects; these functions own
// only the file while they run.
#pragma once

#include "platform/base/Result.h"
#include "platform/file/CDurableFile.h"
#include "store/CArchive.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

class CStoreContext;

struct StoreFileError
{
    enum class Cause
    {
        FileNotFound, // the file does not exist (a fresh start for the index and global data)
        BadPath,      // its folder does not exist
        AccessDenied,
        DiskFull,
        ReadFailed,
        WriteFailed,
        Damaged,  // the content is not a valid file; archive says how
        TooLarge, // the content goes beyond what the file format holds; archive says which limit
    };
    Cause cause;
    ArchiveError archive = ArchiveError::None;
    QString path;
    // The system's own description of a failed open, read, write or commit; empty otherwise.
    QString systemError = {};

    std::string toString() const;
};

using StoreFileResult = kx::Result<void, StoreFileError>;

[[nodiscard]] StoreFileResult LoadArchiveFile(const QString& path, CClassTable classes,
                                              const std::function<void(CArchive&)>& read);
// LoadArchiveFile over bytes read before (a record file with its journal's changes); path names
// the file in the errors.
[[nodiscard]] StoreFileResult LoadArchiveBytes(const QString& path, QByteArray bytes,
                                               CClassTable classes,
                                               const std::function<void(CArchive&)>& read);
[[nodiscard]] StoreFileResult SaveArchiveFile(const QString& path,
                                              const std::function<void(CArchive&)>& write);
// The two halves of SaveArchiveFile: the content the writer stores (TooLarge, WriteFailed or the
// content), written into the room of an earlier content where one is given, and the durable save
// of a content taken before, which may run on any thread.
[[nodiscard]] kx::Result<ArchiveBytes, StoreFileError>
StoreArchive(const QString& path, const std::function<void(CArchive&)>& write,
             ArchiveBytes room = {});
[[nodiscard]] StoreFileResult
SaveArchiveBytes(const QString& path, const ArchiveBytes& bytes,
                 kx::CDurableFile::Reporting reporting = kx::CDurableFile::Reporting::ToUser);

// Runs a save again while it fails for a full disk and the user (CStoreHost::AskAfterDiskFull)
// chooses to try again; the last result.
[[nodiscard]] StoreFileResult RetryWhileDiskFull(const CStoreContext& context,
                                                 const std::function<StoreFileResult()>& save);
// SaveArchiveFile that asks the user whether to try again when the disk is full.
[[nodiscard]] StoreFileResult SaveArchiveFileAsking(const CStoreContext& context,
                                                    const QString& path,
                                                    const std::function<void(CArchive&)>& write);

// The save of a whole stored object: nothing while it is unmodified; refused, leaving the file as
// it is, while keepDamaged (a file that exists but could not be loaded); otherwise
// SaveArchiveFileAsking, which clears modified only when the file was written. refused says
// afterwards whether the full disk refused it.
[[nodiscard]] StoreFileResult SaveModifiedFile(const CStoreContext& context, const QString& path,
                                               BOOL& modified, BOOL keepDamaged, BOOL& refused,
                                               const std::function<void(CArchive&)>& write);
// A save the full disk refused (refused set), tried again without asking anyone; its result, or
// nothing when no save was refused.
[[nodiscard]] std::optional<StoreFileResult>
RetryRefusedFile(const QString& path, BOOL& modified, BOOL& refused,
                 const std::function<void(CArchive&)>& write);
