/*
 * Drives window timers with one QTimer per pair of window and id, and supplies the millisecond
 * count. When a QTimer fires, nothing is handled on the spot: the tick goes to the message queue
 * with the timer's current generation. WindowTimerClock picks the installed clock or else the
 * system one, which is created at its first use.
 */
#include "platform/win/WindowTimerClock.h"

#include "platform/win/CMessageQueue.h"

#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace kx {
namespace {

class CSystemTimerClock final : public IWindowTimerClock
{
public:
    std::uint64_t Now() const override
    {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - m_start)
                                              .count());
    }

    void Schedule(HWND hWnd, UINT_PTR id, UINT elapse, std::uint64_t generation) override
    {
        // Finds or creates the entry, so setting an existing id again reuses its QTimer and
        // connection.
        Timer& entry = m_timers[{hWnd, id}];
        entry.generation = generation;
        if (!entry.timer) {
            entry.timer = std::make_unique<QTimer>();
            QObject::connect(entry.timer.get(), &QTimer::timeout, [this, hWnd, id] {
                // The generation is read when the timer fires, not captured, so a restarted timer
                // posts its new one. The lookup finds its entry because erasing the entry destroys
                // the QTimer and the connection with it.
                CMessageQueue::Instance().PostTimer(hWnd, id, m_timers.at({hWnd, id}).generation);
            });
        }
        // Starting a running QTimer restarts its interval from zero.
        entry.timer->start(static_cast<int>(elapse));
    }

    void Cancel(HWND hWnd, UINT_PTR id) override { m_timers.erase({hWnd, id}); }

    void CancelAll(HWND hWnd) override
    {
        std::erase_if(m_timers, [hWnd](const auto& entry) { return entry.first.first == hWnd; });
    }

private:
    struct Timer
    {
        std::unique_ptr<QTimer> timer;
        std::uint64_t generation = 0;
    };

    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::map<std::pair<HWND, UINT_PTR>, Timer> m_timers;
};

CSystemTimerClock& SystemClock()
{
    // Kept for the process: windows may set timers until the very end.
    static auto* clock = new CSystemTimerClock;
    return *clock;
}

IWindowTimerClock* g_pInstalled = nullptr;

} // namespace

IWindowTimerClock& WindowTimerClock()
{
    return g_pInstalled ? *g_pInstalled : SystemClock();
}

// Swaps only the pointer; timers already scheduled stay with the clock that took them.
IWindowTimerClock* SetWindowTimerClock(IWindowTimerClock* pClock)
{
    return std::exchange(g_pInstalled, pClock);
}

} // namespace kx
