// CDurableFile: the one way the program saves a file. Every stored file, setting, recording,
// fax page file and record of the program is written through it, so that a full disk, an I/O
// error, a kill or a power cut never leaves a saved file empty or cut short.
//
// A save placed Aside (the default) writes a temporary file beside the target, created for it
// alone. Every write goes straight to the system and is checked; the first failure is sticky:
// every later write fails and commit() gives up. commit() flushes the data to the disk
// (fdatasync), gives the temporary the target's permissions, renames it over the target and
// flushes the directory, so that either the old file stays byte for byte or the new one is
// whole; on any failure the temporary is removed. Dropping the file without commit() discards it.
//
// A save placed InPlace writes the target itself, for a file that is made as it is written (a
// recording): sync() makes what was written so far durable, and a failure keeps what was written
// before it. It is never used over a file whose earlier content matters.
//
// A failed save is reported once through SaveFailureReport (the error log, and a message box
// where a window is open) unless the caller tells the user itself (Reporting::ByCaller).
// Libraries that write files themselves (libsndfile, libtiff) write through this device.
#pragma once

#include "platform/base/Result.h"
#include "platform/file/DurableFileError.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace kx {

class CDurableFile final : public QIODevice
{
public:
    enum class Placement
    {
        Aside,
        InPlace,
    };
    enum class Reporting
    {
        ToUser,   // a failure is reported through SaveFailureReport
        ByCaller, // the caller tells the user itself
    };
    // Who flushes the folder after commit() renamed the file into it.
    enum class FolderFlush
    {
        ByCommit, // commit() does: the file is in place for good when it returns
        ByCaller, // the caller does, once for several files (CopyFilesDurably)
    };

    explicit CDurableFile(QString path, Placement placement = Placement::Aside,
                          Reporting reporting = Reporting::ToUser);
    ~CDurableFile() override;
    CDurableFile(const CDurableFile&) = delete;
    CDurableFile& operator=(const CDurableFile&) = delete;

    // Opens for writing (WriteOnly, or ReadWrite for a library that reads back what it wrote);
    // FALSE when the file cannot be made, the reason in failure().
    bool open(OpenMode mode) override;
    // The permissions the file gets (otherwise those of the file it replaces, or the default).
    bool setPermissions(QFileDevice::Permissions permissions);
    // Makes what was written so far durable; FALSE after a failure.
    bool sync();
    // Sends what was written so far to the disk without waiting for it. A group of saves does
    // this for each file before it commits any, so that their flushes wait on the disk together
    // rather than one after another; what a commit makes durable is the same.
    void startFlush();
    // Puts the file in place (see above); FALSE when it could not be, the reason in failure().
    bool commit(FolderFlush folderFlush = FolderFlush::ByCommit);
    // Gives the save up: commit() fails and the target stays as it was.
    void cancelWriting();
    // InPlace only: after a failed write, cuts the file back to the size before the failure and
    // lets writing go on there (a recording rewrites its header over what it holds). FALSE when
    // the file cannot be cut.
    bool resizeAfterFailure(qint64 size);

