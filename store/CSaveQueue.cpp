/*
 * Writes file contents on one background thread, so that callers need not wait for the disk. Save,
 * Fold and Adopt queue jobs in m_waiting; Run moves one at a time to m_pWriting, has Work do it
 * without the lock, and passes it to m_finished, from which Deliver calls back. For large files
 * the last content is kept as a base, so that a later save can append its changes to a journal
 * instead of writing everything. Memory that is no longer needed returns to a file's room for
 * reuse. m_mutex guards the shared lists, and m_changed wakes the worker and those who wait.
 */
#include "store/CSaveQueue.h"

#include "store/RecordJournal.h"

#include <QObject>
#include <algorithm>
#include <new>
#include <pthread.h>

CSaveQueue& CSaveQueue::Instance()
{
    // Made at the first call, and the receiver object belongs to the thread that makes it. Queued
    // deliveries run in that thread's event loop.
    static CSaveQueue queue;
    return queue;
}

CSaveQueue::CSaveQueue() : m_pReceiver(std::make_unique<QObject>())
{
    // The two null handlers mean that nothing is done before a fork or in the parent. The third
    // runs in the child, where just the forking thread is left.
    pthread_atfork(nullptr, nullptr, [] { Instance().ForgetParent(); });
}

CSaveQueue::~CSaveQueue()
{
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep. Run ends only once m_waiting is empty, so the join below
        // waits until the queued jobs are done.
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_changed.notify_all();
    if (m_worker)
        m_worker->join();
}

void CSaveQueue::ForgetParent()
{
    // The parent's worker thread does not exist here, and the locks may have been held by it: the
    // queue's state is made anew, without destroying what belonged to the parent's threads.
    new (&m_mutex) std::mutex;
    new (&m_changed) std::condition_variable;
    // Assigning or resetting would destroy a joinable std::thread, which terminates the process.
    // The new empty optional lets StartWorkerLocked start a worker for the child's next job.
    new (&m_worker) std::optional<std::thread>;
    (void)m_pWriting.release();
    // These jobs are still the parent's to write; the child would otherwise write them a second
    // time.
    m_waiting.clear();
    m_finished.clear();
    m_rooms.clear();
    // What the parent wrote stays as it was: the files' bases.
    m_bDeliveryPosted = false;
}

