// CSipThread: the thread libre's event loop runs on, shared by every SIP account of the process.
//
// libre runs one blocking loop (re_main) per thread, so the module has one such thread while any
// of its SIP stacks lives: shared() starts it for the first stack and the last one's going stops
// it. run() hands a task to the loop through libre's thread-safe queue; tasks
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
    // Runs the task on the loop's thread and returns once it has run; without a running loop,
    // runs it here (it then finds no libre object to touch).
    void runAndWait(const std::function<void()>& task);

private:
    CSipThread();
    void loop(std::promise<mqueue*>& ready);

    std::thread m_thread;
    mqueue* m_pQueue = nullptr;
};
