// CSaveQueue: the worker thread that writes the store's files saved in the background.
//
// A change on a large mailbox must not hold the window's thread for a whole save. Its document
// takes the content on its own thread (ArchiveBytes, which shares the person records rather than
// copying them) and hands it over here; one worker thread writes the files in the order they were
// handed over, each through CDurableFile, so a crash or a kill leaves each file its previous or its
// new content, never a mix, and a later content of a file never lands before an earlier one. A
// content handed over while an earlier one of the same file still waits replaces it: the file goes
// straight to the later state, which holds both changes.
//
// A large mailbox's document, while it is open, has the queue keep the room of its contents once
// they are written (KeepRoom): its next save writes into pages that are already in place rather
// than into fresh memory, whose first touch costs a page fault per page on the window's thread.
// The worker makes such a room at once, so that even the first change after the load finds one.
//
// A large mailbox's contents after the first go as their changes (see RecordJournal.h): the queue
// keeps each such file's content as it last wrote it or found it on the disk (its base), and the
// worker finds the edits that make the base into the next content and appends them to the journal
// beside the file, so that neither the comparison nor the write costs the window's thread more
// than taking the content. A content goes whole where the file has no base (the first save, the
// first after a failed save of the file: a change never lands on a state of the file that is not
// the one it was made from), where the journal has grown beyond its share, and where its document
// asks for that; a whole content written removes the journal. A freshly loaded mailbox's content
// is handed over to be adopted (Adopt): where the file holds exactly its bytes, they become the
// base as a whole save's would, without the file being written again; the contents handed over
// meanwhile wait for it and go to the journal too.
//
// While a save runs, a reader of the file sees the previous whole file until the new one replaces
// it at once. A load in this process first waits for the saves of its file (LoadArchiveFile), so
// it never reads an older state than the one handed over.
//
// Each save's result comes back on the thread that handed it over: through that thread's event
// loop, or at once in Flush and WaitUntilIdle. Finishing the queue (at the end of the process)
// writes everything still waiting. The worker starts with the first save; a child process made
// by fork starts with an empty queue of its own (what was queued is its parent's to write).
#pragma once

#include "store/StoreFile.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class QObject;

class CSaveQueue
{
public:
    using Done = std::function<void(const StoreFileResult&)>;

    static CSaveQueue& Instance();
    ~CSaveQueue();
    CSaveQueue(const CSaveQueue&) = delete;
    CSaveQueue& operator=(const CSaveQueue&) = delete;

