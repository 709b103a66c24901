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
// A large mailbox's later contents come as the changes to the one before (Append, see
// RecordJournal.h): they go to the journal beside the file, after the whole contents handed over
// before them; a whole content handed over while changes of the file still wait takes their place
// and, once written, removes the journal. After a save of a file failed, every change of it handed
// over later fails too, until a whole content of it is written: a change never lands on a state of
// the file that is not the one it was made from. A freshly loaded mailbox's content is handed over
// to be adopted (Adopt): where the file holds exactly its bytes, they become the journal's base as
// a whole save's would, without the file being written again.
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

    using Written = std::function<void(ArchiveBytes)>;
    // Queues the content for the file; done gets the result of the save that writes it. Where
    // written is given, it gets the content back once it is on the disk (not when a later content
    // took its place), for the changes after it to be found against; a kept room of the file is
    // then made anew.
    void Save(const QString& path, ArchiveBytes bytes, Done done, Written written = {});
    // Queues changes to the file's journal; done gets the result of the append that writes them.
    void Append(const QString& path, QByteArray changes, Done done);
    // Queues the content as what the file already holds: the worker reads the file, and where it
    // holds exactly these bytes, the changes handed over after it go to a journal over the file
    // and written gets the content back; otherwise the content is dropped and written is not
    // called. Nothing is written. A whole content of the file handed over while it waits or is
    // being read takes its place (the whole content is not held up by the reading).
    void Adopt(const QString& path, ArchiveBytes bytes, Written written);
    // Gives up the adoptions of the file still waiting or being read (its document goes).
    void DropAdoption(const QString& path);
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
    struct Job
    {
        QString path;
        ArchiveBytes bytes;
        std::optional<QByteArray> changes; // for the journal; otherwise bytes is the whole file
        bool adopt = false;                // bytes are what the file holds, not to be written
        Written written;
        std::vector<Done> done;
        StoreFileResult result;
    };
    struct Room
    {
        QString path;
        int keepers = 0;                           // the documents of the file that keep it
        std::optional<ArchiveBytes::Shape> toMake; // for the worker to make
        std::optional<ArchiveBytes> ready;
    };
    void Run();
    // Writes a job's content or changes; on the worker thread, outside the lock.
    StoreFileResult Write(const Job& job, const QByteArray* header);
    Room* RoomOf(const QString& path);
    void DropAdoptionLocked(const QString& path);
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
    std::vector<QString> m_failedFiles; // a save failed: their changes fail until a whole save
    // The journal header over each file's last whole content written (RecordJournal.h).
    std::vector<std::pair<QString, QByteArray>> m_headers;
    // Set when the adoption being read is given up; cleared as the worker takes the next job.
    std::atomic<bool> m_bAdoptionDropped = false;
    bool m_bDeliveryPosted = false;
    bool m_bMakingRoom = false;
    bool m_bStopping = false;
    // Receives the posted deliveries on the thread that made the queue.
    std::unique_ptr<QObject> m_pReceiver;
    std::optional<std::thread> m_worker;
};
