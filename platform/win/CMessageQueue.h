// CMessageQueue: the process's queue of posted window messages and its dispatcher.
//
// PostMessage appends a message and wakes the dispatcher with one Qt event; the dispatcher takes
// messages in order and hands each to its window. Timers queue
// WM_TIMER here too, at most one per timer at a time, marked with the timer's generation so that
// a message of a killed or restarted timer is dropped. While a wait for one window runs, only that
// window's messages leave the queue. When the queue is empty and the loop is about to block, the
// idle hook runs, once until the next message. Only the window core uses this class; callers use
// WinApi.h and Wait.h.
#pragma once

#include "platform/win/HWND.h"
#include "platform/win/WinApi.h"

#include <QObject>
#include <deque>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class CMessageQueue : public QObject
{
public:
    // The queue of this process; created with the first use, after the QCoreApplication.
    static CMessageQueue& Instance();

    // done, when given, runs once the message is finished with: after its window handled it
    // (unhandled: it reached the default procedure), or when it is dropped (unhandled too).
    using Done = std::function<void(bool unhandled)>;
    void Post(const MSG& message, Done done = {});
    void PostTimer(HWND hWnd, UINT_PTR id, std::uint64_t generation);

    void SetIdleHook(kx::IdleHook hook) { m_idleHook = std::move(hook); }

    // Windows whose messages alone are dispatched while a wait for one window runs (innermost
    // last).
    void PushWindowFilter(HWND hWnd);
    void PopWindowFilter();

    void RequestQuit(int exitCode);
    bool IsQuitRequested() const { return m_bQuit; }
    // Forgets the quit request once the outermost loop has ended on it.
    void ClearQuit() { m_bQuit = false; }
    int RunLoop();
    bool IsLoopRunning() const { return m_bLoopRunning; }

protected:
    bool event(QEvent* event) override;

private:
    struct Queued
    {
        MSG msg;
        bool fromTimer = false;
        std::uint64_t generation = 0;
        Done done;
    };

    CMessageQueue();
    void Wake();
    void DispatchBatch();
    std::deque<Queued>::iterator NextDispatchable();
    bool TakeNext(Queued& out);
    void Deliver(const Queued& queued);
    void RunIdle();

    std::deque<Queued> m_queue;
    std::set<std::pair<HWND, UINT_PTR>> m_pendingTimers;
    std::vector<HWND> m_windowFilters;
    kx::IdleHook m_idleHook;
    bool m_bWakePending = false;
    bool m_bInIdle = false;
    bool m_bIdleDone = false; // the hook has had this idle time; a new message starts the next
    bool m_bQuit = false;
    bool m_bLoopRunning = false;
    int m_nExitCode = 0;
};
