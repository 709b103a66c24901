#include "store/CSaveQueue.h"

#include "store/RecordJournal.h"

#include <QObject>
#include <algorithm>
#include <new>
#include <pthread.h>

CSaveQueue& CSaveQueue::Instance()
{
    static CSaveQueue queue;
    return queue;
}

CSaveQueue::CSaveQueue() : m_pReceiver(std::make_unique<QObject>())
{
    pthread_atfork(nullptr, nullptr, [] { Instance().ForgetParent(); });
}

CSaveQueue::~CSaveQueue()
{
    {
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
    new (&m_worker) std::optional<std::thread>;
    (void)m_pWriting.release();
    m_waiting.clear();
    m_finished.clear();
    m_rooms.clear();
    // What the parent wrote stays as it was: the failed files and the headers over them.
    m_bDeliveryPosted = false;
}

void CSaveQueue::Save(const QString& path, ArchiveBytes bytes, Done done, Written written)
{
    {
        std::lock_guard lock(m_mutex);
        DropAdoptionLocked(path);
        auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const auto& job) { return job->path == path; });
        if (waiting != m_waiting.end()) {
            // The whole content holds the changes waiting after it: they go with it.
            for (auto later = std::next(waiting); later != m_waiting.end();) {
                if ((*later)->path != path) {
                    ++later;
                    continue;
                }
                for (Done& theirs : (*later)->done)
                    (*waiting)->done.push_back(std::move(theirs));
                later = m_waiting.erase(later);
            }
            (*waiting)->bytes = std::move(bytes);
            (*waiting)->changes.reset();
            (*waiting)->adopt = false;
            (*waiting)->written = std::move(written);
            (*waiting)->done.push_back(std::move(done));
        } else {
            auto job = std::make_unique<Job>();
            job->path = path;
            job->bytes = std::move(bytes);
            job->written = std::move(written);
            job->done.push_back(std::move(done));
            m_waiting.push_back(std::move(job));
        }
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::Append(const QString& path, QByteArray changes, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        auto last = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                 [&](const auto& job) { return job->path == path; });
        if (last != m_waiting.rend() && (*last)->changes) {
            (*last)->changes->append(changes);
            (*last)->done.push_back(std::move(done));
        } else {
            auto job = std::make_unique<Job>();
            job->path = path;
            job->changes = std::move(changes);
            job->done.push_back(std::move(done));
            m_waiting.push_back(std::move(job));
        }
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::Adopt(const QString& path, ArchiveBytes bytes, Written written)
{
    {
        std::lock_guard lock(m_mutex);
        auto job = std::make_unique<Job>();
        job->path = path;
        job->bytes = std::move(bytes);
        job->adopt = true;
        job->written = std::move(written);
        m_waiting.push_back(std::move(job));
        StartWorkerLocked();
    }
    m_changed.notify_all();
}

void CSaveQueue::DropAdoptionLocked(const QString& path)
{
    if (m_pWriting && m_pWriting->adopt && m_pWriting->path == path)
        m_bAdoptionDropped = true;
}

void CSaveQueue::DropAdoption(const QString& path)
{
    std::vector<std::unique_ptr<Job>> dropped;
    std::lock_guard lock(m_mutex);
    DropAdoptionLocked(path);
    for (auto job = m_waiting.begin(); job != m_waiting.end();) {
        if ((*job)->adopt && (*job)->path == path) {
            dropped.push_back(std::move(*job));
            job = m_waiting.erase(job);
        } else {
            ++job;
        }
    }
}

StoreFileResult CSaveQueue::Write(const Job& job, const QByteArray* header)
{
    if (job.changes) {
        if (header == nullptr)
            return kx::fail(StoreFileError{StoreFileError::Cause::WriteFailed, ArchiveError::None,
                                           recordjournal::JournalPath(job.path),
                                           QStringLiteral("an earlier save of the file failed")});
        return recordjournal::AppendChanges(job.path, *header, *job.changes);
    }
    StoreFileResult saved = SaveArchiveBytes(job.path, job.bytes);
    if (!saved)
        return saved;
    // The file holds every change the journal held.
    const QString journal = recordjournal::JournalPath(job.path);
    if (auto removed = kx::RemoveFileDurably(journal); !removed)
        return kx::fail(StoreFileError{StoreFileError::Cause::WriteFailed, ArchiveError::None,
                                       journal,
                                       QString::fromStdString(removed.error().toString())});
    return {};
}

void CSaveQueue::StartWorkerLocked()
{
    if (!m_worker)
        m_worker.emplace([this] { Run(); });
}

CSaveQueue::Room* CSaveQueue::RoomOf(const QString& path)
{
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
    if (room == m_rooms.end() || --room->keepers > 0)
        return;
    freed = std::move(room->ready);
    m_rooms.erase(room);
}

ArchiveBytes CSaveQueue::TakeRoom(const QString& path)
{
    std::lock_guard lock(m_mutex);
    Room* room = RoomOf(path);
    if (room == nullptr || !room->ready)
        return {};
    ArchiveBytes taken = std::move(*room->ready);
    room->ready.reset();
    return taken;
}

void CSaveQueue::ReturnRoomLocked(const QString& path, ArchiveBytes bytes, ArchiveBytes& spare)
{
    Room* room = RoomOf(path);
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
        m_changed.wait(lock, [&] {
            return m_bStopping || !m_waiting.empty() || roomToMake() != m_rooms.end();
        });
        if (m_waiting.empty() && !m_bStopping) {
            // No save waits: a room to make, outside the lock.
            Room& room = *roomToMake();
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
        if (m_waiting.empty())
            return;
        m_pWriting = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_bAdoptionDropped = false;
        Job& job = *m_pWriting;
        // Changes go only onto the whole content written last, in this process.
        std::optional<QByteArray> header;
        const auto headed = std::find_if(m_headers.begin(), m_headers.end(),
                                         [&](const auto& kept) { return kept.first == job.path; });
        if (std::find(m_failedFiles.begin(), m_failedFiles.end(), job.path) ==
                m_failedFiles.end() &&
            headed != m_headers.end())
            header = headed->second;
        lock.unlock();
        if (job.adopt)
            header = recordjournal::HeaderIfFileHolds(job.path, job.bytes, m_bAdoptionDropped);
        else if (!job.changes)
            header = recordjournal::HeaderFor(job.bytes);
        // A content that is not what the file holds is not adopted, which is no failure: the
        // file stays as it is, and the next content of it is written whole.
        if (!job.adopt)
            job.result = Write(job, header ? &*header : nullptr);
        ArchiveBytes spare;
        lock.lock();
        std::erase(m_failedFiles, job.path);
        std::erase_if(m_headers, [&](const auto& kept) { return kept.first == job.path; });
        if (!job.result)
            m_failedFiles.push_back(job.path);
        else if (header)
            m_headers.emplace_back(job.path, *header);
        if (job.written && job.result && (!job.adopt || header)) {
            // The content goes back to its document; the room is made anew.
            if (Room* room = RoomOf(job.path); room != nullptr && !room->ready)
                room->toMake = job.bytes.shape();
        } else if (!job.changes) {
            ReturnRoomLocked(job.path, std::move(job.bytes), spare);
            job.written = nullptr;
        }
        lock.unlock();
        spare = ArchiveBytes();
        lock.lock();
        m_finished.push_back(std::move(m_pWriting));
        if (!std::exchange(m_bDeliveryPosted, true)) {
            QMetaObject::invokeMethod(
                m_pReceiver.get(), [this] { Deliver(); }, Qt::QueuedConnection);
        }
        m_changed.notify_all();
    }
}

bool CSaveQueue::PendingLocked(const QString& path) const
{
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
        m_changed.wait(lock, condition);
    }
    Deliver();
}

void CSaveQueue::Flush(const QString& path)
{
    WaitUntil([&] { return !PendingLocked(path); });
}

void CSaveQueue::WaitUntilIdle()
{
    WaitUntil([&] {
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
                m_bDeliveryPosted = false;
                return;
            }
            job = std::move(m_finished.front());
            m_finished.pop_front();
        }
        if (job->written)
            job->written(std::move(job->bytes));
        for (const Done& done : job->done)
            done(job->result);
    }
}
