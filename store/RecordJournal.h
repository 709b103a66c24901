// RecordJournal: the changes to a large record file kept beside it, so that a change costs what
// the change is rather than a rewrite of the whole file.
//
// A mailbox's document saves its first content after a load whole (the base), then each later
// content as the edits that make the content before it into it: one entry per save, appended to
// "<record>.journal" and flushed to the disk (kx::AppendFileDurably) before the save counts as
// done. Once the journal has grown enough, and when the document closes, the document folds it: the
// whole content is saved over the record file (which is then byte for byte what a save without a
// journal writes) and the journal removed. The record file's layout is the one every version
// reads; a version that knows nothing of the journal reads the state of the last fold.
//
// The journal opens with the identity of the record file it belongs to (its size and a hash of its
// bytes, taken from the content the fold wrote), so that a journal is never applied to a file it
// was not written over. One left by a crash between a fold's rename and the journal's removal is
// recognised by the record file holding every byte its changes put in place, at the size they end
// at: it is already folded, and goes; any other journal over another state (beside a record file
// put there from elsewhere) is reported and kept. Each entry and each edit is checked (the size it
// starts from, a hash of the bytes it replaces, a hash of the entry), so the reader applies whole
// entries only, in order, and stops at the first that is cut short or damaged: what the record file
// and the entries before it hold is never lost, and the reader says where the damage starts.
#pragma once

#include "platform/base/Result.h"
#include "store/CArchive.h"
#include "store/StoreFile.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>
#include <string>

namespace recordjournal {

// "<record>.journal".
QString JournalPath(const QString& record);

// The entry that makes the content before into the content after: edits at the places where
// they differ; empty when they are the same.
QByteArray ChangeEntry(const ArchiveBytes& before, const ArchiveBytes& after);
// Whether an entry changes the size of the content (a reader moves the bytes after its edits).
bool ChangesSize(const QByteArray& entry);

// The opening of a journal over a record file of that content.
QByteArray HeaderFor(const ArchiveBytes& base);
// The opening of a journal over the record file as the disk holds it now, when it holds exactly
// that content (read, compared and hashed: a loaded mailbox's file becomes the journal's base
// without being written again); nothing when it holds anything else or cannot be read, or once
// stop is set (checked between the blocks read).
std::optional<QByteArray> HeaderIfFileHolds(const QString& record, const ArchiveBytes& content,
                                            const std::atomic<bool>& stop);
// Appends entries to the record file's journal, durably; an empty or new journal first gets the
// header. Fails (the journal as it was) on any error.
[[nodiscard]] StoreFileResult AppendChanges(const QString& record, const QByteArray& header,
                                            const QByteArray& entries);

// What a reader made of a journal.
struct Replay
{
    QByteArray content;                // the record file with the changes applied
    int applied = 0;                   // whole entries applied
    std::optional<std::string> damage; // where the journal stops being readable, and why
    // The record file already holds every change of the journal (a fold wrote it and was stopped
    // before it removed the journal): content is the record file, and the journal is to go.
    bool folded = false;
};
// The record file's bytes with its journal's whole entries applied; nothing when there is no
// journal (or an empty one). A record file that cannot be read is the error.
[[nodiscard]] kx::Result<std::optional<Replay>, StoreFileError>
ReadWithChanges(const QString& record);

} // namespace recordjournal
