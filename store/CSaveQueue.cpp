#include "store/CSaveQueue.h"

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
    m_bDeliveryPosted = false;
}

void CSaveQueue::Save(const QString& path, ArchiveBytes bytes, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const auto& job) { return job->path == path; });
        if (waiting != m_waiting.end()) {
            (*waiting)->bytes = std::move(bytes);
            (*waiting)->done.push_back(std::move(done));
        } else {
            auto job = std::make_unique<Job>();
            job->path = path;
            job->bytes = std::move(bytes);
            job->done.push_back(std::move(done));
            m_waiting.push_back(std::move(job));
        }
        if (!m_worker)
            m_worker.emplace([this] { Run(); });
    }
    m_changed.notify_all();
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
    for (;;) {
        m_changed.wait(lock, [&] { return m_bStopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        m_pWriting = std::move(m_waiting.front());
        m_waiting.pop_front();
        Job& job = *m_pWriting;
        lock.unlock();
        job.result = SaveArchiveBytes(job.path, job.bytes);
        job.bytes = ArchiveBytes();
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
    WaitUntil([&] { return m_waiting.empty() && !m_pWriting; });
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
        for (const Done& done : job->done)
            done(job->result);
    }
}
