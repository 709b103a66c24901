#include "platform/win/Wait.h"

#include "platform/win/CMessageQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace kx {

namespace {

int s_nWaitDepth = 0;

// Counts the waits inside each other for as long as one runs, whichever way it ends.
class WaitDepthGuard
{
public:
    WaitDepthGuard() { ++s_nWaitDepth; }
    ~WaitDepthGuard() { --s_nWaitDepth; }
    WaitDepthGuard(const WaitDepthGuard&) = delete;
    WaitDepthGuard& operator=(const WaitDepthGuard&) = delete;
};

// Lets only one window's queued messages out while it lives.
class WindowFilterGuard
{
public:
    explicit WindowFilterGuard(HWND window) { CMessageQueue::Instance().PushWindowFilter(window); }
    ~WindowFilterGuard() { CMessageQueue::Instance().PopWindowFilter(); }
    WindowFilterGuard(const WindowFilterGuard&) = delete;
    WindowFilterGuard& operator=(const WindowFilterGuard&) = delete;
};

// Reached once Qt delivers its event, which is posted behind everything pending.
class CQueuedWorkMarker : public QObject
{
public:
    static constexpr QEvent::Type kType = QEvent::User;
    bool IsReached() const { return m_bReached; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kType)
            return QObject::event(event);
        m_bReached = true;
        return true;
    }

private:
    bool m_bReached = false;
};

WaitResult RunWait(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    CMessageQueue& queue = CMessageQueue::Instance();
    WaitDepthGuard depth;
    bool bTimedOut = false;
    QTimer deadline;
    if (timeout >= std::chrono::milliseconds::zero()) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&bTimedOut] { bTimedOut = true; });
        deadline.start(timeout);
    }
    QEventLoop loop;
    for (;;) {
        if (condition())
            return WaitResult::Satisfied;
        if (queue.IsQuitRequested()) {
            // The outermost loop takes the quit request; nested ones pass it outwards.
            if (s_nWaitDepth == 1 && !queue.IsLoopRunning())
                queue.ClearQuit();
            return WaitResult::Quit;
        }
        if (bTimedOut)
            return WaitResult::TimedOut;
        // Blocks in the event dispatcher until at least one event has been handled.
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

const char* toString(WaitResult result)
{
    switch (result) {
    case WaitResult::Satisfied:
        return "satisfied";
    case WaitResult::TimedOut:
        return "timed out";
    case WaitResult::Quit:
        return "quit";
    }
    return "unknown";
}

WaitResult WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return RunWait(condition, timeout);
}

WaitResult WaitForQueuedWork()
{
    // A task behind the queued messages posts a marker behind Qt's pending events; Qt's repaint
    // requests wait at low priority, so the marker does too.
    auto marker = std::make_shared<CQueuedWorkMarker>();
    PostTask([marker] {
        QCoreApplication::postEvent(marker.get(), new QEvent(CQueuedWorkMarker::kType),
                                    Qt::LowEventPriority);
    });
    return RunWait([&marker] { return marker->IsReached(); }, kWaitForever);
}

WaitResult WaitUntilForWindow(HWND window, const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout)
{
    WindowFilterGuard filter(window);
    return RunWait(condition, timeout);
}

} // namespace kx
