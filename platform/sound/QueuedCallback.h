// QueuedCallback: a function run later from the event loop, at most once per post.
//
// The sound card's streams learn of data and of their end inside Qt Multimedia's notifications,
// where their owner must not delete them. They post instead: the function runs from the event
// loop of the application object, outside any notification. Posts made before it ran count once.
// cancel(), and the destruction of the QueuedCallback, drop what is still pending; the function
// may delete the object that holds the QueuedCallback (the call keeps its own copy alive).
#pragma once

#include <functional>
#include <memory>

namespace kx::sound {

class QueuedCallback
{
public:
    explicit QueuedCallback(std::function<void()> function);
    ~QueuedCallback();
    QueuedCallback(const QueuedCallback&) = delete;
    QueuedCallback& operator=(const QueuedCallback&) = delete;

    void post();
    void cancel();

private:
    struct State
    {
        std::function<void()> function;
        bool posted = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace kx::sound
