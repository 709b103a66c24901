/*
 * Runs a stored function from the application's event loop, through state shared between the owner
 * and the queued call. The owner holds the only lasting reference; the queued call holds a weak
 * one and checks it before running.
 */
#include "platform/sound/QueuedCallback.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kx::sound {

QueuedCallback::QueuedCallback(std::function<void()> function)
    : m_state(std::make_shared<State>(State{std::move(function), false}))
{
}

QueuedCallback::~QueuedCallback()
{
    cancel();
}

void QueuedCallback::post()
{
    // Without an application object the post is dropped, not kept for later.
    if (m_state->posted || !m_state->function || !QCoreApplication::instance())
        return;
    m_state->posted = true;
    std::weak_ptr<State> weak = m_state;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            // Too late when the owner cancelled or went away meanwhile.
            const std::shared_ptr<State> state = weak.lock();
            if (!state || !state->function)
                return;
            // Cleared before the call, so that the function can post itself again.
            state->posted = false;
            const std::function<void()> function = state->function;
            function();
        },
        Qt::QueuedConnection);
}

void QueuedCallback::cancel()
{
    // Clearing the function makes cancelling final: later posts return early.
    m_state->function = nullptr;
    m_state->posted = false;
}

} // namespace kx::sound
