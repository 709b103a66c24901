#include "platform/line/sip/CSipThread.h"

extern "C" {
#include <re.h>
}

#include <future>
#include <mutex>

namespace {

std::mutex g_mutex;
std::weak_ptr<CSipThread> g_thread;

// The queue's ids: a task, or the end of the loop.
enum : int
{
    kTask = 0,
    kStop = 1,
};

void onQueued(int id, void* data, void* /*arg*/)
{
    if (id == kStop) {
        re_cancel();
        return;
    }
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
}

} // namespace

std::shared_ptr<CSipThread> CSipThread::shared()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    std::shared_ptr<CSipThread> thread = g_thread.lock();
    if (!thread) {
        thread.reset(new CSipThread());
        g_thread = thread;
    }
    return thread;
}

CSipThread::CSipThread()
{
    std::promise<mqueue*> ready;
    std::future<mqueue*> queue = ready.get_future();
    m_thread = std::thread([this, &ready] { loop(ready); });
    m_pQueue = queue.get();
}

CSipThread::~CSipThread()
{
    if (m_pQueue)
        (void)mqueue_push(m_pQueue, kStop, nullptr);
    m_thread.join();
}

bool CSipThread::run(std::function<void()> task)
{
    if (!m_pQueue)
        return false;
    auto* queued = new std::function<void()>(std::move(task));
    if (mqueue_push(m_pQueue, kTask, queued) != 0) {
        delete queued;
        return false;
    }
    return true;
}

void CSipThread::runAndWait(const std::function<void()>& task)
{
    std::promise<void> done;
    if (!run([&task, &done] {
            task();
            done.set_value();
        })) {
        task();
        return;
    }
    done.get_future().wait();
}

void CSipThread::loop(std::promise<mqueue*>& ready)
{
    mqueue* queue = nullptr;
    // The loop's state is this thread's own: another module of the process may run libre's loop
    // on a thread of its own.
    if (libre_init() != 0 || re_thread_init() != 0 ||
        mqueue_alloc(&queue, onQueued, nullptr) != 0) {
        ready.set_value(nullptr);
        libre_close(); // frees this thread's file descriptor table, so before the state goes
        re_thread_close();
        return;
    }
    ready.set_value(queue);
    (void)re_main(nullptr);
    mem_deref(queue);
    libre_close();
    re_thread_close();
}
