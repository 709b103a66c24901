#include "platform/win/CMessageQueue.h"

#include "platform/win/CWindowTable.h"
#include "platform/win/CWnd.h"
#include "platform/win/WinMessages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
CMessageQueue* s_pQueue = nullptr;

} // namespace

CMessageQueue& CMessageQueue::Instance()
{
    if (!s_pQueue)
        s_pQueue = new CMessageQueue; // owned by the application object, see the constructor
    return *s_pQueue;
}

CMessageQueue::CMessageQueue() : QObject(QCoreApplication::instance())
{
    Q_ASSERT(QCoreApplication::instance());
    connect(this, &QObject::destroyed, [] { s_pQueue = nullptr; });
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { RunIdle(); });
}

void CMessageQueue::Post(const MSG& message, Done done)
{
    m_queue.push_back(Queued{message, false, 0, std::move(done)});
    Wake();
}

void CMessageQueue::PostTimer(HWND hWnd, UINT_PTR id, std::uint64_t generation)
{
    // Like the system's own timers, a timer that elapses again before its last WM_TIMER was
    // handled does not queue a second one.
    if (!m_pendingTimers.emplace(hWnd, id).second)
        return;
    m_queue.push_back(Queued{MSG{hWnd, WM_TIMER, id, 0}, true, generation, {}});
    Wake();
}

void CMessageQueue::PushWindowFilter(HWND hWnd)
{
    m_windowFilters.push_back(hWnd);
}

void CMessageQueue::PopWindowFilter()
{
    m_windowFilters.pop_back();
    // Messages held back for other windows go out now, still in their order.
    if (!m_queue.empty())
        Wake();
}

void CMessageQueue::RequestQuit(int exitCode)
{
    m_bQuit = true;
    m_nExitCode = exitCode;
    if (m_bLoopRunning)
        QCoreApplication::exit(exitCode);
}

int CMessageQueue::RunLoop()
{
    m_bQuit = false;
    m_bLoopRunning = true;
    if (!m_queue.empty())
        Wake();
    QCoreApplication::exec();
    m_bLoopRunning = false;
    m_bQuit = false;
    return m_nExitCode;
}

bool CMessageQueue::event(QEvent* event)
{
    if (event->type() != kWakeEvent)
        return QObject::event(event);
    m_bWakePending = false;
    DispatchBatch();
    return true;
}

void CMessageQueue::Wake()
{
    if (m_bWakePending)
        return;
    m_bWakePending = true;
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

void CMessageQueue::DispatchBatch()
{
    // A batch is what was queued when it began, so that a window posting to itself in a loop
    // cannot starve sockets, timers and painting.
    std::size_t remaining = m_queue.size();
    Queued queued;
    while (remaining-- > 0 && !m_bQuit && TakeNext(queued))
        Deliver(queued);
    if (NextDispatchable() != m_queue.end())
        Wake();
}

std::deque<CMessageQueue::Queued>::iterator CMessageQueue::NextDispatchable()
{
    if (m_windowFilters.empty())
        return m_queue.begin();
    const HWND only = m_windowFilters.back();
    // A wait for no window holds every message, tasks (messages to no window) among them.
    if (!only)
        return m_queue.end();
    return std::find_if(m_queue.begin(), m_queue.end(),
                        [only](const Queued& q) { return q.msg.hwnd == only; });
}

bool CMessageQueue::TakeNext(Queued& out)
{
    const auto it = NextDispatchable();
    if (it == m_queue.end())
        return false;
    out = *it;
    m_queue.erase(it);
    if (out.fromTimer)
        m_pendingTimers.erase({out.msg.hwnd, out.msg.wParam});
    return true;
}

void CMessageQueue::Deliver(const Queued& queued)
{
    bool unhandled = true;
    CWnd* window = CWnd::FromHandle(queued.msg.hwnd);
    // Too late: the window was destroyed after the message was queued. Handles are never reused,
    // so no other window can be reached by mistake.
    // Too late as well: the timer was killed or restarted after this WM_TIMER was queued.
    // A WM_TIMER that someone posted is an ordinary message and always delivered.
    if (window &&
        !(queued.fromTimer && !window->IsTimerLive(queued.msg.wParam, queued.generation))) {
        m_bIdleDone = false; // a message ends the idle time; the next empty queue starts a new one
        window->Dispatch(queued.msg.message, queued.msg.wParam, queued.msg.lParam, &unhandled);
    }
    if (queued.done)
        queued.done(unhandled);
}

void CMessageQueue::RunIdle()
{
    if (!m_idleHook || m_bInIdle || m_bIdleDone || !m_queue.empty() || m_bWakePending)
        return;
    m_bInIdle = true;
    // A hook that wants more time is called again until it is content or work arrives.
    LONG count = 0;
    while (m_idleHook(count++) && m_queue.empty() && !m_bQuit) {
    }
    m_bInIdle = false;
    m_bIdleDone = true;
    // The hook may have changed what a wait is waiting for: let it look once more instead of
    // blocking. The idle time is over, so this does not call the hook again.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}