    // From this content size on (about 16 messages with their person records) a content goes as
    // its changes to the file's journal.
    static constexpr qsizetype kJournalFrom = qsizetype(64) << 10;
    enum class Form
    {
        Changes, // as the changes to the file's base, where its journal takes them
        Whole,   // the whole file, whatever its journal holds
    };
    // Queues the content for the file; done gets the result of the save that writes it.
    void Save(const QString& path, ArchiveBytes bytes, Done done, Form form = Form::Changes);
    // Folds the file's journal into it: the worker writes the base as the whole file and removes
    // the journal; done gets the result (saved, with nothing written, when there is no journal). A
    // content of the file still waiting is written whole instead.
    void Fold(const QString& path, Done done);
    // Queues the content as what the file already holds: the worker reads the file, and where it
    // holds exactly these bytes, they are the file's base; otherwise the content is dropped and the
    // file's next content is written whole. Nothing is written. A whole content of the file handed
    // over while it waits or is being read takes its place (the whole content is not held up by
    // the reading).
    void Adopt(const QString& path, ArchiveBytes bytes);
    // Gives up the adoptions of the file still waiting or being read (its document goes).
    void DropAdoption(const QString& path);
    // Forgets the file's base once everything handed over for it is written: its next content is
    // written whole (the file is read anew, or its document goes).
    void ForgetFile(const QString& path);
    // done gets the result of the last content of the file handed over so far once it is
    // written; at once, as saved, when none is waiting, being written or yet to come back.
    void AfterSaves(const QString& path, Done done);
    // Waits until every content of the file handed over so far is written, and delivers the
    // results that have come back (of any file).
    void Flush(const QString& path);
    // Waits until everything handed over so far is written and every room asked for is made, and
    // delivers the results.
    void WaitUntilIdle();
    // Whether a content of the file is still waiting or being written.
    bool IsPending(const QString& path) const;
    // Keeps a room for the file's contents from now on, the worker making one of that shape
    // first; ForgetRoom gives it back once every document that asked for it has done so.
    void KeepRoom(const QString& path, ArchiveBytes::Shape shape);
    void ForgetRoom(const QString& path);
    // The room kept for the file; empty when none is ready (a content of the file still holds
    // it, or the worker has not made it yet).
    ArchiveBytes TakeRoom(const QString& path);

private:
    CSaveQueue();
    // A journal is given up for a whole content once it would hold more than this share of the
    // content, or this many changes that move the bytes after them (each one a move of the
    // content when it is read).
    static constexpr qsizetype kJournalShare = 8;
    static constexpr int kJournalMoves = 128;
    enum class Kind
    {
        Content, // bytes to be written, as changes or whole
        Fold,    // the base written whole
        Adopt,   // bytes the file is said to hold, not to be written
    };
    struct Job
    {
        QString path;
        Kind kind = Kind::Content;
        ArchiveBytes bytes;
        bool whole = false; // a content written whole, whatever the journal holds
        std::vector<Done> done;
        StoreFileResult result;
    };
    // A file's content as the worker last wrote it or found it on the disk (the record file with
    // what its journal holds), with the journal's header over the record file and its size.
    struct Base
    {
        QString path;
        QByteArray header;
        ArchiveBytes content;
        qsizetype journalBytes = 0;
        int journalMoves = 0;
    };
    // What the worker does for a job, outside the lock: base is the file's base before it (taken
    // out of m_bases) and becomes the one after it, or none; what the job no longer needs is left
    // in freed.
    void Work(Job& job, std::optional<Base>& base, ArchiveBytes& freed);
    // Writes the content as the whole file and removes its journal.
    static StoreFileResult WriteWhole(const QString& path, const ArchiveBytes& bytes);
    struct Room
    {
        QString path;
        int keepers = 0;                           // the documents of the file that keep it
        std::optional<ArchiveBytes::Shape> toMake; // for the worker to make
        std::optional<ArchiveBytes> ready;
    };
    void Run();
    Room* RoomOf(const QString& path);
    // Gives up the file's adoptions: the one being read stops, the waiting ones go into dropped
    // (to be freed outside the lock).
    void DropAdoptionLocked(const QString& path, std::vector<std::unique_ptr<Job>>& dropped);
    // Gives a written content's room to the file's kept room where that has none; what is not
    // kept goes into spare, to be freed outside the lock.
    void ReturnRoomLocked(const QString& path, ArchiveBytes bytes, ArchiveBytes& spare);
    // In the child after a fork: only the forking thread goes on there.
    void ForgetParent();
    void WaitUntil(const std::function<bool()>& condition);
    void StartWorkerLocked();
    void Deliver();
    bool PendingLocked(const QString& path) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Job>> m_waiting;
    std::unique_ptr<Job> m_pWriting;
    std::deque<std::unique_ptr<Job>> m_finished;
    std::vector<Room> m_rooms;
    std::vector<Base> m_bases;
    // Set when the adoption being read is given up; cleared as the worker takes the next job.
    std::atomic<bool> m_bAdoptionDropped = false;
    bool m_bDeliveryPosted = false;
    bool m_bMakingRoom = false;
    bool m_bStopping = false;
    // Receives the posted deliveries on the thread that made the queue.
    std::unique_ptr<QObject> m_pReceiver;
    std::optional<std::thread> m_worker;
};