    const QString& fileName() const { return m_strPath; }
    const std::optional<DurableFileError>& failure() const { return m_failure; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Records the first failure; later ones keep it.
    void Fail(DurableFileError::Cause cause, int error);
    void Discard();
    bool Finish(FolderFlush folderFlush);
    void Report();

    QString m_strPath;
    QString m_strTemporary; // Aside: the file written until commit
    Placement m_placement;
    Reporting m_reporting;
    int m_fd = -1;
    std::optional<QFileDevice::Permissions> m_permissions;
    std::optional<DurableFileError> m_failure;
    bool m_bReported = false;
};

// Where a library receives a file (a fax) beside its target until PutInPlaceDurably puts it
// there: ".<name>.receiving" in the target's folder. A save's temporary is ".<name>.<8 hex>".
QString ReceivingPath(const QString& target);
// Removes what saves and receptions cut short by a crash or a kill left in the folder (the
// temporaries and receptions beside their targets); how many were removed. Run at start,
// before anything saves.
int RemoveLeftoverAsideFiles(const QString& folder);

// Saves bytes as a whole file through CDurableFile.
[[nodiscard]] Result<void, DurableFileError>
SaveFileDurably(const QString& path, QByteArrayView bytes,
                CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser,
                std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Copies a file through CDurableFile: the copy has the permissions given, or else keeps those of
// the file it replaces, or has the source's when it is new; a copy that fails leaves the target
// as it was.
[[nodiscard]] Result<void, DurableFileError>
CopyFileDurably(const QString& source, const QString& target,
                CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser,
                std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// One copy of a batch: the file copied and the path of its copy.
struct DurableCopy
{
    QString source;
    QString target;
};

// Copies several files as CopyFileDurably does each, put in place together as
// PutFilesInPlaceDurably puts its files: every copy is written first, then each is flushed to the
// disk and renamed onto its target, and each folder is flushed once at the end. After a crash each
// target is whole or as it was. The result of each copy, in order; a copy that fails leaves its
// target as it was and the others go on.
[[nodiscard]] std::vector<Result<void, DurableFileError>>
CopyFilesDurably(std::span<const DurableCopy> copies,
                 CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// What PutInPlaceDurably does where the target exists already.
enum class ExistingTarget
{
    Replace, // the written file takes its place
    Keep,    // the target stays and the put fails with EEXIST (a file another process made)
};

// Puts in place a file that a library wrote itself beside its target (the fax reception of the
// line's signal processing, a new database): flushed to the disk, renamed onto the target, the
// folder flushed, as CDurableFile's commit does. On failure the written file stays where it is.
[[nodiscard]] Result<void, DurableFileError>
PutInPlaceDurably(const QString& written, const QString& target,
                  CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser,
                  ExistingTarget existing = ExistingTarget::Replace);

// One file of a group that PutFilesInPlaceDurably puts in place: written beside its target.
struct DurablePut
{
    QString written;
    QString target;
};

// Puts several written files in place as PutInPlaceDurably does each, waiting on the disk as few
// times as their durability needs: the data of every file is sent to the disk before the first
// flush, so that their flushes are taken by the disk together; each file is flushed before it is
// renamed onto its target, and each folder is flushed once, after its files are in place. A crash
// or a power cut at any point leaves each target whole and as it was, or whole and new. The result
// of each put, in order; one that fails leaves its written file where it is and the others go on.
[[nodiscard]] std::vector<Result<void, DurableFileError>>
PutFilesInPlaceDurably(std::span<const DurablePut> puts,
                       CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser,
                       ExistingTarget existing = ExistingTarget::Replace);

// Makes an empty file of its own beside target, named as a save's temporary (so that what a
// crash leaves of it goes with RemoveLeftoverAsideFiles), for a library that writes a new file
// by its path before PutInPlaceDurably puts it in place.
[[nodiscard]] Result<QString, DurableFileError> CreateAsideFile(const QString& target);

// Adds bytes at the end of a file (made when it is not there) so that they outlive a crash:
// written, then flushed to the disk (fdatasync), and the folder flushed where the file is new. A
// failure cuts the file back to its size before, so that what follows is never written after a torn
// end; a crash during the append may leave part of the bytes, which the file's reader must tell
// from a whole addition. The size of the file after the bytes.
[[nodiscard]] Result<qint64, DurableFileError>
AppendFileDurably(const QString& path, QByteArrayView bytes,
                  CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser);

// Removes a file so that its removal outlives a crash: unlinked, then its folder flushed. A file
// that is not there counts as removed, its folder untouched.
[[nodiscard]] Result<void, DurableFileError>
RemoveFileDurably(const QString& path,
                  CDurableFile::Reporting reporting = CDurableFile::Reporting::ToUser);

} // namespace kx
