// CSipThread: the thread libre's event loop runs on, shared by every SIP account of the process.
//
// libre keeps its state per process and runs one blocking loop (re_main), so the process has one
// such thread while any SIP stack lives: shared() starts it for the first stack and the last
// one's going stops it. run() hands a task to the loop through libre's thread-safe queue; tasks
// run in the order given, on the loop's thread, where alone libre's objects may be touched.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <thread>

struct mqueue;

class CSipThread
{
public:
    static std::shared_ptr<CSipThread> shared();
    ~CSipThread();
    CSipThread(const CSipThread&) = delete;
    CSipThread& operator=(const CSipThread&) = delete;

    // False when the loop is not running (libre could not start): the task is dropped.
    bool run(std::function<void()> task);

private:
    CSipThread();
    void loop(std::promise<mqueue*>& ready);

    std::thread m_thread;
    mqueue* m_pQueue = nullptr;
};