void CSaveQueue::Save(const QString& path, ArchiveBytes bytes, Done done, Form form)
{
    // Declared before the lock and so destroyed after it is released: freeing large contents does
    // not hold up the worker.
    std::vector<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard lock(m_mutex);
        const bool whole = form == Form::Whole;
        // A whole content needs no base: the file's adoption is given up.
        if (whole)
            DropAdoptionLocked(path, dropped);
        // The search runs from the back, because only the newest waiting job of the path may be
        // joined; a Fold or Adopt queued last keeps its place ahead of this content. If contents A
        // and B are saved before the worker gets to A, just B is written and both callbacks get
        // its result. The job being written is no longer in this list, so its bytes are never
        // replaced under the worker.
        auto last = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                 [&](const auto& job) { return job->path == path; });
        if (last != m_waiting.rend() && (*last)->kind == Kind::Content) {
            // The later content holds the changes of the one waiting: the file goes straight to it.
            (*last)->bytes = std::move(bytes);
            (*last)->whole = (*last)->whole || whole;
            (*last)->done.push_back(std::move(done));
        } else {
            auto job = std::make_unique<Job>();
            job->path = path;
            job->bytes = std::move(bytes);
            job->whole = whole;
            job->done.push_back(std::move(done));
            m_waiting.push_back(std::move(job));
        }
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::Fold(const QString& path, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        // A Fold already waiting just gains a callback. An Adopt cannot stand in for a fold, so a
        // new job goes behind it.
        auto last = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                 [&](const auto& job) { return job->path == path; });
        if (last != m_waiting.rend() && (*last)->kind != Kind::Adopt) {
            // A content still waiting is written whole, which folds the journal as well.
            (*last)->whole = true;
            (*last)->done.push_back(std::move(done));
        } else {
            auto job = std::make_unique<Job>();
            job->path = path;
            job->kind = Kind::Fold;
            job->done.push_back(std::move(done));
            m_waiting.push_back(std::move(job));
        }
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::Adopt(const QString& path, ArchiveBytes bytes)
{
    // Work writes contents below this size whole and keeps no base for them, so adopting one would
    // bring nothing.
    if (bytes.size() < kJournalFrom)
        return;
    {
        std::lock_guard lock(m_mutex);
        auto job = std::make_unique<Job>();
        job->path = path;
        job->kind = Kind::Adopt;
        job->bytes = std::move(bytes);
        m_waiting.push_back(std::move(job));
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::ForgetFile(const QString& path)
{
    // While a job of this file runs, its base is out of m_bases and would be put back afterwards.
    // Flushing first makes the erase below final for the jobs queued so far. It also delivers
    // finished results, so callbacks can run inside this call.
    Flush(path);
    // Outlives the lock, so the base's content is freed after the release.
    std::optional<Base> forgotten;
    std::lock_guard lock(m_mutex);
    auto base = std::find_if(m_bases.begin(), m_bases.end(),
                             [&](const Base& kept) { return kept.path == path; });
    if (base == m_bases.end())
        return;
    forgotten = std::move(*base);
    m_bases.erase(base);
}

void CSaveQueue::DropAdoptionLocked(const QString& path, std::vector<std::unique_ptr<Job>>& dropped)
{
    // A job already in work cannot be taken from the list. The flag is passed to HeaderIfFileHolds
    // instead, and Run clears it before each job.
    if (m_pWriting && m_pWriting->kind == Kind::Adopt && m_pWriting->path == path)
        m_bAdoptionDropped = true;
    for (auto job = m_waiting.begin(); job != m_waiting.end();) {
        if ((*job)->kind == Kind::Adopt && (*job)->path == path) {
            dropped.push_back(std::move(*job));
            job = m_waiting.erase(job);
        } else {
            ++job;
        }
    }
}

void CSaveQueue::DropAdoption(const QString& path)
{
    std::vector<std::unique_ptr<Job>> dropped;
    std::lock_guard lock(m_mutex);
    DropAdoptionLocked(path, dropped);
}

StoreFileResult CSaveQueue::WriteWhole(const QString& path, const ArchiveBytes& bytes)
{
    // The file is written before the journal is removed: after a failed write the journal is still
    // there beside the file. A journal that cannot be removed counts as a failed save too,
    // although the content itself was written.
    StoreFileResult saved = SaveArchiveBytes(path, bytes);
    if (!saved)
        return saved;
    // The file holds every change the journal held.
    const QString journal = recordjournal::JournalPath(path);
    if (auto removed = kx::RemoveFileDurably(journal); !removed)
        return kx::fail(StoreFileError{StoreFileError::Cause::WriteFailed, ArchiveError::None,
                                       journal,
                                       QString::fromStdString(removed.error().toString())});
    return {};
}

namespace {

// The content out of its place, which is left empty (a moved-from content keeps its sizes).
ArchiveBytes Take(ArchiveBytes& bytes)
{
    return std::exchange(bytes, ArchiveBytes());
}

} // namespace

void CSaveQueue::Work(Job& job, std::optional<Base>& base, ArchiveBytes& freed)
{
    // The file has no base after the job.
    const auto drop = [&] {
        // The old content leaves through freed, so that Run can offer its memory as the file's
        // room.
        if (base)
            freed = Take(base->content);
        base.reset();
    };
    switch (job.kind) {
    case Kind::Adopt:
        // A content that is not what the file holds is not adopted, which is no failure: the file
        // stays as it is, and its next content is written whole.
        drop();
        if (auto header = recordjournal::HeaderIfFileHolds(job.path, job.bytes, m_bAdoptionDropped))
            base = Base{job.path, std::move(*header), Take(job.bytes)};
        return;
    case Kind::Fold:
        // Without a base there is no content to fold from, and with no journal bytes there is
        // nothing to fold. The job then keeps the result it was made with.
        if (!base || base->journalBytes == 0)
            return;
        job.result = WriteWhole(job.path, base->content);
        if (!job.result) {
            drop();
            return;
        }
        // The next journal starts from the file just written, so the header is made anew and both
        // counters return to zero.
        base->header = recordjournal::HeaderFor(base->content);
        base->journalBytes = 0;
        base->journalMoves = 0;
        return;
    case Kind::Content:
        break;
    }
    if (!job.whole && base && job.bytes.size() >= kJournalFrom) {
        const QByteArray entry = recordjournal::ChangeEntry(base->content, job.bytes);
        const int moves = !entry.isEmpty() && recordjournal::ChangesSize(entry) ? 1 : 0;
        // The journal may take up to one part in kJournalShare of the new content's size. If the
        // share were 4, a content of 1000 bytes would allow 250: with 200 bytes there already, an
        // entry of 60 leads to a whole write instead. Entries for which ChangesSize holds are also
        // limited by number. A whole write starts both counts again.
        if (base->journalBytes + entry.size() <= job.bytes.size() / kJournalShare &&
            base->journalMoves + moves <= kJournalMoves) {
            // An empty entry appends nothing, and the job goes on as a success.
            if (!entry.isEmpty())
                job.result = recordjournal::AppendChanges(job.path, base->header, entry);
            // After a failed append the base can no longer be relied on to match the disk.
            // Dropping it makes the next content a whole write.
            if (!job.result) {
                drop();
                return;
            }
            base->journalBytes += entry.size();
            base->journalMoves += moves;
            // The next change entry is computed against this content, so it has to replace the
            // base as soon as its entry is appended.
            freed = std::exchange(base->content, Take(job.bytes));
            return;
        }
    }
    // Reached when a whole write is asked for, there is no base, the content is small or the
    // journal is full. Since the base goes first, a failed write leaves none behind.
    drop();
    job.result = WriteWhole(job.path, job.bytes);
    if (job.result && job.bytes.size() >= kJournalFrom) {
        // The header must be computed before Take empties the job's bytes.
        QByteArray header = recordjournal::HeaderFor(job.bytes);
        base = Base{job.path, std::move(header), Take(job.bytes)};
    }
}

void CSaveQueue::StartWorkerLocked()
{
    // The caller holds m_mutex. The new thread locks it first and so waits until the caller has
    // finished its change.
    if (!m_worker)
        m_worker.emplace([this] { Run(); });
}

CSaveQueue::Room* CSaveQueue::RoomOf(const QString& path)
{
    // The pointer is good only while m_mutex stays held, since other calls add and erase rooms.
    auto room = std::find_if(m_rooms.begin(), m_rooms.end(),
                             [&](const Room& kept) { return kept.path == path; });
    return room != m_rooms.end() ? &*room : nullptr;
}

void CSaveQueue::KeepRoom(const QString& path, ArchiveBytes::Shape shape)
{
    {
        std::lock_guard lock(m_mutex);
        Room* room = RoomOf(path);
        if (room == nullptr)
            room = &m_rooms.emplace_back(Room{path, 0, std::nullopt, std::nullopt});
        // Each KeepRoom is balanced by one ForgetRoom. A room that is ready stays as it is,
        // whatever shape is asked for; otherwise the latest shape wins.
        ++room->keepers;
        if (!room->ready)
            room->toMake = shape;
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::ForgetRoom(const QString& path)
{
    std::optional<ArchiveBytes> freed;
    std::lock_guard lock(m_mutex);
    auto room = std::find_if(m_rooms.begin(), m_rooms.end(),
                             [&](const Room& kept) { return kept.path == path; });
    // An unknown path changes no count. With two keepers the first call leaves one and returns,
    // and the second removes the room.
    if (room == m_rooms.end() || --room->keepers > 0)
        return;
    freed = std::move(room->ready);
    m_rooms.erase(room);
}

ArchiveBytes CSaveQueue::TakeRoom(const QString& path)
{
    std::lock_guard lock(m_mutex);
    Room* room = RoomOf(path);
    // An empty content tells the caller that no room is ready. Taking one leaves the entry with
    // its keepers, so a later job can fill it again.
    if (room == nullptr || !room->ready)
        return {};
    ArchiveBytes taken = std::move(*room->ready);
    room->ready.reset();
    return taken;
}

void CSaveQueue::ReturnRoomLocked(const QString& path, ArchiveBytes bytes, ArchiveBytes& spare)
{
    if (!bytes.HasRoom())
        return;
    Room* room = RoomOf(path);
    // A file keeps one ready room. A surplus one goes to spare, which lets the caller free it
    // outside the lock.
    if (room == nullptr || room->ready) {
        spare = std::move(bytes);
        return;
    }
    bytes.Clear();
    room->ready = std::move(bytes);
    room->toMake.reset();
}

void CSaveQueue::AfterSaves(const QString& path, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        const auto isOfPath = [&](const auto& job) { return job->path == path; };
        // The lists are searched from the newest job to the oldest: waiting, then in work, then
        // finished but undelivered. Joining the newest makes the callback run after the results of
        // the earlier ones.
        auto waiting = std::find_if(m_waiting.rbegin(), m_waiting.rend(), isOfPath);
        Job* last = waiting != m_waiting.rend() ? waiting->get() : nullptr;
        if (last == nullptr && m_pWriting && m_pWriting->path == path)
            last = m_pWriting.get();
        if (last == nullptr) {
            auto finished = std::find_if(m_finished.rbegin(), m_finished.rend(), isOfPath);
            last = finished != m_finished.rend() ? finished->get() : nullptr;
        }
        if (last != nullptr) {
            last->done.push_back(std::move(done));
            return;
        }
    }
    // With no job left to join, the callback runs at once in the caller's thread, after the lock
    // is released so that it may use the queue itself.
    done({});
}

void CSaveQueue::Run()
{
    std::unique_lock lock(m_mutex);
    const auto roomToMake = [&] {
        return std::find_if(m_rooms.begin(), m_rooms.end(),
                            [](const Room& room) { return room.toMake.has_value(); });
    };
    for (;;) {
        // The condition is tested with the lock held. Saves come first: a room is made only when
        // no job waits and the queue is not stopping.
        m_changed.wait(lock, [&] {
            return m_bStopping || !m_waiting.empty() || roomToMake() != m_rooms.end();
        });
        if (m_waiting.empty() && !m_bStopping) {
            // No save waits: a room to make, outside the lock.
            Room& room = *roomToMake();
            // Path and shape are copied because the room may move or vanish while the lock is
            // open; ReturnRoomLocked looks it up again. Clearing toMake now keeps the same request
            // from being served twice.
            const QString path = room.path;
            const ArchiveBytes::Shape shape = *std::exchange(room.toMake, std::nullopt);
            m_bMakingRoom = true;
            lock.unlock();
            ArchiveBytes made;
            made.Prepare(shape);
            ArchiveBytes spare;
            lock.lock();
            ReturnRoomLocked(path, std::move(made), spare);
            m_bMakingRoom = false;
            lock.unlock();
            spare = ArchiveBytes();
            m_changed.notify_all();
            lock.lock();
            continue;
        }
        // Reached only when stopping, with every queued job done.
        if (m_waiting.empty())
            return;
        m_pWriting = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_bAdoptionDropped = false;
        Job& job = *m_pWriting;
        std::optional<Base> base;
        if (auto kept = std::find_if(m_bases.begin(), m_bases.end(),
                                     [&](const Base& b) { return b.path == job.path; });
            kept != m_bases.end()) {
            // The base is moved out so that Work can use it without the lock. It goes back below
            // if the job left one.
            base = std::move(*kept);
            m_bases.erase(kept);
        }
        lock.unlock();
        ArchiveBytes freed;
        Work(job, base, freed);
        ArchiveBytes spares[2];
        lock.lock();
        // What the job no longer needs (the base before it, a content not kept) is the file's
        // kept room; where none came back, one is made anew once the worker is idle.
        ReturnRoomLocked(job.path, Take(freed), spares[0]);
        ReturnRoomLocked(job.path, Take(job.bytes), spares[1]);
        if (Room* room = RoomOf(job.path); room != nullptr && !room->ready && base)
            room->toMake = base->content.shape();
        if (base)
            m_bases.push_back(std::move(*base));
        lock.unlock();
        spares[0] = ArchiveBytes();
        spares[1] = ArchiveBytes();
        lock.lock();
        // The job stays in m_pWriting until its base is back in place, so a Flush that returns
        // finds the base in m_bases.
        m_finished.push_back(std::move(m_pWriting));
        // One queued call serves all results that gather before it runs. Further jobs post none
        // until Deliver has found the list empty.
        if (!std::exchange(m_bDeliveryPosted, true)) {
            QMetaObject::invokeMethod(
                m_pReceiver.get(), [this] { Deliver(); }, Qt::QueuedConnection);
        }
        m_changed.notify_all();
    }
}

bool CSaveQueue::PendingLocked(const QString& path) const
{
    // A finished job no longer counts as pending, even if its callbacks have not run yet.
    if (m_pWriting && m_pWriting->path == path)
        return true;
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&](const auto& job) { return job->path == path; });
}

bool CSaveQueue::IsPending(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return PendingLocked(path);
}

void CSaveQueue::WaitUntil(const std::function<bool()>& condition)
{
    {
        std::unique_lock lock(m_mutex);
        // The condition runs with m_mutex held, so it must use PendingLocked; IsPending would lock
        // the same mutex twice.
        m_changed.wait(lock, condition);
    }
    // Results are delivered here as well, in the waiting thread, so the caller need not return to
    // its event loop to get them.
    Deliver();
}

void CSaveQueue::Flush(const QString& path)
{
    WaitUntil([&] { return !PendingLocked(path); });
}

void CSaveQueue::WaitUntilIdle()
{
    WaitUntil([&] {
        // Idle includes the rooms: neither one being made nor one still asked for may be left.
        return m_waiting.empty() && !m_pWriting && !m_bMakingRoom &&
               std::none_of(m_rooms.begin(), m_rooms.end(),
                            [](const Room& room) { return room.toMake.has_value(); });
    });
}

void CSaveQueue::Deliver()
{
    // Each result is taken out before it is delivered: a receiver may hand over a new save, wait
    // for one or run an event loop that delivers again.
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_finished.empty()) {
                // Cleared under the same lock that saw the list empty, so a job finishing just
                // afterwards posts a new call and is not left undelivered.
                m_bDeliveryPosted = false;
                return;
            }
            job = std::move(m_finished.front());
            m_finished.pop_front();
        }
        // Callbacks run without the lock, in the order they were added, and those of joined saves
        // all get the one result.
        for (const Done& done : job->done)
            done(job->result);
    }
}
